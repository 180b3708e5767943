/*
 * Turns the differences between two whole settings images into rows that name each setting the way
 * the pages do, and shows those rows in a four-column dialog. DescribeDifferences walks the
 * schema's differing fields and finds each one's tab. It builds each label from the caption,
 * element and group, and formats both values with units in the current language. The dialog takes
 * that list as it is, one row per entry; only its title and buttons differ between the import
 * question and a plain comparison.
 */
#include "utility/SettingsComparisonDialog.h"

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"
#include "utility/PageContainer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace zep {
namespace {

// A control's caption as a label in a table: no mnemonic, no closing colon.
QString PlainCaption(QString caption) {
    // Example: "&Volume: :" becomes "Volume"; colons are dropped until none is left at the end.
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

// The part of an element's name that stands for "{}" in its field's name ("mic1" of "sound.{}.volume").
QString ElementLabel(schema::FieldRef ref, const std::string& fullName) {
    const std::string_view name = ref->name;
    // Example: for field "sound.{}.volume" and element "sound.mic1.volume", the hole is at 6 and
    // seven characters follow it, so four characters from 6 give "mic1". Only lengths are used;
    // the text around the hole is not compared.
    const size_t hole = name.find("{}");
    if (hole == std::string_view::npos) return {};
    const size_t after = name.size() - hole - 2;
    // An element name too short to hold the text around the hole gives no label.
    if (fullName.size() < hole + after) return {};
    return QString::fromStdString(fullName.substr(hole, fullName.size() - hole - after));
}

QString SettingLabel(schema::FieldRef ref, const std::string& fullName) {
    const std::string_view key = ref->CaptionOf(ref.element);
    const QString caption = key.empty() ? QString() : PlainCaption(LangText(std::string(key).c_str()));
    // No caption key, or a caption that is empty once cleaned, falls back to the setting's full
    // name.
    if (caption.isEmpty()) return QString::fromStdString(fullName);
    // Array elements that share one caption are told apart by their label, fields alike by their group.
    const QString label = ref->captions.empty() ? ElementLabel(ref, fullName) : QString();
    const QString shown = label.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, label);
    if (ref->group.empty()) return shown;
    // Example: group "Input", caption "Volume" and label "mic1" give "Input Volume (mic1)".
    return QStringLiteral("%1 %2").arg(PlainCaption(LangText(std::string(ref->group).c_str())), shown);
}

// Room for the longest tab label in the current language, with the margins the table gives a cell's
// text (as resizeColumnsToContents does).
int PageColumnWidth(const QTableWidget& table) {
    const QFontMetrics metrics(table.font());
    // The header's own text counts too, so a short list of tabs never makes the column narrower
    // than its title.
    int widest = metrics.horizontalAdvance(table.horizontalHeaderItem(0)->text());
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
        if (const char* key = PageContainer::TabLabelKey(tab)) widest = std::max(widest, metrics.horizontalAdvance(LangText(key)));
    const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    // Each side gets the focus-frame margin plus one, and 12 pixels go on top. Example: widest
    // text 80 and margin 3 give 80 + 6 + 12 = 98.
    return widest + 2 * margin + 12;
}

} // namespace

std::vector<SettingDifference> DescribeDifferences(const uint8_t* console, const uint8_t* file) {
    std::vector<SettingDifference> differences;
    // Rows keep the order in which Differences yields them; a setting that no tab lists gets an
    // empty page.
    for (const schema::FieldRef ref : schema::Differences(console, file)) {
        const std::string fullName = schema::FullName(ref);
        const char* tabKey = PageContainer::TabLabelKeyOf(fullName);
        differences.push_back({tabKey ? LangText(tabKey) : QString(), SettingLabel(ref, fullName),
                               QString::fromStdString(fullName),
                               QString::fromStdString(schema::ShownValueWithUnit(console, ref, LangTextUtf8)),
                               QString::fromStdString(schema::ShownValueWithUnit(file, ref, LangTextUtf8))});
    }
    return differences;
}

SettingsComparisonDialog::SettingsComparisonDialog(const std::vector<SettingDifference>& differences,
                                                     const QString& fileName, Purpose purpose, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(LangText(purpose == Purpose::ImportQuestion ? "IDS_COMPARE_TITLE_IMPORT" : "IDS_COMPARE_TITLE"));
    auto* layout = new QVBoxLayout(this);

    // "One setting differs", not "1 settings differ".
    auto* heading = new QLabel(differences.size() == 1
                                   ? LangFormat("IDS_COMPARE_HEADING_ONE", fileName)
                                   : LangFormat("IDS_COMPARE_HEADING", static_cast<int>(differences.size()), fileName),
                               this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    // Four columns (page, setting, console value, file value), matching the order of the cells
    // filled below.
    auto* table = new QTableWidget(static_cast<int>(differences.size()), 4, this);
    table->setObjectName(QStringLiteral("differences"));
    SetAccessibleNameKey(table, purpose == Purpose::ImportQuestion ? "IDS_COMPARE_TITLE_IMPORT" : "IDS_COMPARE_TITLE");
    table->setAccessibleDescription(heading->text());
    table->setHorizontalHeaderLabels({LangText("IDS_COMPARE_PAGE"), LangText("IDS_COMPARE_SETTING"),
                                      LangText("IDS_COMPARE_CONSOLE"), LangText("IDS_COMPARE_FILE")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    for (int row = 0; row < table->rowCount(); ++row) {
        const SettingDifference& difference = differences[static_cast<size_t>(row)];
        const QString cells[] = {difference.page, difference.setting, difference.console, difference.file};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The setting column's tooltip gives the setting's full name; every other column
            // repeats its own text, so a cut-off cell can still be read.
            item->setToolTip(column == 1 ? difference.name : cells[column]);
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
    // The page column fits every tab's label, not only the ones listed: the column does not change
    // from one comparison to the next.
    table->setColumnWidth(0, std::max(table->columnWidth(0), PageColumnWidth(*table)));
    // The file column takes the spare width when the dialog grows.
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);

    auto* buttons = new QDialogButtonBox(this);
    if (purpose == Purpose::ImportQuestion) {
        // Only the import button has the accept role, so the dialog ends accepted only for an
        // import; Cancel and Close both reject.
        buttons->addButton(LangText("IDS_COMPARE_IMPORT"), QDialogButtonBox::AcceptRole);
        QPushButton* cancel = buttons->addButton(LangText("IDS_COMPARE_CANCEL"), QDialogButtonBox::RejectRole);
        cancel->setDefault(true); // a stray Enter writes nothing
    } else {
        buttons->addButton(LangText("IDS_COMPARE_CLOSE"), QDialogButtonBox::RejectRole);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}

} // namespace zep
