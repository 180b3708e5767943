/*
 * Manages a building's consoles from one window: it opens and saves the device list, keeps a
 * backup folder and a limit on parallel jobs, and starts zep-cli runs on the listed consoles. Each
 * run goes through ConsoleJobs under the row's id. The Running entry stored in running_ says what
 * the run was for, and OnStarted, OnProgress and OnFinished turn the job's signals into changes on
 * the BuildingTable row. Batches count their rows in batchTotal_, batchDone_ and batchOk_ for the
 * progress bar and the status line. A console that the main window is connected to is never asked
 * a second time: its data is read from the MainForm, and firmware and restore runs skip it. Where
 * the window was left is kept in building.ini in the data folder.
 */
#include "utility/building/BuildingWindow.h"

#include "common/DataPaths.h"
#include "common/DeviceList.h"
#include "common/IniFile.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigTransfer.h"
#include "protocol/ConsoleModel.h"
#include "utility/AccessibleNames.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"
#include "utility/MainForm.h"
#include "transport/UdpConsoleLink.h"
#include "utility/building/ConsoleJobs.h"

#include <nlohmann/json.hpp>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <set>

namespace zep {
namespace {

// OnFinished maps this exit code to ConsoleState::NoAnswer, so such a row reads as absent rather
// than failed.
constexpr int kExitNoConsole = 3; // zep-cli: no console answered
constexpr const char* kSettingsSection = "building";

// Empty when there is no data folder; RememberSettings and the constructor then neither write nor
// read any settings.
QString SettingsFile() {
    const std::string folder = DataFolder();
    return folder.empty() ? QString() : QString::fromStdString(folder + "building.ini");
}

// "reading settings 45%" → ("reading settings", 45)
bool SplitProgress(const QString& line, QString& what, int& percent) {
    // Takes the last space-separated number of one to three digits before a closing percent sign.
    // "uploading firmware 40%" gives ("uploading firmware", 40); a line without that ending is not
    // progress, and OnProgress ignores it. No range check is made, so 999 passes through as it
    // stands.
    static const QRegularExpression kProgress(QStringLiteral("^(.*) (\\d{1,3})%$"));
    const QRegularExpressionMatch match = kProgress.match(line);
    if (!match.hasMatch()) return false;
    what = match.captured(1);
    percent = match.captured(2).toInt();
    return true;
}

// A path or a status: selectable, and never what decides the window's width.
QLabel* SelectableText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QString VersionText(const uint8_t version[4]) {
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

// The numeric code followed by the family name from ModelOf in parentheses, so the code stays
// visible whatever the family name is.
QString ModelText(int code) {
    return QStringLiteral("%1 (%2)").arg(code).arg(QString::fromLatin1(ModelOf(code).family));
}

// Quotes a field only when a comma, quote or line break would split it, and then doubles every
// inner quote. a"b becomes "a""b", and plain text is left unchanged.
QString CsvField(QString text) {
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

// A configuration file laid over an image; false when it cannot be read.
bool LayOver(const QString& path, SettingsImage& image) {
    // The image is changed in place. Settings that the file does not hold keep the values the
    // image already had, which is why callers start from a copy of the console's own image.
    return ApplyConfigurationFile(std::filesystem::path(path.toStdU16String()), "", &image).status ==
           ConfigReadStatus::Applied;
}

} // namespace

// Every prompt this window shows goes through dialogs_. These are the default versions built on
// QFileDialog and QMessageBox. Callers treat an empty file or folder name as a cancel, and
// question is true only for Yes, with No as the default button.
BuildingWindow::Dialogs BuildingWindow::StandardDialogs() {
    Dialogs dialogs;
    dialogs.fileName = [](QWidget* parent, bool save, const QString& folder, const char* filterKey) {
        const FileDialogTexts texts = FileDialogTextsOf(filterKey);
        QFileDialog dialog(parent, QString(), FileDialogFolder({folder}), texts.filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(texts.defaultSuffix);
        // Cancelling, or accepting with nothing selected, gives an empty string.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                        : QString();
    };
    dialogs.folder = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, LangText("IDS_BUILDING_BACKUPS"), FileDialogFolder({folder}));
    };
    dialogs.question = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, LangText("IDS_BUILDING_TITLE"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    dialogs.error = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, LangText("IDS_BUILDING_TITLE"), text);
    };
    dialogs.information = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, LangText("IDS_BUILDING_TITLE"), text);
    };
    dialogs.differences = [](QWidget* parent, const std::vector<SettingDifference>& differences, const QString& path) {
        SettingsComparisonDialog(differences, path, SettingsComparisonDialog::Purpose::Comparison, parent).exec();
    };
    return dialogs;
}

