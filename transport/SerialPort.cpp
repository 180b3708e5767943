#include "transport/SerialPort.h"

#include "common/DebugLog.h"
#include "common/NotifyTarget.h"
#include "common/ThreadName.h"
#include "transport/PortList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace zep {
namespace {

using std::chrono::milliseconds;

constexpr size_t kRecordHeaderSize = sizeof(TransmitRecordHeader);
constexpr size_t kSerialReadChunk = 1024;
constexpr milliseconds kUnwaitedRecordPause{100}; // a record without time-out is removed after this
// The watcher's rest after each turn is short, so that it is waiting again before the next answer
// can come: the next request leaves 10 ms after this answer arrived, which is less than 10 ms after
// the watcher heard of it. As long a rest let the watcher fall behind, a little each turn it woke late,
// until the worker had to wait for it.
constexpr milliseconds kSerialWatcherPause{1};
constexpr milliseconds kDirectionSettle{5};
constexpr milliseconds kHangupPause{50};          // the device hung up (adapter gone, pty peer closed)
constexpr milliseconds kWriteRoomWait{10};        // a full output queue is looked at again after this

speed_t SpeedFor(uint32_t baudRate) {
    switch (baudRate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// Raises (on) or drops a modem-control line. Pseudo-terminals have none; that is not an error here.
void SetModemLine(int fd, int line, bool on) {
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

} // namespace

uint32_t WriteTimeoutMultiplierMs(uint32_t baudRate) { return baudRate == 0 ? 0 : 19200 / baudRate; }

SerialPort::SerialPort()
    : request_{&ownExpected_, &ownReplyReceived_, &ownRetryCount_, &ownReplyEvent_} {}

SerialPort::SerialPort(const RequestState& shared) : request_(shared) {}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Create(NotifyTarget* window) {
    Close();
    if (window) window_ = window;
    txDoneEvent_.Reset();
    timeoutStartEvent_.Reset();
    request_.replyEvent->Reset();
    try {
        txWorker_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("serial-tx");
            WakeOnTime();
            TransmitLoop(stop);
        });
        timeoutWatcher_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("serial-timeout");
            TimeoutLoop(stop);
        });
    } catch (const std::system_error& error) {
        DebugLog(true, "SerialPort::Create: workers not started: %s\n", error.what());
        Close();
        return kSerialWorkersNotStarted;
    }
    const int opened = Open();
    if (opened != kSerialOpened) Close();
    return opened;
}

int SerialPort::Open() {
    devicePath_ = DevicePathForPort(portNumber);
    if (devicePath_.empty()) return kSerialCannotOpen;
    fd_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        lastError_ = errno;
        return kSerialCannotOpen;
    }
    // Exclusive use, as the console tools always opened their port; the kernel refuses further opens.
    ::ioctl(fd_, TIOCEXCL);
    // The device decides its own queue sizes; there is nothing to ask for here.
    ::tcflush(fd_, TCIOFLUSH);
    if (!ApplyLineSettings()) {
        CloseDevice();
        return kSerialSettingsRefused;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        lastError_ = errno;
        CloseDevice();
        return kSerialReaderNotStarted;
    }
    isOpen_ = true;
    try {
        reader_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("serial-rx");
            ReaderLoop(stop);
        });
    } catch (const std::system_error& error) {
        DebugLog(true, "SerialPort::Open: reader not started: %s\n", error.what());
        isOpen_ = false;
        CloseDevice();
        return kSerialReaderNotStarted;
    }
    return kSerialOpened;
}

void SerialPort::Close() {
    request_.retryCount->store(0);
    isOpen_ = false;
    StopThreads();
    DiscardTransmitQueue();
    rxBuffer.Clear();
    CloseDevice();
}

