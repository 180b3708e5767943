#pragma once
// A settings page on a recording link: the console is "identified" (address 0x11, firmware 2.3.9.3),
// the image is what the test seeds, the captions are English, and every frame the page hands to the
// link is recorded.

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/InstalledLanguage.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "utility/Language.h"

#include <QAbstractButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zep::test {

template <typename Page> class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        UseInstalledLanguage("English");
        link.linkInfo.address = 0x11;
        SetFirmware({2, 3, 9, 3});
        Seed();
        function.SetUdpLink(&link);
        page_ = std::make_unique<Page>(function);
        page_->show();
        page_->LoadCaptions();
        page_->Refresh();
    }
    void TearDown() override { SetCurrentLanguageFile({}); }

    // The image before the page is made.
    virtual void Seed() {}

    Page& P() { return *page_; }
    void SetFirmware(Bytes version) { std::copy(version.begin(), version.end(), link.linkInfo.version1); }

    // A setting in the image, by name, in zep-cli's text form.
    void Set(const std::string& name, const std::string& value) {
        std::string error;
        ASSERT_TRUE(schema::Parse(link.image.data(), schema::Find(name), value, error)) << name << ": " << error;
    }
    std::string Get(const std::string& name) { return schema::Format(link.image.data(), schema::Find(name)); }
    uint8_t& Byte(const std::string& name) { return link.image[schema::ImageOffset(schema::Find(name))]; }

    template <typename Widget> Widget* W(int id) { return P().template controlAs<Widget>(id); }
    void Click(int id) { QTest::mouseClick(W<QAbstractButton>(id), Qt::LeftButton); }
    bool Checked(int id) { return W<QAbstractButton>(id)->isChecked(); }
    bool Enabled(int id) { return P().control(id)->isEnabled(); }
    // Lets timers and queued calls run, longer than the settle time.
    static void Settle() { QTest::qWait(kEditSettleMs + 200); }

    RecordingLink link;
    ConsoleFunctions function;
    std::unique_ptr<Page> page_; // made once the application exists
};

} // namespace zep::test