// The table and the job runner are children of this window. jobs_ is still deleted by hand in the
// destructor, after its signals have been cut.
BuildingWindow::BuildingWindow(MainForm* form, const QString& zepCli, Dialogs dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), zepCli_(zepCli), dialogs_(std::move(dialogs)),
      table_(new BuildingTable(this)), jobs_(new ConsoleJobs(zepCli, this)) {
    setObjectName(QStringLiteral("building"));
    BuildLayout();
    connect(jobs_, &ConsoleJobs::started, this, &BuildingWindow::OnStarted);
    connect(jobs_, &ConsoleJobs::progressLine, this, &BuildingWindow::OnProgress);
    connect(jobs_, &ConsoleJobs::finished, this, &BuildingWindow::OnFinished);
    // allDone is the point where no run is left, so the buttons that Busy() disables come back
    // here.
    connect(jobs_, &ConsoleJobs::allDone, this, [this] {
        UpdateButtons();
        emit workDone();
    });
    // An edited site, room or address may name another backup set, so the row's newest backup is
    // looked up again.
    connect(table_, &BuildingTable::consoleEdited, this, [this](int row) {
        ScanBackup(row);
        UpdateButtons();
    });
    if (form_ != nullptr) {
        connect(form_, &MainForm::languageApplied, this, &BuildingWindow::Retranslate);
        // The console the main window holds is shown as such, and is free again once it lets go.
        const auto follow = [this] {
            // Rows that are Working keep their state while the main window connects to them, so a
            // running backup or update stays visible.
            for (int row = 0; row < table_->rowCount(); ++row) {
                const bool held = InMainWindow(row);
                const ConsoleState state = table_->Status(row).state;
                if (held && state != ConsoleState::Working) ShowMainWindowConsole(row);
                else if (!held && state == ConsoleState::InMainWindow)
                    table_->Update(row, [](ConsoleStatus& status) { status.state = ConsoleState::NotAsked; });
            }
            UpdateButtons();
        };
        connect(form_, &MainForm::consoleReady, this, follow);
        connect(form_, &MainForm::consoleDisconnected, this, follow);
    }

    // Where this window was left: the list, the backup folder and the limit.
    QString list;
    QString folder;
    int limit = ConsoleJobs::kDefaultLimit;
    if (const QString ini = SettingsFile(); !ini.isEmpty()) {
        const IniFile settings(ini.toStdString());
        list = QString::fromStdString(settings.ReadString(kSettingsSection, "list", "", 4096));
        folder = QString::fromStdString(settings.ReadString(kSettingsSection, "backups", "", 4096));
        // A missing or non-numeric value reads as 0 and falls back to kDefaultLimit on the next
        // line.
        limit = QString::fromStdString(settings.ReadString(kSettingsSection, "jobs", "", 8)).toInt();
    }
    if (folder.isEmpty() && !DataFolder().empty()) folder = QString::fromStdString(DataFolder()) + QStringLiteral("backups");
    SetJobLimit(limit > 0 ? limit : ConsoleJobs::kDefaultLimit);
    SetBackupFolder(folder);
    // A remembered list that no longer exists is not an error: the window then starts with an
    // empty document.
    if (!list.isEmpty() && QFileInfo(list).isFile()) OpenList(list);
    else table_->SetDocument(DeviceListDocument::Empty());
    Retranslate();
    UpdateButtons();
}

BuildingWindow::~BuildingWindow() {
    // Runs that still go end with the window; their results have nowhere to go.
    jobs_->disconnect(this);
    delete jobs_;
    jobs_ = nullptr;
}

