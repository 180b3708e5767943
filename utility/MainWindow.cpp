#include "utility/MainWindow.h"

#include "common/DebugLog.h"
#include "transport/PortList.h"
#include "utility/MainForm.h"
#include "utility/UtilityApp.h"
#include "utility/update/UpdateInfoDownload.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSocketNotifier>

namespace zep {
namespace {

// How long the window must rest after a move before it snaps: a window manager that is still
// dragging it would otherwise fight the snap.
constexpr int kSnapSettleMs = 250;

} // namespace

QPoint SnapToWorkArea(const QRect& window, const QRect& workArea, int dx, int dy) {
    // Edges as the work area's own: right and bottom lie just past the last pixel.
    const int left = workArea.x();
    const int top = workArea.y();
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    int x = window.x();
    int y = window.y();
    const int width = window.width();
    const int height = window.height();
    if (left < x && x < left + dx) x = left;
    if (top < y && y < top + dy) y = top;
    if (x + width < right && right - dx < x + width) x = right - width;
    if (y + height < bottom && bottom - dy < y + height) y = bottom - height;
    return {x, y};
}

MainWindow::MainWindow(UtilityApp& app, MainForm* form)
    : app_(app), form_(form), notify_([this](MessageId message, uint64_t wParam, int64_t lParam) {
          return HandleMessage(message, wParam, lParam);
      }) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    // Caption, system menu, minimise and close; no maximise box, no sizing border.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setMinimumSize(form->minimumSize().expandedTo(QSize(1120, 760)));
    setCentralWidget(form);
    // The window is always the form's size, and follows it when a language makes the form wider.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    snapTimer_.setSingleShot(true);
    snapTimer_.setInterval(kSnapSettleMs);
    connect(&snapTimer_, &QTimer::timeout, this, &MainWindow::SnapNow);
}

MainWindow::~MainWindow() {
    download_.reset(); // its worker posts to this window
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The goodbye to the console comes first; the form closes this window again once it is done.
    if (!form_->ReadyToClose()) {
        event->ignore();
        return;
    }
    download_.reset();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Snapping to the work area

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // On Wayland a program cannot place its own window, so there is nothing to snap.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) return;
    snapTimer_.start();
}

void MainWindow::SnapNow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr || isMinimized()) return;
    const QRect frame = frameGeometry();
    const QPoint snapped = SnapToWorkArea(frame, screen->availableGeometry(), kSnapDistance, kSnapDistance);
    if (snapped != frame.topLeft()) move(snapped);
}

// ---------------------------------------------------------------------------------------------
// Serial ports coming and going

bool MainWindow::WatchDevices() {
    if (!monitor_.Open()) return false;
    deviceEvents_ = new QSocketNotifier(monitor_.Fd(), QSocketNotifier::Read, this);
    connect(deviceEvents_, &QSocketNotifier::activated, this, [this] {
        if (monitor_.DrainEvents() > 0) OnDeviceChange();
    });
    return true;
}

void MainWindow::OnDeviceChange() {
    const std::vector<uint8_t> ports = PortNumbers();
    if (PortSetChanged()) form_->OnPortsChanged(ports);
}

void MainWindow::ShowAndRaise() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Update information

int MainWindow::DownloadUpdateInfo() {
    const QString address = app_.UpdateInfoAddress();
    if (address.isEmpty()) return 0;
    if (app_.dataFolder().isEmpty()) {
        DebugLog(true, "update.info: no data folder to store it in\n");
        return 0;
    }
    DebugLog(true, "update.info 다운로드 시작\n");
    download_ = std::make_unique<UpdateInfoDownload>();
    const int started = download_->Download(address.toStdString(), &notify_,
                                            std::filesystem::path(app_.dataFolder().toStdString()));
    if (started != 1)
        DebugLog(true, "update.info: not started (%d): %s\n", started, address.toUtf8().constData());
    return started;
}

int64_t MainWindow::HandleMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (message != Messages().downloadProgress) return 0;
    if (wParam == UpdateInfoDownload::kBlockWritten) {
        DebugLog(true, "update.info [%lld]\n", static_cast<long long>(lParam));
    } else if (wParam == UpdateInfoDownload::kTransferEnded && lParam == 0) {
        DebugLog(true, "update.info 다운로드 완료\n");
    } else if (wParam == UpdateInfoDownload::kTransferEnded) {
        DebugLog(true, "update.info 다운로드 실패: %s\n", UpdateInfoDownload::DescribeResult(lParam).c_str());
    }
    return 0;
}

} // namespace zep
