#pragma once
// A settings page (or panel) on a recording link: the console is identified (unit 0x11, firmware
// 2.3.9.3 unless the suite presents another), the image and the model byte are what the suite seeds
// before the page is made, the captions are English, the data folder is a temporary one, and every
// frame the page hands to the link is recorded.
//
// A suite derives its fixture from PageTest<ItsPage> and overrides Seed (the image before the page
// is made) and Prepare (what is set on a new page before its first refresh). The page is made in
// SetUp from the function layer alone; a page that takes more constructor arguments, or a suite that
// makes its page in each test, passes Opening::ByTest and calls Open(arguments...).

#include "protocol/LinkInformation.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/ImageOffset.h"
#include "support/InstalledLanguage.h"
#include "support/PanelInput.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "support/TempFolder.h"
#include "utility/Language.h"
#include "utility/controls/RoomyButtonStyle.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPoint>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace zep::test {

enum class Opening { InSetUp, ByTest };

template <typename Page> class PageTest : public ::testing::Test {
protected:
    explicit PageTest(Opening opening = Opening::InSetUp) : opening_(opening) {}

    void SetUp() override {
        TestApp();
        UseRoomyButtonStyle(); // as the utility draws its windows
        UseInstalledLanguage("English");
        oldDataRoot_ = qgetenv("ZEP_DATA_ROOT");
        qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString(data.path()));
        link.linkInfo.address = 0x11;
        SetFirmware({2, 3, 9, 3});
        Seed();
        function.SetUdpLink(&link);
        if (opening_ == Opening::ByTest) return;
        if constexpr (std::is_constructible_v<Page, ConsoleFunctions&>) {
            Open();
        } else {
            FAIL() << "this page takes constructor arguments: make it with Open(arguments...)";
        }
    }
    void TearDown() override {
        page_.reset();
        if (oldDataRoot_.isNull()) qunsetenv("ZEP_DATA_ROOT");
        else qputenv("ZEP_DATA_ROOT", oldDataRoot_);
        SetCurrentLanguageFile({});
    }

    // The image, firmware and model byte before the page is made.
    virtual void Seed() {}
    // What a new page needs before it is shown and refreshed: hooks, dialogs, a size.
    virtual void Prepare(Page&) {}

    // A new page of the function layer and these constructor arguments: prepared, shown, with its
    // captions, refreshed.
    template <typename... Args> std::unique_ptr<Page> Make(Args&&... arguments) {
        auto page = std::make_unique<Page>(function, std::forward<Args>(arguments)...);
        Prepare(*page);
        page->show();
        page->LoadCaptions();
        page->Refresh();
        return page;
    }
    // Makes the page under test (again).
    template <typename... Args> Page& Open(Args&&... arguments) {
        page_.reset(); // one page at a time writes to the image
        page_ = Make(std::forward<Args>(arguments)...);
        return *page_;
    }
    Page& P() { return *page_; }

    void SetFirmware(Bytes version) { std::copy(version.begin(), version.end(), link.linkInfo.version1); }
    // Device record byte 15: the console's model code and its input-loss bit.
    void SetModelByte(uint8_t modelByte) { link.image[kImgModelByte] = modelByte; }

    // A setting in the image, by name, in zep-cli's text form ...
    void Set(const std::string& name, const std::string& value) {
        std::string error;
        ASSERT_TRUE(schema::Parse(link.image.data(), schema::Find(name), value, error))
            << name << ": " << error;
    }
    // ... or as the raw number stored.
    void Set(const std::string& name, int64_t raw) {
        ASSERT_TRUE(schema::SetNumber(link.image.data(), schema::Find(name), raw)) << name << " = " << raw;
    }
    std::string Get(const std::string& name) { return schema::Format(link.image.data(), schema::Find(name)); }
    // The first image byte of a setting.
    uint8_t& Byte(const std::string& name) { return link.image[schema::ImageOffset(schema::Find(name))]; }

    // The page's controls, by number (support/PanelInput.h does the same on any panel).
    template <typename Widget> Widget* W(int id) { return P().template controlAs<Widget>(id); }
    void Click(int id) { ClickOn(P(), id); }
    void Choose(int id, int value) { ChooseOn(P(), id, value); }
    void Choose(int id, const QString& text) { ChooseOn(P(), id, text); }
    QString Text(int id) { return TextOf(P(), id); }
    bool Checked(int id) { return W<QAbstractButton>(id)->isChecked(); }
    bool Enabled(int id) { return P().control(id)->isEnabled(); }
    bool Shown(int id) { return P().control(id)->isVisible(); }
    // Where a widget sits on the page once the pending layouts have run (the page sized by the test).
    QPoint PlaceOf(const QWidget& widget) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return widget.mapTo(&P(), QPoint());
    }
    QPoint PlaceOf(int id) { return PlaceOf(*P().control(id)); }
    // The page's texts in another language, laid out again.
    void ShowIn(const char* language) {
        UseInstalledLanguage(language);
        P().LoadCaptions();
    }
    // Lets timers and queued calls run, longer than the settle time of an edit.
    static void Settle() { QTest::qWait(kEditSettleMs + 200); }

    testing_support::TempFolder data; // the data folder
    RecordingLink link;
    ConsoleFunctions function;

private:
    Opening opening_;
    QByteArray oldDataRoot_;
    std::unique_ptr<Page> page_; // made once the application exists
};

} // namespace zep::test