void BuildingWindow::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* listRow = new QHBoxLayout;
    listLabel_ = new QLabel(this);
    listPathLabel_ = SelectableText(this);
    openList_ = new QPushButton(this);
    saveList_ = new QPushButton(this);
    listRow->addWidget(listLabel_);
    listRow->addWidget(listPathLabel_, 1);
    listRow->addWidget(openList_);
    listRow->addWidget(saveList_);
    layout->addLayout(listRow);

    auto* folderRow = new QHBoxLayout;
    folderLabel_ = new QLabel(this);
    folderPathLabel_ = SelectableText(this);
    chooseFolder_ = new QPushButton(this);
    jobsLabel_ = new QLabel(this);
    jobLimit_ = new QSpinBox(this);
    // The spin box cannot go below one job, and SetJobLimit clamps to the same range.
    jobLimit_->setRange(1, ConsoleJobs::kMaxLimit);
    jobsLabel_->setBuddy(jobLimit_);
    SetAccessibleNameKey(jobLimit_, "IDS_ACC_BUILDING_JOBS");
    folderRow->addWidget(folderLabel_);
    folderRow->addWidget(folderPathLabel_, 1);
    folderRow->addWidget(chooseFolder_);
    folderRow->addSpacing(16);
    folderRow->addWidget(jobsLabel_);
    folderRow->addWidget(jobLimit_);
    layout->addLayout(folderRow);

    view_ = new QTableView(this);
    view_->setModel(table_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The editing triggers include any key press, so typing over a cell edits it. Only the site,
    // room and address columns accept edits, through BuildingTable::flags.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    view_->horizontalHeader()->setStretchLastSection(true);
    // Rows are one line of text plus a fixed padding, because word wrap is off.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    SetAccessibleNameKey(view_, "IDS_ACC_BUILDING_TABLE");
    layout->addWidget(view_, 1);

    auto* consoleRow = new QHBoxLayout;
    refresh_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    connect_ = new QPushButton(this);
    backUp_ = new QPushButton(this);
    compare_ = new QPushButton(this);
    firmware_ = new QPushButton(this);
    restore_ = new QPushButton(this);
    for (QPushButton* button : {refresh_, cancel_}) consoleRow->addWidget(button);
    consoleRow->addSpacing(16);
    for (QPushButton* button : {connect_, backUp_, compare_, firmware_, restore_}) consoleRow->addWidget(button);
    consoleRow->addStretch(1);
    layout->addLayout(consoleRow);

    auto* listEditRow = new QHBoxLayout;
    add_ = new QPushButton(this);
    remove_ = new QPushButton(this);
    csv_ = new QPushButton(this);
    close_ = new QPushButton(this);
    listEditRow->addWidget(add_);
    listEditRow->addWidget(remove_);
    listEditRow->addStretch(1);
    listEditRow->addWidget(csv_);
    listEditRow->addWidget(close_);
    layout->addLayout(listEditRow);

    auto* statusRow = new QHBoxLayout;
    status_ = SelectableText(this);
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(220);
    progress_->setVisible(false);
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(progress_);
    layout->addLayout(statusRow);

    connect(openList_, &QPushButton::clicked, this, [this] {
        if (!AskToSaveList()) return;
        // An unsaved list is offered for saving before another one replaces it. AskToSaveList's
        // false stops the open.
        const QString path = dialogs_.fileName(this, false, QFileInfo(listPath_).absolutePath(), "IDS_FILTER_DEVICELIST");
        if (!path.isEmpty()) OpenList(path);
    });
    connect(saveList_, &QPushButton::clicked, this, &BuildingWindow::SaveList);
    connect(chooseFolder_, &QPushButton::clicked, this, [this] {
        const QString folder = dialogs_.folder(this, backupFolder_);
        if (!folder.isEmpty()) SetBackupFolder(folder);
    });
    // Changing the limit takes effect on the job runner at once and is remembered right away.
    connect(jobLimit_, &QSpinBox::valueChanged, this, [this](int jobs) {
        jobs_->SetLimit(jobs);
        RememberSettings();
    });
    connect(refresh_, &QPushButton::clicked, this, &BuildingWindow::RefreshAll);
    connect(cancel_, &QPushButton::clicked, this, &BuildingWindow::Cancel);
    connect(connect_, &QPushButton::clicked, this, [this] { ConnectRow(CurrentRow()); });
    connect(backUp_, &QPushButton::clicked, this, [this] { BackUp(TargetRows()); });
    connect(compare_, &QPushButton::clicked, this, [this] { CompareWithBackup(CurrentRow()); });
    connect(firmware_, &QPushButton::clicked, this, [this] {
        const QString package = dialogs_.fileName(this, false, QString(), "IDS_FILTER_FWFILE");
        if (package.isEmpty()) return;
        const std::vector<int> rows = TargetRows();
        // The question carries the number of target rows, the package name and the backup folder,
        // since each console is backed up there before its update.
        if (!dialogs_.question(this, LangFormat("IDS_BUILDING_MSG_FIRMWARE_ASK", static_cast<int>(rows.size()),
                                                QFileInfo(package).fileName(), backupFolder_)))
            return;
        UpdateFirmware(rows, package);
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        const int row = CurrentRow();
        if (row < 0) return;
        const ConsoleStatus& status = table_->Status(row);
        if (!dialogs_.question(this, LangFormat("IDS_BUILDING_MSG_RESTORE_ASK",
                                                QFileInfo(status.restorableBackup).fileName(), Address(row))))
            return;
        RestoreBackup(row);
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        // A new row starts empty, and its site cell is opened for editing straight away.
        const int row = table_->AddConsole({});
        view_->setCurrentIndex(table_->index(row, BuildingTable::Site));
        view_->edit(table_->index(row, BuildingTable::Site));
        UpdateButtons();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        std::vector<int> rows = TargetRows();
        if (view_->selectionModel()->selectedRows().isEmpty()) return; // never all at once by accident
        // Rows are removed from the highest index down, so the indexes still to be removed stay
        // valid. Rows with a run in flight are kept.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (!running_.count(table_->Status(*row).id)) table_->RemoveConsole(*row);
        UpdateButtons();
    });
    connect(csv_, &QPushButton::clicked, this, [this] {
        const QString path = dialogs_.fileName(this, true, QFileInfo(listPath_).absolutePath(), "IDS_FILTER_CSV");
        if (!path.isEmpty() && SaveTableAsCsv(path)) ShowStatus([path] { return LangFormat("IDS_BUILDING_STATUS_CSV_SAVED", path); });
    });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BuildingWindow::UpdateButtons);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BuildingWindow::UpdateButtons);
    // Activating a cell in the read-only columns connects the main window to that console. The
    // editable columns keep double-click for editing.
    connect(view_, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.column() > BuildingTable::Address) ConnectRow(index.row());
    });
    resize(1100, 560);
}

void BuildingWindow::FitColumns() {
    // Every column to its texts; the last one takes the rest of the width.
    for (int column = 0; column + 1 < BuildingTable::kColumns; ++column) view_->resizeColumnToContents(column);
}

void BuildingWindow::Retranslate() {
    setWindowTitle(LangText("IDS_BUILDING_TITLE"));
    listLabel_->setText(LangText("IDS_BUILDING_LIST"));
    openList_->setText(LangText("IDS_BUILDING_OPEN_LIST"));
    saveList_->setText(LangText("IDS_BUILDING_SAVE_LIST"));
    folderLabel_->setText(LangText("IDS_BUILDING_BACKUPS"));
    chooseFolder_->setText(LangText("IDS_BUILDING_CHOOSE_FOLDER"));
    jobsLabel_->setText(LangText("IDS_BUILDING_JOBS"));
    refresh_->setText(LangText("IDS_BUILDING_REFRESH"));
    cancel_->setText(LangText("IDS_BUILDING_CANCEL"));
    connect_->setText(LangText("IDS_BUILDING_CONNECT"));
    backUp_->setText(LangText("IDS_BUILDING_BACKUP"));
    compare_->setText(LangText("IDS_BUILDING_COMPARE"));
    firmware_->setText(LangText("IDS_BUILDING_FIRMWARE"));
    restore_->setText(LangText("IDS_BUILDING_RESTORE"));
    add_->setText(LangText("IDS_BUILDING_ADD"));
    remove_->setText(LangText("IDS_BUILDING_REMOVE"));
    csv_->setText(LangText("IDS_BUILDING_CSV"));
    close_->setText(LangText("IDS_BUILDING_CLOSE"));
    listPathLabel_->setText(listPath_.isEmpty() ? LangText("IDS_BUILDING_LIST_NONE") : listPath_);
    folderPathLabel_->setText(backupFolder_);
    backUp_->setToolTip(LangText("IDS_BUILDING_TIP_SELECTION"));
    firmware_->setToolTip(LangText("IDS_BUILDING_TIP_SELECTION"));
    table_->Retranslate();
    // The status line is stored as a function rather than a string, so it is rebuilt in the new
    // language here.
    if (statusText_) status_->setText(statusText_());
    RenameAccessibleWidgets(this);
    FitColumns();
}

