#pragma once
// UpdateInfoDownload: copies one remote file (HTTP, HTTPS or FTP, through libcurl and the proxy the
// environment names) into a local folder on a worker thread, and reports to a notify target with
// downloadProgress: wParam 1 with the bytes written so far after each block, wParam 16 with the
// result once the transfer has ended and every file is closed (0: the file is complete).
//
// The file is written under a temporary name and renamed only when the whole transfer succeeded: a
// server error or a broken transfer leaves nothing behind (an older copy stays as it was). Stopping
// (destruction or a new download) interrupts the transfer wherever it is, a stalled one included,
// and posts nothing.

#include "common/NotifyTarget.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>

namespace zep {

class UpdateInfoDownload {
public:
    // downloadProgress wParam values.
    static constexpr uint64_t kBlockWritten = 1;
    static constexpr uint64_t kTransferEnded = 16;
    // Download results besides 1 (started) and 0 (the local file cannot be created).
    static constexpr int kNoHost = -2;
    static constexpr int kNoFileName = -3;

    UpdateInfoDownload() = default;
    ~UpdateInfoDownload();
    UpdateInfoDownload(const UpdateInfoDownload&) = delete;
    UpdateInfoDownload& operator=(const UpdateInfoDownload&) = delete;

    // Starts copying address into folder (created when missing) under the last segment of the
    // address's path. Stops a transfer still running first.
    int Download(const std::string& address, NotifyTarget* target, const std::filesystem::path& folder);
    // Stops the transfer and waits for the worker; a partial file is removed.
    void Stop();

    const std::filesystem::path& LocalPath() const { return localPath_; }

    // The host of an address ("http://user:pw@host:8080/a" → "host"); empty when it has none.
    static std::string HostOf(const std::string& address);
    // The local file name of an address: the last segment of its path, without query or fragment.
    // Empty when that cannot name a file in the folder (empty, "." or "..").
    static std::string FileNameOf(const std::string& address);
    // The result of a transfer (lParam of kTransferEnded) in words, for the log.
    static std::string DescribeResult(int64_t result);

private:
    void Transfer(std::stop_token stop, std::string address, NotifyTarget* target);

    std::filesystem::path localPath_;
    std::filesystem::path partialPath_;
    std::jthread worker_;
};

} // namespace zep
