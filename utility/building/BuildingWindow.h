#pragma once
// A building at a glance: the consoles of a device list in a window of their own, what each one is
// and whether it still holds what its newest backup holds, refreshed all at once in the background;
// backups, comparisons and firmware updates for one console, a selection or all of them; and the
// device list itself edited and saved.

#include "utility/SettingsComparisonDialog.h"
#include "utility/building/BuildingTable.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTemporaryDir;

namespace zep {

class ConsoleJobs;
class MainForm;

class BuildingWindow : public QWidget {
    Q_OBJECT
public:
    // What the user is asked and told. The defaults show Qt's dialogs; tests answer themselves.
    struct Dialogs {
        // A file to open or save (empty: cancelled); filterKey names a file-dialog filter.
        std::function<QString(QWidget* parent, bool save, const QString& folder, const char* filterKey)> fileName;
        std::function<QString(QWidget* parent, const QString& folder)> folder;
        std::function<bool(QWidget* parent, const QString& text)> question;
        std::function<void(QWidget* parent, const QString& text)> error;
        std::function<void(QWidget* parent, const QString& text)> information;
        std::function<void(QWidget* parent, const std::vector<SettingDifference>& differences, const QString& path)>
            differences;
    };
    static Dialogs StandardDialogs();

    // form: the main window's form, for the console it is connected to and for Connect (may be null).
    // zepCli: the zep-cli every console is asked with.
    BuildingWindow(MainForm* form, const QString& zepCli, Dialogs dialogs = StandardDialogs(),
                   QWidget* parent = nullptr);
    ~BuildingWindow() override;

    // Opens a device list; false (and the user told why) when it cannot be read.
    bool OpenList(const QString& path);
    QString ListPath() const { return listPath_; }
    void SetBackupFolder(const QString& folder);
    QString BackupFolder() const { return backupFolder_; }
    void SetJobLimit(int jobs);

    // Asks every console at once (as many as the limit allows); rows fill as answers come.
    void RefreshAll();
    // Ends what runs and drops what waits.
    void Cancel();
    // The rows the buttons work on: the selected ones, or every row when none is selected.
    std::vector<int> TargetRows() const;
    void BackUp(const std::vector<int>& rows);
    void UpdateFirmware(const std::vector<int>& rows, const QString& package);
    void RestoreBackup(int row);
    void CompareWithBackup(int row);
    void ConnectRow(int row);
    // Saves the device list where it was read from (or asks where when it cannot be written there).
    bool SaveList();
    bool SaveTableAsCsv(const QString& path);
    bool Busy() const;

    BuildingTable& Table() { return *table_; }
    QTableView* View() const { return view_; }
    void Retranslate();

signals:
    // Nothing runs any more (tests wait for it).
    void workDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Work { Refresh, Backup, UpdateBackup, Upload, Restore, Compare };
    struct Running {
        Work work = Work::Refresh;
        QString backup;   // the backup written, compared with or restored
        QString package;  // an update's firmware package
        QString exported; // a comparison: the console's settings just read
    };
    void BuildLayout();
    void Start(int row, const QStringList& command, const Running& running);
    void BeginBatch(Work work, int rows);
    void OnStarted(int id);
    void OnProgress(int id, const QString& line);
    void OnFinished(int id, int exitCode, const QByteArray& output, const QString& lastLine);
    void FinishRefresh(int row, const QByteArray& output);
    void ShowMainWindowConsole(int row);
    bool InMainWindow(int row) const;
    void ScanBackup(int row);
    void ScanBackups();
    void UpdateButtons();
    void FitColumns();
    // The status line; its text is made again in a new language.
    void ShowStatus(std::function<QString()> text);
    void RememberSettings() const;
    bool AskToSaveList();
    QString Address(int row) const;
    int CurrentRow() const;

    MainForm* form_;
    QString zepCli_;
    Dialogs dialogs_;
    BuildingTable* table_ = nullptr;
    ConsoleJobs* jobs_ = nullptr;
    std::map<int, Running> running_; // by console id
    std::unique_ptr<QTemporaryDir> scratch_;
    QString listPath_;
    QString backupFolder_;
    int batchTotal_ = 0; // rows the work under way started with
    int batchDone_ = 0;
    int batchOk_ = 0;
    Work batchWork_ = Work::Refresh;

    QLabel* listLabel_ = nullptr;
    QLabel* listPathLabel_ = nullptr;
    QPushButton* openList_ = nullptr;
    QPushButton* saveList_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QLabel* folderPathLabel_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QLabel* jobsLabel_ = nullptr;
    QSpinBox* jobLimit_ = nullptr;
    QTableView* view_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* backUp_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* firmware_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* csv_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* status_ = nullptr;
    std::function<QString()> statusText_;
    QProgressBar* progress_ = nullptr;
};

} // namespace zep