// ---------------------------------------------------------------------------------------------
// The list, the folder, the settings

bool BuildingWindow::OpenList(const QString& path) {
    std::vector<DeviceListEntry> entries;
    std::string problem;
    // ReadDeviceListFile only decides whether the file is a usable list. The table's document is
    // built afterwards from the file's raw bytes.
    if (!ReadDeviceListFile(path.toStdString(), entries, problem)) {
        dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_LIST_UNREADABLE", path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_LIST_UNREADABLE", path));
        return false;
    }
    // Runs in flight are cancelled before the rows they report to are replaced.
    Cancel();
    table_->SetDocument(DeviceListDocument::FromBytes(file.readAll()));
    listPath_ = QFileInfo(path).absoluteFilePath();
    listPathLabel_->setText(listPath_);
    ScanBackups();
    // Consoles that the main window already holds are filled in from it immediately, without
    // waiting for a refresh.
    for (int row = 0; row < table_->rowCount(); ++row)
        if (InMainWindow(row)) ShowMainWindowConsole(row);
    FitColumns();
    ShowStatus([count = table_->rowCount(), name = QFileInfo(path).fileName()] {
        return LangFormat("IDS_BUILDING_STATUS_COUNT", count, name);
    });
    RememberSettings();
    UpdateButtons();
    return true;
}

void BuildingWindow::SetBackupFolder(const QString& folder) {
    backupFolder_ = folder;
    folderPathLabel_->setText(folder);
    ScanBackups();
    RememberSettings();
    UpdateButtons();
}

void BuildingWindow::SetJobLimit(int jobs) {
    // The value is clamped into the spin box's range, so 0 becomes 1. The job runner then gets
    // whatever the spin box actually holds.
    jobLimit_->setValue(std::clamp(jobs, 1, ConsoleJobs::kMaxLimit));
    jobs_->SetLimit(jobLimit_->value());
}

void BuildingWindow::RememberSettings() const {
    const QString ini = SettingsFile();
    // Nothing is saved without a data folder. The folder is created first, because the ini may be
    // its first file.
    if (ini.isEmpty() || !MakeDirectoryPath(QFileInfo(ini).absolutePath().toStdString())) return;
    const IniFile settings(ini.toStdString());
    settings.WriteString(kSettingsSection, "list", listPath_.toStdString());
    settings.WriteString(kSettingsSection, "backups", backupFolder_.toStdString());
    settings.WriteString(kSettingsSection, "jobs", std::to_string(jobLimit_->value()));
}

void BuildingWindow::ScanBackup(int row) {
    const DeviceListDocument::Console& console = table_->Document().At(row);
    const ConsoleBackup newest = NewestBackup(backupFolder_, console.site, console.room);
    table_->Update(row, [&newest](ConsoleStatus& status) {
        // A differences count refers to one particular backup file. Once another file is the
        // newest, the old count no longer means anything and is dropped.
        if (status.newestBackup.path != newest.path) status.differences.reset(); // compared with another one
        status.newestBackup = newest;
    });
}

void BuildingWindow::ScanBackups() {
    for (int row = 0; row < table_->rowCount(); ++row) ScanBackup(row);
}

bool BuildingWindow::SaveList() {
    QString path = listPath_;
    // The list installed with the program is no user's to change: their copy goes to the data folder.
    if (path.isEmpty() || !QFileInfo(path).isWritable()) {
        const std::string dataFolder = DataFolder();
        const QString suggested = dataFolder.empty() ? QString()
                                                     : QString::fromStdString(dataFolder) +
                                                           QLatin1String(kDeviceListFileName);
        path = dialogs_.fileName(this, true, suggested, "IDS_FILTER_DEVICELIST");
        if (path.isEmpty()) return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old list intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(table_->Document().ToBytes()) < 0 || !file.commit()) {
        dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_SAVE_FAILED", path));
        return false;
    }
    // The document is marked saved only after the commit succeeds, so a failed save still counts
    // as unsaved.
    table_->Document().MarkSaved();
    listPath_ = QFileInfo(path).absoluteFilePath();
    listPathLabel_->setText(listPath_);
    RememberSettings();
    ShowStatus([path = listPath_] { return LangFormat("IDS_BUILDING_STATUS_LIST_SAVED", path); });
    UpdateButtons();
    return true;
}

// Answers false only when the user chose to save and the save failed or was cancelled. Answering
// No discards the edits and lets the caller go on.
bool BuildingWindow::AskToSaveList() {
    if (!table_->Document().Edited()) return true;
    if (dialogs_.question(this, LangText("IDS_BUILDING_MSG_UNSAVED"))) return SaveList();
    return true;
}

