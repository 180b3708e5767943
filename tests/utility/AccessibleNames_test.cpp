// What a screen reader finds in the window: every control a user operates, on every page of a
// console that shows all fourteen tabs, has a name in the chosen language; and the focus moves
// through a page in the order of its layout.

#include "support/MainFormFixture.h"

#include "utility/Language.h"
#include "utility/MainWindow.h"
#include "utility/PageContainer.h"
#include "utility/pages/SettingsPage.h"

#include <QAccessible>
#include <QWidget>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// The roles of what a user operates, as the accessibility bus reports them.
const std::map<QAccessible::Role, const char*> kOperatedRoles = {
    {QAccessible::PushButton, "push button"}, {QAccessible::CheckBox, "check box"},
    {QAccessible::RadioButton, "radio button"}, {QAccessible::ComboBox, "combo box"},
    {QAccessible::SpinBox, "spin box"},         {QAccessible::Slider, "slider"},
    {QAccessible::EditableText, "editable text"}, {QAccessible::PageTab, "page tab"},
};

// What a screen reader calls a control: its name, or the text of the label that names it. On Linux
// Qt gives a drop-down list its shown item as "name" (its value, not a name): a list is named by the
// label it is "labelled by" only, as AT-SPI reports it.
QString SpokenName(QAccessibleInterface* control) {
    QString name = control->role() == QAccessible::ComboBox ? QString() : control->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) {
        for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
            name = label->text(QAccessible::Name).trimmed();
            if (!name.isEmpty()) break;
        }
    }
    return name;
}

struct Operated {
    QAccessibleInterface* control;
    QAccessible::Role role;
};

// Every operated control below `node`; not the parts of one (a spin box's edit, a list's editor).
void Collect(QAccessibleInterface* node, std::vector<Operated>& found) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) continue;
        const QAccessible::Role role = child->role();
        if (kOperatedRoles.count(role) != 0) {
            found.push_back({child, role});
            if (role == QAccessible::SpinBox || role == QAccessible::ComboBox) continue;
        }
        Collect(child, found);
    }
}

class AccessibleNamesTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        config.identity.modelByte = 0x84; // every tab, the controller test page too
        StartConsole();
        CreateForm();
        frame = std::make_unique<MainWindow>(app, form.release()); // the frame owns the form
        form.reset(&frame->Form());
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(ConnectToConsole());
    }
    void TearDown() override {
        (void)form.release();
        frame.reset();
        MainFormTest::TearDown();
    }

    // The tab a widget is on ("main form" for the rest of the window).
    std::string PageOf(const QObject* object) const {
        for (; object != nullptr; object = object->parent()) {
            if (const auto* page = qobject_cast<const SettingsPage*>(object)) {
                PageContainer& pages = frame->Form().Pages();
                for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
                    if (pages.Page(tab) == page)
                        return "tab " + std::to_string(tab) + " (" + pages.tabText(tab).toStdString() + ")";
            }
        }
        return "main form";
    }

    std::vector<Operated> OperatedControls() {
        std::vector<Operated> found;
        Collect(QAccessible::queryAccessibleInterface(frame.get()), found);
        return found;
    }

    // Whether the control shows when its page does: a control this console's page hides (an option
    // its mode lacks) is not offered to anyone.
    bool ShownWithItsPage(const QObject* object) const {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget == nullptr) return true; // a tab of the tab bar
        const QWidget* page = widget;
        while (page->parentWidget() != nullptr && qobject_cast<const SettingsPage*>(page) == nullptr)
            page = page->parentWidget();
        return widget->isVisibleTo(page);
    }

    // "page / object / role" of every operated control without a name, and a count per page.
    std::vector<std::string> Unnamed(const char* language) {
        std::vector<std::string> unnamed;
        std::map<std::string, std::pair<int, int>> perPage; // controls, unnamed
        int hidden = 0, hiddenUnnamed = 0;
        for (const Operated& operated : OperatedControls()) {
            if (!ShownWithItsPage(operated.control->object())) {
                ++hidden;
                if (SpokenName(operated.control).isEmpty()) ++hiddenUnnamed;
                continue;
            }
            const std::string page = PageOf(operated.control->object());
            auto& [controls, without] = perPage[page];
            ++controls;
            if (!SpokenName(operated.control).isEmpty()) continue;
            ++without;
            const QObject* object = operated.control->object();
            const std::string name = object != nullptr ? object->objectName().toStdString() : std::string();
            unnamed.push_back(page + " / \"" + name + "\" / " + kOperatedRoles.at(operated.role));
        }
        int controls = 0, without = 0;
        for (const auto& [page, counts] : perPage) {
            std::cout << "[ names    ] " << language << ", " << page << ": " << counts.first << " controls, "
                      << counts.second << " unnamed\n";
            controls += counts.first;
            without += counts.second;
        }
        std::cout << "[ names    ] " << language << ": " << controls << " controls, " << without << " unnamed; "
                  << hidden << " more hidden on this console, " << hiddenUnnamed << " of them unnamed\n";
        EXPECT_EQ(perPage.size(), size_t{PageContainer::kPageCount + 1}) << "every tab and the main form";
        return unnamed;
    }

    // The name a screen reader says for the control with this object name.
    QString NameOf(const QString& objectName) {
        auto* widget = frame->findChild<QWidget*>(objectName);
        if (widget == nullptr) return QStringLiteral("<no widget %1>").arg(objectName);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        return control != nullptr ? SpokenName(control) : QString();
    }

    std::unique_ptr<MainWindow> frame;
};