void SerialPort::StopThreads() {
    for (std::jthread* thread : {&reader_, &txWorker_, &timeoutWatcher_}) thread->request_stop();
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
    for (std::jthread* thread : {&reader_, &txWorker_, &timeoutWatcher_}) {
        if (!thread->joinable()) continue;
        // Closing from one of the port's own threads is a caller's mistake; that thread still ends
        // at its next stop check, it just cannot wait for itself.
        if (thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else
            thread->join();
    }
}

void SerialPort::CloseDevice() {
    if (fd_ >= 0) {
        SetModemLine(fd_, TIOCM_DTR, false);
        ::tcflush(fd_, TCIOFLUSH);
        ::ioctl(fd_, TIOCNXCL); // a pty outlives this open; let the next one in
        ::close(fd_);
        fd_ = -1;
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    direction_ = false;
    txEmpty_ = true;
}

bool SerialPort::ApplyLineSettings() {
    if (fd_ < 0) return false;
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;

    const speed_t speed = SpeedFor(baudRate);
    if (speed == B0) return false;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);

    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    switch (byteSize) {
    case 5: settings.c_cflag |= CS5; break;
    case 6: settings.c_cflag |= CS6; break;
    case 7: settings.c_cflag |= CS7; break;
    case 8: settings.c_cflag |= CS8; break;
    default: return false;
    }

    // One and a half stop bits do not exist here; the nearest is two.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    if (stopBits == kOneAndHalfStopBits || stopBits == kTwoStopBits) settings.c_cflag |= CSTOPB;
    else if (stopBits != kOneStopBit) return false;

    settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    switch (parity) {
    case kNoParity: break;
    case kOddParity: settings.c_cflag |= PARENB | PARODD; break;
    case kEvenParity: settings.c_cflag |= PARENB; break;
    case kMarkParity: settings.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case kSpaceParity: settings.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }

    // Flow control. CTS output flow exists only together with RTS handshake (CRTSCTS), so every bit
    // that asks for CTS output flow gets both. DSR output flow and DTR handshake have no equivalent:
    // DTR simply stays raised. The XON/XOFF limits belong to the driver. RTS toggle is the kernel's
    // RS-485 mode (RTS raised while sending) where the driver offers it, and nothing elsewhere.
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    const bool ctsFlow = (flowFlags & (kFlowRtsHandshakeCts | kFlowDtrHandshakeCts)) != 0;
    if (ctsFlow) settings.c_cflag |= CRTSCTS;
    if (flowFlags & kFlowXonXoff) {
        settings.c_iflag |= IXON | IXOFF;
        settings.c_cc[VSTART] = 0x11;
        settings.c_cc[VSTOP] = 0x13;
    }
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    bool rtsToggle = false;
    if (flowFlags & kFlowRtsToggle) {
        serial_rs485 rs485{};
        rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        rtsToggle = ::ioctl(fd_, TIOCSRS485, &rs485) == 0;
    }
    SetModemLine(fd_, TIOCM_DTR, true);
    if (!ctsFlow && !rtsToggle) SetModemLine(fd_, TIOCM_RTS, !(directionControl && direction_));
    return true;
}

void SerialPort::SetLineSettings(const LineSettings& settings) {
    baudRate = settings.baudRate;
    byteSize = settings.byteSize;
    stopBits = settings.stopBits;
    parity = settings.parity;
    ApplyLineSettings();
}

void SerialPort::SetDirection(bool transmit) {
    if (!directionControl || direction_ == transmit || fd_ < 0) return;
    std::this_thread::sleep_for(kDirectionSettle);
    SetModemLine(fd_, TIOCM_RTS, !transmit);
    direction_ = transmit;
    std::this_thread::sleep_for(kDirectionSettle);
}

size_t SerialPort::Write(const uint8_t* bytes, size_t n) {
    lastWrite_ = std::chrono::steady_clock::now().time_since_epoch().count();
    if (!isOpen_ || fd_ < 0) return 0;
    // The transmit worker and the window thread both write: each frame leaves whole.
    std::lock_guard whole(writeLock_);
    if (writeHook) writeHook(bytes, n);
    SetDirection(true);
    txEmpty_ = false;
    // A write may take as long as its bytes need at the line's rate (no limit above 19200 baud).
    const uint32_t multiplier = WriteTimeoutMultiplierMs(baudRate);
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(multiplier * n);
    size_t written = 0;
    while (written < n && isOpen_) {
        const ssize_t result = ::write(fd_, bytes + written, n - written);
        if (result > 0) {
            written += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && errno != EAGAIN) {
            lastError_ = errno;
            ::tcflush(fd_, TCOFLUSH);
            break;
        }
        if (multiplier != 0 && std::chrono::steady_clock::now() >= deadline) break;
        pollfd room{fd_, POLLOUT, 0};
        ::poll(&room, 1, static_cast<int>(kWriteRoomWait.count()));
    }
    if (directionControl) ::tcdrain(fd_); // the last bit must leave before RTS turns round
    SetDirection(false);
    txEmpty_ = true;
    return written;
}

int SerialPort::Queue(uint8_t expected, size_t n, const uint8_t* bytes, uint32_t timeoutMs) {
    TransmitRecordHeader header{};
    header.byteSize = 8;
    header.length = static_cast<uint32_t>(n);
    header.timeoutMs = timeoutMs;
    header.expected = expected;
    return QueueWithSettings(header, bytes);
}

int SerialPort::QueueWithSettings(const TransmitRecordHeader& settings, const uint8_t* bytes) {
    if (!isOpen_) return 0;
    std::string record(kRecordHeaderSize + settings.length, '\0');
    std::memcpy(record.data(), &settings, kRecordHeaderSize);
    if (settings.length > 0) std::memcpy(record.data() + kRecordHeaderSize, bytes, settings.length);
    if (txQueue.Append(record.data(), record.size()) != record.size()) return 0;
    recordQueued_.Set();
    return 1;
}

void SerialPort::DiscardTransmitQueue() {
    txQueue.ParseFront([this](const uint8_t*, size_t size) {
        ++queueGeneration_;
        return size;
    });
}

bool SerialPort::PeekRecord(TransmitRecordHeader& header, std::string& frame, uint64_t& generation) {
    bool complete = false;
    txQueue.ParseFront([&](const uint8_t* data, size_t size) -> size_t {
        if (size <= kRecordHeaderSize) return 0;
        std::memcpy(&header, data, kRecordHeaderSize);
        if (size < kRecordHeaderSize + header.length) return 0;
        frame.assign(reinterpret_cast<const char*>(data) + kRecordHeaderSize, header.length);
        generation = queueGeneration_;
        complete = true;
        return 0;
    });
    return complete;
}

void SerialPort::RemoveRecord(uint64_t generation, size_t size) {
    txQueue.ParseFront([&](const uint8_t*, size_t) { return generation == queueGeneration_ ? size : 0; });
}

std::optional<std::chrono::steady_clock::time_point> SerialPort::IdleCallbackDue() const {
    if (!idleCallback || idleInterval.count() <= 0) return std::nullopt;
    const std::chrono::steady_clock::time_point lastWrite{std::chrono::steady_clock::duration(lastWrite_.load())};
    return lastWrite + idleInterval;
}

void SerialPort::WaitForWork(const std::stop_token& stop) {
    const auto due = IdleCallbackDue();
    if (!due) {
        recordQueued_.Wait(stop);
        return;
    }
    if (recordQueued_.WaitUntil(*due, stop) || stop.stop_requested()) return;
    // A write from the window thread meanwhile moves the deadline on.
    const auto now = std::chrono::steady_clock::now();
    if (const auto again = IdleCallbackDue(); again && now >= *again) {
        lastWrite_ = now.time_since_epoch().count(); // due again an interval from now, sent or not
        idleCallback();
    }
}

void SerialPort::TransmitLoop(std::stop_token stop) {
    TransmitRecordHeader header{};
    std::string frame;
    uint64_t generation = 0;
    while (!stop.stop_requested()) {
        recordQueued_.Reset(); // before looking: whatever is queued from here on ends the wait
        if (!PeekRecord(header, frame, generation)) {
            WaitForWork(stop);
            continue;
        }
        LineSettings remembered{};
        bool switched = false;
        std::chrono::steady_clock::time_point sent;
        {
            std::lock_guard guard(settingsLock_);
            replyTimeoutMs_ = header.timeoutMs;
            request_.expected->store(static_cast<uint8_t>(header.expected));
            const LineSettings wanted{header.baudRate, header.byteSize, header.stopBits, header.parity};
            if (header.baudRate != 0 && !(wanted == CurrentLineSettings())) {
                remembered = CurrentLineSettings();
                SetLineSettings(wanted);
                switched = true;
            }
            // Arm the reply wait before the frame leaves: a quick reply must not be missed.
            request_.replyReceived->store(false);
            request_.replyEvent->Reset();
            txDoneEvent_.Reset();
            sent = std::chrono::steady_clock::now();
            Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
            if (header.timeoutMs != 0) timeoutStartEvent_.Set();
        }
        if (header.timeoutMs != 0) {
            txDoneEvent_.Wait(stop);
        } else {
            txDoneEvent_.WaitFor(kUnwaitedRecordPause, stop);
        }
        if (stop.stop_requested()) break;
        const bool answered = request_.replyReceived->load();
        const auto turnEnded = answered ? AnswerTime(sent, request_.replyEvent->LastSet(), arrivals_)
                                        : std::chrono::steady_clock::now();
        // An unanswered record stays at the front and goes out again on the next turn.
        if (answered || header.timeoutMs == 0) RemoveRecord(generation, kRecordHeaderSize + header.length);
        if (switched) {
            std::lock_guard guard(settingsLock_);
            SetLineSettings(remembered);
        }
        // The console's pacing after each record, counted from its answer (transport/AnswerTime.h).
        PaceUntil(turnEnded + pollPeriod, stop);
    }
}

void SerialPort::TimeoutLoop(std::stop_token stop) {
    // Only a request that was actually sent is timed, and for its full reply time.
    while (timeoutStartEvent_.Wait(stop)) {
        timeoutStartEvent_.Reset();
        const bool replied = request_.replyEvent->WaitFor(milliseconds(replyTimeoutMs_.load()), stop);
        if (stop.stop_requested()) break;
        const uint8_t expected = request_.expected->load();
        if (!replied && expected != 0 && window_)
            window_->Send(Messages().serialTimeout, static_cast<uint64_t>(portNumber), expected, stop);
        txDoneEvent_.Set();
        SleepUnlessStopped(kSerialWatcherPause, stop);
    }
}

void SerialPort::ReaderLoop(std::stop_token stop) {
    uint8_t chunk[kSerialReadChunk];
    while (!stop.stop_requested()) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (stop.stop_requested()) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            SleepUnlessStopped(kHangupPause, stop);
            continue;
        }
        if ((waits[0].revents & POLLIN) == 0) {
            // Hung up or failed with nothing to read: wait instead of spinning until closed.
            if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) SleepUnlessStopped(kHangupPause, stop);
            continue;
        }
        int waiting = 0;
        if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) waiting = static_cast<int>(kSerialReadChunk);
        const size_t wanted = std::min(static_cast<size_t>(waiting), kSerialReadChunk);
        const ssize_t received = ::read(fd_, chunk, wanted);
        if (received < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                lastError_ = errno;
                SleepUnlessStopped(kHangupPause, stop);
            }
            continue;
        }
        if (received == 0) {
            SleepUnlessStopped(kHangupPause, stop);
            continue;
        }
        arrivals_.Stamp();
        rxBuffer.Append(chunk, static_cast<size_t>(received));
        if (window_)
            window_->Send(Messages().serialBytesReceived, static_cast<uint64_t>(portNumber),
                          static_cast<int64_t>(rxBuffer.Size()), stop);
        SleepUnlessStopped(milliseconds(1), stop);
    }
}

} // namespace zep