bool BuildingWindow::SaveTableAsCsv(const QString& path) {
    QString text;
    QStringList heading;
    // The headers are written in the current language, and the rows use the same CellText as the
    // view, with CRLF line ends.
    for (int column = 0; column < BuildingTable::kColumns; ++column)
        heading << CsvField(table_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    text += heading.join(u',') + QStringLiteral("\r\n");
    for (int row = 0; row < table_->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < BuildingTable::kColumns; ++column)
            fields << CsvField(table_->CellText(row, column));
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    // With a byte order mark, so spreadsheets read the Korean texts as UTF-8.
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") < 0 || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_SAVE_FAILED", path));
        return false;
    }
    return true;
}

void BuildingWindow::closeEvent(QCloseEvent* event) {
    if (!AskToSaveList()) {
        event->ignore();
        return;
    }
    // After the user has confirmed, the runs still going are cancelled; their results would have
    // nowhere to go.
    Cancel();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Rows and buttons

QString BuildingWindow::Address(int row) const { return table_->Document().At(row).address; }

// Gives -1 when the view has no current index; callers check for that before using the row.
int BuildingWindow::CurrentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The set sorts the selected rows and removes duplicates. With nothing selected every row is a
// target, which is why the remove button checks the selection separately.
std::vector<int> BuildingWindow::TargetRows() const {
    std::set<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) rows.insert(index.row());
    if (rows.empty())
        for (int row = 0; row < table_->rowCount(); ++row) rows.insert(row);
    return {rows.begin(), rows.end()};
}

bool BuildingWindow::Busy() const { return jobs_ != nullptr && jobs_->Busy(); }

// The comparison is made after SplitConsoleAddress on both sides. Either text that does not split
// makes the row count as not held.
bool BuildingWindow::InMainWindow(int row) const {
    if (form_ == nullptr) return false;
    const QString inUse = form_->NetworkAddressInUse();
    if (inUse.isEmpty()) return false;
    // "10.0.0.5" and "10.0.0.5:65535" are the same console.
    std::string hostA, hostB;
    uint32_t portA = 0, portB = 0;
    return SplitConsoleAddress(Address(row).toStdString(), hostA, portA) &&
           SplitConsoleAddress(inUse.toStdString(), hostB, portB) && hostA == hostB && portA == portB;
}

void BuildingWindow::UpdateButtons() {
    const bool busy = Busy();
    const int row = CurrentRow();
    // A row is free when it exists, has no run of its own and has an address. compare_ and
    // restore_ read Status(row) only after rowFree is true, so row is never -1 there.
    const bool rowFree = row >= 0 && !running_.count(table_->Status(row).id) && !Address(row).isEmpty();
    const bool held = row >= 0 && InMainWindow(row);
    const bool hasRows = table_->rowCount() > 0;
    refresh_->setEnabled(hasRows && !busy);
    cancel_->setEnabled(busy);
    // Connecting is allowed even while other rows are busy; only the row's own run blocks it.
    connect_->setEnabled(form_ != nullptr && rowFree && !held);
    backUp_->setEnabled(hasRows && !busy && !backupFolder_.isEmpty());
    compare_->setEnabled(rowFree && !busy && !table_->Status(row).newestBackup.path.isEmpty());
    firmware_->setEnabled(hasRows && !busy && !backupFolder_.isEmpty());
    restore_->setEnabled(rowFree && !busy && !held && !table_->Status(row).restorableBackup.isEmpty());
    remove_->setEnabled(!view_->selectionModel()->selectedRows().isEmpty());
    saveList_->setEnabled(hasRows || table_->Document().Edited());
    openList_->setEnabled(!busy);
    add_->setEnabled(true);
    // With a zero-row batch the bar stays hidden.
    progress_->setVisible(busy && batchTotal_ > 0);
}

// The function is called once now and kept for Retranslate. An empty function clears the line.
void BuildingWindow::ShowStatus(std::function<QString()> text) {
    status_->setText(text ? text() : QString());
    statusText_ = std::move(text);
}