// A control, and the language key of the name it must have.
struct NamedControl {
    const char* objectName;
    const char* key;
    const char* how;
};
constexpr NamedControl kNamedControls[] = {
    {"1135", "IDS_ACC_PORT_LIST", "the port list: a name of its own"},
    {"1136", "IDC_BUTTON_CONNECT", "a button: its caption"},
    {"10068", "IDS_ACC_LANGUAGE", "the language list: a name of its own"},
    {"2117", "IDC_STATIC_AMP_DELAY", "a number edit: its field's caption"},
    {"1920", "IDC_CHECK_LCDSTARTSAVER", "a number after a check box leading into it: the check box's caption"},
    {"10008", "IDS_ACC_FIRMWARE_PACKAGE", "the package path: a name of its own, not the instruction above it"},
};

TEST_F(AccessibleNamesTest, EveryOperatedControlOfEveryPageHasANameInEnglishAndInKorean) {
    std::map<std::string, QString> english;
    for (const char* language : {"English", "Korean"}) {
        frame->Form().SelectLanguage(QString::fromLatin1(language));
        // Every tab shown once: in English the pages are built after the language was chosen (a page
        // is built when first shown), in Korean the change reaches the pages already built.
        PageContainer& pages = frame->Form().Pages();
        for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
            if (pages.IsTabShown(tab)) pages.setCurrentIndex(tab);
        pages.setCurrentIndex(PageContainer::kTabStartup);
        const std::vector<std::string> unnamed = Unnamed(language);
        std::ostringstream list;
        for (const std::string& control : unnamed) list << "\n  " << control;
        EXPECT_TRUE(unnamed.empty()) << language << ": " << unnamed.size() << " without a name:" << list.str();

        // The names are the language's own texts.
        for (const NamedControl& named : kNamedControls) {
            const QString name = NameOf(QString::fromLatin1(named.objectName));
            EXPECT_EQ(name, LangText(named.key).simplified()) << language << ", " << named.how;
            if (std::string(language) == "English") english[named.objectName] = name;
            else EXPECT_NE(name, english[named.objectName]) << "Korean, " << named.how;
        }
        // The unit after the amplifier delay describes it.
        auto* delay = frame->findChild<QWidget*>(QStringLiteral("2117"));
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(delay)->text(QAccessible::Description),
                  LangText("IDC_STATIC_AMP_DELAY2").simplified())
            << language;
    }
    frame->Form().SelectLanguage(QStringLiteral("English"));
}

// The start-up page, whose table lists its controls in another order than its layout shows them:
// the sensor rows last, each source mode's audio and USB rows apart, the value-0 buttons last.
TEST_F(AccessibleNamesTest, TheFocusMovesThroughAPageInTheOrderOfItsLayout) {
    QWidget* page = frame->Form().Pages().Page(PageContainer::kTabStartup);
    std::vector<int> expected{1811, 1821, 2112, 2113, 2114, 2117};
    for (const int base : {2143, 2163})
        for (int m = 0; m < 4; ++m)
            for (const int value : {1, 2, 0}) expected.push_back(base + 4 * m + value);
    for (const int id : {2183, 2184, 2186, 2187, 2189, 2190, 2191, 2192, 2193}) expected.push_back(id);

    std::vector<int> chain;
    QWidget* widget = page->findChild<QWidget*>(QStringLiteral("1811"));
    ASSERT_NE(widget, nullptr);
    for (int step = 0; step < 10000 && chain.size() < expected.size(); ++step, widget = widget->nextInFocusChain()) {
        bool isNumber = false;
        const int id = widget->objectName().toInt(&isNumber);
        if (isNumber && page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0)
            chain.push_back(id);
    }
    EXPECT_EQ(chain, expected);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
