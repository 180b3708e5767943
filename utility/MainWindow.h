#pragma once
// The utility's main window: the application title around the main form, at the form's size and
// not resizable (minimise only), snapping to the edges of the screen's work area. It follows the
// serial ports the system reports coming and going, logs the update-information download, and
// comes to the front when the agent or a second start of the utility asks. Closing it disconnects
// before anything is destroyed.

#include "common/qt/QtNotifyTarget.h"
#include "transport/SerialPortMonitor.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace zep {

class UpdateInfoDownload;
class UtilityApp;
class MainForm;

// Where a window at `window` goes so that it snaps to an edge of workArea when it lies within dx
// (dy) pixels inside it; a window outside the edge, or farther inside, stays where it is.
QPoint SnapToWorkArea(const QRect& window, const QRect& workArea, int dx, int dy);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kSnapDistance = 15;

    MainWindow(UtilityApp& app, MainForm* form);
    ~MainWindow() override;
    MainForm& Form() const { return *form_; }

    // Starts watching the system's device events (false when it reports none).
    bool WatchDevices();
    // The system reported that devices changed: when the serial ports present are other ones than
    // before, the main form refreshes its list (and lets go of a port that is gone).
    void OnDeviceChange();

    // Brings the window to the front, restored if it was minimised ("SHOW").
    void ShowAndRaise();

    // Fetches the update information named in the program settings into the data folder; 0 when no
    // address is configured, else what the download answered.
    int DownloadUpdateInfo();
    NotifyTarget& Target() { return notify_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    int64_t HandleMessage(MessageId message, uint64_t wParam, int64_t lParam);
    void SnapNow();

    UtilityApp& app_;
    MainForm* form_;
    QtNotifyTarget notify_;
    SerialPortMonitor monitor_;
    QSocketNotifier* deviceEvents_ = nullptr;
    QTimer snapTimer_;
    std::unique_ptr<UpdateInfoDownload> download_; // lives until the next download or the window goes
};

} // namespace zep