void BuildingWindow::ConnectRow(int row) {
    if (form_ == nullptr || row < 0 || Address(row).isEmpty()) return;
    // Raises the main window so the user sees the connection that was just started.
    form_->ConnectTo(Address(row));
    if (QWidget* main = form_->window()) {
        main->raise();
        main->activateWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// Work on consoles

void BuildingWindow::Start(int row, const QStringList& command, const Running& running) {
    // running_ is keyed by the row's id, not by its index, so results still find their row after
    // other rows are added or removed.
    const int id = table_->Status(row).id;
    running_[id] = running;
    table_->Update(row, [](ConsoleStatus& status) {
        status.state = ConsoleState::Waiting;
        status.activity.clear();
        status.detail.clear();
    });
    jobs_->Add(id, QStringList{QStringLiteral("--ip"), Address(row)} + command);
}

// A batch: the status line and the progress bar count its rows.
void BuildingWindow::BeginBatch(Work work, int rows) {
    batchWork_ = work;
    batchTotal_ = rows;
    batchDone_ = 0;
    batchOk_ = 0;
    // The maximum is at least 1, because a range of 0..0 would turn the bar into a busy indicator.
    progress_->setRange(0, std::max(rows, 1));
    progress_->setValue(0);
}

void BuildingWindow::RefreshAll() {
    if (Busy()) return;
    // The backups are rescanned first, so each refresh is given the current newest backup path.
    ScanBackups();
    // The batch is counted before anything starts: a run that cannot start ends at once.
    std::vector<int> asked;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (Address(row).isEmpty()) continue;
        if (InMainWindow(row)) ShowMainWindowConsole(row);
        else asked.push_back(row);
    }
    BeginBatch(Work::Refresh, static_cast<int>(asked.size()));
    ShowStatus([count = static_cast<int>(asked.size())] {
        return LangFormat("IDS_BUILDING_STATUS_REFRESHING", 0, count);
    });
    for (const int row : asked) {
        QStringList command{QStringLiteral("--json"), QStringLiteral("info")};
        const QString backup = table_->Status(row).newestBackup.path;
        // With a backup path added, the row's differences come from differences_from_file in the
        // reply, which FinishRefresh reads.
        if (!backup.isEmpty()) command << backup;
        Start(row, command, {Work::Refresh, backup, {}, {}});
    }
    UpdateButtons();
}

void BuildingWindow::Cancel() {
    if (!Busy()) return;
    jobs_->CancelAll();
    ShowStatus([] { return LangText("IDS_BUILDING_STATUS_CANCELLED"); });
}

void BuildingWindow::BackUp(const std::vector<int>& rows) {
    if (Busy() || backupFolder_.isEmpty()) return;
    // The folder is created up front. A folder that cannot be created stops the whole backup
    // before any row is touched.
    if (!MakeDirectoryPath(backupFolder_.toStdString())) {
        dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_SAVE_FAILED", backupFolder_));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<int> asked;
    for (const int row : rows) {
        if (Address(row).isEmpty()) continue;
        if (!InMainWindow(row)) {
            asked.push_back(row);
            continue;
        }
        // The main window holds this console: its settings are saved from there, not read twice.
        const DeviceListDocument::Console& console = table_->Document().At(row);
        const QString path = NewBackupPath(backupFolder_, console.site, console.room, now);
        if (ExportConfiguration(form_->Function(), std::filesystem::path(path.toStdU16String())) !=
            ExportStatus::Written) {
            dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_SAVE_FAILED", path));
            continue;
        }
        ScanBackup(row);
        // The backup was just taken from this very console, so nothing can differ from it.
        table_->Update(row, [](ConsoleStatus& status) { status.differences = 0; });
    }
    BeginBatch(Work::Backup, static_cast<int>(asked.size()));
    // With nothing queued, no job will signal allDone, so the status, the buttons and workDone are
    // handled here instead.
    if (asked.empty()) {
        ShowStatus([folder = backupFolder_] { return LangFormat("IDS_BUILDING_STATUS_BACKED_UP", 0, 0, folder); });
        UpdateButtons();
        emit workDone();
        return;
    }
    QStringList reserved; // two rows of the same site and room still get a file each
    for (const int row : asked) {
        const DeviceListDocument::Console& console = table_->Document().At(row);
        // reserved holds the paths already handed out in this batch. With one shared timestamp,
        // two rows of the same site and room would otherwise get the same name.
        const QString path = NewBackupPath(backupFolder_, console.site, console.room, now, reserved);
        reserved << path;
        Start(row, {QStringLiteral("export"), path}, {Work::Backup, path, {}, {}});
    }
    UpdateButtons();
}

void BuildingWindow::UpdateFirmware(const std::vector<int>& rows, const QString& package) {
    // With no folder, or one that cannot be created, the update does not start at all, because
    // every console is backed up first.
    if (Busy() || backupFolder_.isEmpty() || !MakeDirectoryPath(backupFolder_.toStdString())) return;
    // The console open in the main window is updated there, on its update page.
    std::vector<int> asked;
    for (const int row : rows)
        if (!Address(row).isEmpty() && !InMainWindow(row)) asked.push_back(row);
    // The batch is counted in uploads. The export step that comes first does not count toward it;
    // see countsAsDone in OnFinished.
    BeginBatch(Work::Upload, static_cast<int>(asked.size()));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList reserved;
    for (const int row : asked) {
        const DeviceListDocument::Console& console = table_->Document().At(row);
        const QString backup = NewBackupPath(backupFolder_, console.site, console.room, now, reserved);
        reserved << backup;
        // The settings first: no console is updated whose settings could not be saved.
        Start(row, {QStringLiteral("export"), backup}, {Work::UpdateBackup, backup, package, {}});
    }
    UpdateButtons();
}

void BuildingWindow::RestoreBackup(int row) {
    if (row < 0 || Busy()) return;
    const QString backup = table_->Status(row).restorableBackup;
    // Only a failed update sets restorableBackup. A console that the main window holds is never
    // written from here.
    if (backup.isEmpty() || InMainWindow(row)) return;
    BeginBatch(Work::Restore, 1);
    Start(row, {QStringLiteral("import"), backup}, {Work::Restore, backup, {}, {}});
    UpdateButtons();
}

void BuildingWindow::CompareWithBackup(int row) {
    if (row < 0 || Busy()) return;
    const QString backup = table_->Status(row).newestBackup.path;
    if (backup.isEmpty()) {
        dialogs_.information(this, LangText("IDS_BUILDING_MSG_COMPARE_NO_BACKUP"));
        return;
    }
    if (InMainWindow(row)) {
        // The main window's settings are compared directly. The file is laid over a copy of them,
        // so settings the file lacks count as equal.
        SettingsImage console{};
        std::copy_n(form_->Function().GetSettingsImage(), console.size(), console.begin());
        SettingsImage file = console;
        if (!LayOver(backup, file)) {
            dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_LIST_UNREADABLE", backup));
            return;
        }
        const std::vector<SettingDifference> differences = DescribeDifferences(console.data(), file.data());
        table_->Update(row, [&](ConsoleStatus& status) { status.differences = static_cast<int>(differences.size()); });
        if (differences.empty()) dialogs_.information(this, LangMessage("IDS_MSG_COMPARE_SAME"));
        else dialogs_.differences(this, differences, backup);
        return;
    }
    // The temporary directory is created on first use and removed together with scratch_.
    if (!scratch_) scratch_ = std::make_unique<QTemporaryDir>();
    const QString current = scratch_->filePath(QStringLiteral("console-%1.cfg").arg(table_->Status(row).id));
    // A file left from an earlier compare is deleted first, so an old export cannot pass for the
    // console's current settings.
    QFile::remove(current);
    BeginBatch(Work::Compare, 1);
    Start(row, {QStringLiteral("export"), current}, {Work::Compare, backup, {}, current});
    UpdateButtons();
}

void BuildingWindow::ShowMainWindowConsole(int row) {
    ConsoleFunctions& function = form_->Function();
    const LinkInformation* info = function.GetLinkInfo();
    // Without link information nothing is changed, and the row keeps its previous state.
    if (info == nullptr) return;
    SettingsImage console{};
    std::copy_n(function.GetSettingsImage(), console.size(), console.begin());
    std::optional<int> differences;
    const QString backup = table_->Status(row).newestBackup.path;
    // When there is no backup, or it cannot be read, differences stays empty and shows as unknown.
    if (SettingsImage file = console; !backup.isEmpty() && LayOver(backup, file))
        differences = static_cast<int>(DescribeDifferences(console.data(), file.data()).size());
    table_->Update(row, [&](ConsoleStatus& status) {
        status.state = ConsoleState::InMainWindow;
        status.activity.clear();
        status.detail.clear();
        status.unitName = QString::fromStdString(FirstUnitNameUtf8(*info));
        status.firmware = VersionText(info->version1);
        status.model = ModelText(function.ModelCode());
        status.differences = differences;
    });
}

void BuildingWindow::OnStarted(int id) {
    const int row = table_->RowOf(id);
    // A row removed since its run was queued is ignored.
    if (row < 0) return;
    table_->Update(row, [](ConsoleStatus& status) {
        status.state = ConsoleState::Asking;
        status.activity = LangText("IDS_BUILDING_CONNECTING");
    });
}

void BuildingWindow::OnProgress(int id, const QString& line) {
    const int row = table_->RowOf(id);
    const auto running = running_.find(id);
    if (row < 0 || running == running_.end()) return;
    QString what;
    int percent = 0;
    if (!SplitProgress(line, what, percent)) return;
    // The progress text decides the activity first: uploading means firmware and writing means
    // restore. Reading is named after the work, so "writing settings 70%" shows as restoring,
    // while reading during a backup shows as backing up.
    const char* key = "IDS_BUILDING_READING";
    if (what.startsWith(QLatin1String("uploading"))) key = "IDS_BUILDING_UPLOADING";
    else if (what.startsWith(QLatin1String("writing"))) key = "IDS_BUILDING_RESTORING";
    else if (running->second.work == Work::Backup || running->second.work == Work::UpdateBackup)
        key = "IDS_BUILDING_BACKING_UP";
    const QString activity = LangFormat(key, percent);
    const bool reading = running->second.work == Work::Refresh;
    table_->Update(row, [&](ConsoleStatus& status) {
        // Refresh runs show as Asking and all others as Working, so a backup's progress is not
        // mistaken for a refresh.
        status.state = reading ? ConsoleState::Asking : ConsoleState::Working;
        status.activity = activity;
    });
}

void BuildingWindow::OnFinished(int id, int exitCode, const QByteArray& output, const QString& lastLine) {
    const auto found = running_.find(id);
    if (found == running_.end()) return;
    const Running running = found->second;
    // The entry is removed before any handling, so a second finish for the same id is ignored. A
    // follow-up Start below makes a new entry under the same id.
    running_.erase(found);
    const int row = table_->RowOf(id);
    const bool ok = exitCode == 0;
    const auto fail = [&](int r) {
        table_->Update(r, [&](ConsoleStatus& status) {
            status.activity.clear();
            status.state = exitCode == ConsoleJobs::kCancelled ? ConsoleState::Cancelled
                           : exitCode == kExitNoConsole         ? ConsoleState::NoAnswer
                                                                : ConsoleState::Failed;
            // A run that never started names the zep-cli path in its detail. All other failures
            // show zep-cli's last line.
            status.detail = exitCode == ConsoleJobs::kNotStarted ? LangFormat("IDS_BUILDING_MSG_NO_ZEPCLI", zepCli_)
                                                                 : lastLine;
        });
    };
    bool countsAsDone = true;
    // A finished run whose row is gone changes no row, but it still counts toward the batch.
    if (row >= 0) {
        switch (running.work) {
        case Work::Refresh:
            if (ok) FinishRefresh(row, output);
            else fail(row);
            break;
        case Work::Backup:
            // A zero exit alone is not enough: the backup file must also exist.
            if (ok && QFileInfo(running.backup).isFile()) {
                table_->Update(row, [&](ConsoleStatus& status) {
                    status.state = ConsoleState::Answers;
                    status.activity.clear();
                    status.detail = running.backup;
                    status.newestBackup = NewestBackup(backupFolder_, table_->Document().At(row).site,
                                                       table_->Document().At(row).room);
                    status.differences = 0;
                });
            } else {
                fail(row);
            }
            break;
        case Work::UpdateBackup:
            if (ok && QFileInfo(running.backup).isFile()) {
                // The new backup becomes the row's newest before the flash starts. --no-backup is
                // passed because the settings were just exported.
                ScanBackup(row);
                Start(row, {QStringLiteral("flash"), running.package, QStringLiteral("--no-backup")},
                      {Work::Upload, running.backup, running.package, {}});
                table_->Update(row, [](ConsoleStatus& status) { status.state = ConsoleState::Working; });
                countsAsDone = false; // the upload is what counts
            } else {
                fail(row);
            }
            break;
        case Work::Upload:
            if (ok) {
                table_->Update(row, [&](ConsoleStatus& status) {
                    status.state = ConsoleState::Answers;
                    status.activity.clear();
                    status.restorableBackup.clear();
                    status.detail = LangText("IDS_BUILDING_UPDATED");
                    // The firmware cell is emptied rather than left showing the old version.
                    status.firmware.clear(); // the new version shows with the next refresh
                });
            } else {
                fail(row);
                // What the upload may have cost, the backup taken just before gives back.
                table_->Update(row, [&](ConsoleStatus& status) { status.restorableBackup = running.backup; });
            }
            break;
        case Work::Restore:
            if (ok) {
                table_->Update(row, [&](ConsoleStatus& status) {
                    status.state = ConsoleState::Answers;
                    status.activity.clear();
                    status.restorableBackup.clear();
                    status.detail = running.backup;
                });
            } else {
                fail(row);
            }
            break;
        case Work::Compare: {
            SettingsImage console{};
            // The exported file is read into an empty image and then removed, whether or not it
            // could be read.
            const bool read = ok && LayOver(running.exported, console);
            QFile::remove(running.exported);
            if (!read) {
                fail(row);
                break;
            }
            SettingsImage file = console;
            // An unreadable backup is reported in a dialog and leaves the row's state unchanged.
            if (!LayOver(running.backup, file)) {
                dialogs_.error(this, LangFormat("IDS_BUILDING_MSG_LIST_UNREADABLE", running.backup));
                break;
            }
            const std::vector<SettingDifference> differences = DescribeDifferences(console.data(), file.data());
            table_->Update(row, [&](ConsoleStatus& status) {
                status.state = ConsoleState::Answers;
                status.activity.clear();
                status.differences = static_cast<int>(differences.size());
            });
            if (differences.empty()) dialogs_.information(this, LangMessage("IDS_MSG_COMPARE_SAME"));
            else dialogs_.differences(this, differences, running.backup);
            break;
        }
        }
    }
    // Only finished uploads, not their export step, count toward a firmware batch. A failed export
    // does count, as done but not ok, so the batch still adds up to its total.
    if (countsAsDone) {
        ++batchDone_;
        if (ok) ++batchOk_;
    }
    progress_->setValue(batchDone_);
    const int done = batchDone_;
    const int succeeded = batchOk_;
    const int total = batchTotal_;
    const bool busy = Busy();
    switch (batchWork_) {
    case Work::Refresh:
        // The numbers are copied into the function, so Retranslate shows them again unchanged.
        // While runs remain the line counts done rows, and once all are finished it counts the
        // rows that succeeded.
        ShowStatus([=] {
            return busy ? LangFormat("IDS_BUILDING_STATUS_REFRESHING", done, total)
                        : LangFormat("IDS_BUILDING_STATUS_REFRESHED", succeeded, total);
        });
        break;
    case Work::Backup:
        ShowStatus([=, folder = backupFolder_] {
            return LangFormat("IDS_BUILDING_STATUS_BACKED_UP", succeeded, total, folder);
        });
        break;
    case Work::UpdateBackup:
    case Work::Upload:
        ShowStatus([=] {
            // Once nothing runs, any shortfall is reported as the number of failed consoles: three
            // targets with two updated reports one failure.
            return !busy && succeeded < total ? LangFormat("IDS_BUILDING_STATUS_UPDATE_FAILED", total - succeeded)
                                              : LangFormat("IDS_BUILDING_STATUS_UPDATED", succeeded, total);
        });
        break;
    case Work::Restore:
    case Work::Compare: ShowStatus({}); break;
    }
    UpdateButtons();
}

void BuildingWindow::FinishRefresh(int row, const QByteArray& output) {
    // The parse does not throw. Invalid JSON gives a discarded value, which is handled like a
    // reply that is not an object.
    const nlohmann::json info = nlohmann::json::parse(output.toStdString(), nullptr, false);
    if (info.is_discarded() || !info.is_object()) {
        table_->Update(row, [](ConsoleStatus& status) {
            status.state = ConsoleState::Failed;
            status.activity.clear();
        });
        return;
    }
    // A missing key, or one whose value is not a string, gives an empty text rather than an error.
    const auto text = [&info](const char* key) {
        const auto value = info.find(key);
        return value != info.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
    };
    table_->Update(row, [&](ConsoleStatus& status) {
        status.state = ConsoleState::Answers;
        status.activity.clear();
        status.detail.clear();
        status.unitName = text("unit_name");
        status.firmware = text("firmware");
        status.model = info.contains("model_code") && info["model_code"].is_number_integer()
                           ? ModelText(info["model_code"].get<int>())
                           : QString();
        // When the reply has no integer count, the old count is cleared rather than kept, because
        // the count may refer to an earlier backup.
        if (const auto differing = info.find("differences_from_file");
            differing != info.end() && differing->is_number_integer())
            status.differences = differing->get<int>();
        else status.differences.reset();
    });
}

} // namespace zep
