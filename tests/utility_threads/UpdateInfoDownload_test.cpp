// The update-information download against an HTTP server on loopback that this test runs: a whole
// file arrives under its own name, a server error or a broken transfer leaves nothing behind, and a
// stalled transfer stops when asked.

#include "utility/update/UpdateInfoDownload.h"

#include "common/HeadlessHost.h"
#include "support/HostPump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Body of every /ok/ answer: 10000 bytes, so the last progress length of a complete download is
// 10000.
const std::string kBody(10000, 'u');

// Answers one request at a time, by the first segment of the path: /ok/ the body, /missing/ 404,
// /broken/ a promise of 100000 bytes that ends after 1000, /stall/ 10 bytes and then nothing.
class LoopbackHttpServer {
public:
    // Binds to port 0 on loopback so the kernel picks a free port, then reads that port back with
    // getsockname. If any step fails, port_ stays 0 and no serving thread starts.
    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Serving runs on its own thread so the test thread can pump the host's messages in the
        // meantime; the jthread's stop token ends the thread.
        thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    // The serving thread is stopped and joined before the listener is closed, so Serve never polls
    // a closed descriptor.
    ~LoopbackHttpServer() {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Atomic because Serve increments the count on its own thread.
    int Requests() const { return requests_.load(); }

private:
    // Polls in 20 ms slices so that a stop request is noticed within about 20 ms. It returns true
    // once the descriptor is readable and false only when a stop has been requested.
    static bool WaitReadable(int fd, const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }
    static void Send(int fd, const std::string& text) {
        // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the test
        // process.
        [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Handles one connection at a time. It reads up to the blank line that ends the headers,
    // answers by the path's first segment, then closes the connection, which ends the body for the
    // client.
    void Serve(std::stop_token stop) {
        while (WaitReadable(listener_, stop)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            // Reading stops at the header terminator, at end of stream or a receive error, or on a
            // stop request.
            while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client, stop)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            ++requests_;
            // The path lies between the four-character "GET " and the next space. For "GET
            // /ok/update.info?lang=ko HTTP/1.1" that is "/ok/update.info?lang=ko".
            const std::string path = request.substr(4, request.find(' ', 4) - 4);
            if (path.starts_with("/ok/")) {
                Send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody.size()) +
                                 "\r\nConnection: close\r\n\r\n" + kBody);
            } else if (path.starts_with("/broken/")) {
                // Content-Length promises 100000 bytes, but the connection closes after 1000, so
                // the client sees a truncated body.
                Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" +
                                 std::string(1000, 'b'));
            } else if (path.starts_with("/stall/")) {
                Send(client,
                     "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n0123456789");
                // Keeps the connection open and sends nothing until the client sends, the client
                // closes, or the server is stopped; this keeps the download stalled after its
                // first 10 bytes.
                while (!stop.stop_requested() && !WaitReadable(client, stop)) {
                }
                // The client went away (or the test ends): nothing more is sent.
            } else {
                // Any other path gets a 404 with a 9-byte body.
                Send(client,
                     "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> requests_{0};
    std::jthread thread_;
};

// The fixture records the download's posts through the host's message handler. kBlockWritten
// carries the length written so far. kTransferEnded carries the result: 0 on success, an HTTP
// status, or a negative transfer error. endings counts how many ends were posted.
class UpdateInfoDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (message != Messages().downloadProgress) return 0;
            if (wParam == UpdateInfoDownload::kBlockWritten) lastLength = lParam;
            if (wParam == UpdateInfoDownload::kTransferEnded) {
                ++endings;
                result = lParam;
            }
            return 0;
        });
    }
    // Pumps the host's messages until a transfer end has been posted, for at most 20 seconds.
    bool Ends() {
        return test::PumpUntilTrue(
            host, [this] { return endings > 0; }, 20s);
    }
    // The fixture does not create this folder; the first test lists it after its download, so
    // Download creates it.
    std::filesystem::path Folder() const { return folder.File("data/VELMOR"); }
    // A file with the .part extension counts as the remains of an unfinished transfer.
    // directory_iterator throws if the folder does not exist.
    bool LeftoverPartialFile() const {
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.path().extension() == ".part") return true;
        return false;
    }

    TempFolder folder;
    LoopbackHttpServer server;
    HeadlessHost host;
    UpdateInfoDownload download;
    int64_t lastLength = 0;
    int64_t result = -1;
    int endings = 0;
};

// Download answers 1 once the transfer has started; the result arrives later as a message.
TEST_F(UpdateInfoDownloadTest, AWholeFileArrivesUnderItsOwnNameWithProgress) {
    ASSERT_EQ(download.Download(server.Url("/ok/update.info?lang=ko"), &host, Folder()), 1);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lastLength, static_cast<int64_t>(kBody.size()));
    // The query ?lang=ko is no part of the local file name.
    EXPECT_EQ(download.LocalPath(), Folder() / "update.info") << "the query is no part of the name";
    EXPECT_EQ(ReadFile(download.LocalPath()), kBody);
    EXPECT_FALSE(LeftoverPartialFile());
}

struct FailureCase {
    const char* path;
    int64_t result; // > 0 an HTTP status, < 0 a transfer error
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.path;
}

class UpdateInfoDownloadFailureTest : public UpdateInfoDownloadTest,
                                      public testing::WithParamInterface<FailureCase> {};

// An older update.info must survive both a 404 and a truncated body, and no .part file may remain.
TEST_P(UpdateInfoDownloadFailureTest, FailsWithoutLeavingAFileAndKeepsTheOlderCopy) {
    std::filesystem::create_directories(Folder());
    WriteFile((Folder() / "update.info").string(), "older copy");
    ASSERT_EQ(download.Download(server.Url(GetParam().path), &host, Folder()), 1);
    ASSERT_TRUE(Ends());
    if (GetParam().result > 0) {
        EXPECT_EQ(result, GetParam().result);
    } else {
        // Any negative code is accepted for the truncated body; DescribeResult gives its text when
        // the check fails.
        EXPECT_LT(result, 0) << UpdateInfoDownload::DescribeResult(result);
    }
    EXPECT_NE(UpdateInfoDownload::DescribeResult(result), "complete");
    EXPECT_EQ(ReadFile((Folder() / "update.info").string()), "older copy");
    EXPECT_FALSE(LeftoverPartialFile());
}

// The 404 is expected exactly, while the -1 only marks the case as a transfer error.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateInfoDownloadFailureTest,
                         testing::Values(FailureCase{"/missing/update.info", 404},
                                         FailureCase{"/broken/update.info", -1}));

// The port is picked by binding to port 0 and then closing the socket, so a connection to it is
// refused unless another process takes the port in between.
TEST_F(UpdateInfoDownloadTest, AServerThatDoesNotAnswerIsAFailureToo) {
    // A port nothing listens on.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/update.info";
    ::close(probe);
    ASSERT_EQ(download.Download(url, &host, Folder()), 1);
    ASSERT_TRUE(Ends());
    EXPECT_LT(result, 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "update.info"));
}

// After the /stall/ server's 10 bytes, Stop must return anyway. A stopped transfer posts no end
// and leaves neither the final file nor a .part file.
TEST_F(UpdateInfoDownloadTest, AStalledTransferStopsWhenAskedAndPostsNothing) {
    ASSERT_EQ(download.Download(server.Url("/stall/update.info"), &host, Folder()), 1);
    ASSERT_TRUE(test::PumpUntilTrue(
        host, [this] { return lastLength == 10; }, 20s))
        << "the first bytes arrived";
    download.Stop(); // returns although the server sends nothing more
    // Pumps for 50 ms afterwards so that an end posted late would still be counted.
    host.PumpFor(50ms);
    EXPECT_EQ(endings, 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "update.info"));
    EXPECT_FALSE(LeftoverPartialFile());
}

// A second Download while the first is stalled ends the first without a post: exactly one end
// arrives, with result 0, and it belongs to the second download.
TEST_F(UpdateInfoDownloadTest, ANewDownloadStopsTheOneBefore) {
    ASSERT_EQ(download.Download(server.Url("/stall/update.info"), &host, Folder()), 1);
    ASSERT_TRUE(test::PumpUntilTrue(
        host, [this] { return lastLength == 10; }, 20s));
    ASSERT_EQ(download.Download(server.Url("/ok/update.info"), &host, Folder()), 1);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(download.LocalPath()), kBody);
}

struct AddressCase {
    const char* address;
    int started; // what Download answers
    const char* name;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.address << '"';
}

class UpdateInfoDownloadAddressTest : public testing::TestWithParam<AddressCase> {};

// FileNameOf takes the last path segment without query or fragment, and "." or ".." count as no
// name. Download is tried only for refused addresses, with a null host, and must create nothing in
// the folder.
TEST_P(UpdateInfoDownloadAddressTest, RefusesAddressesWithoutAHostOrAFileName) {
    TempFolder folder;
    UpdateInfoDownload download;
    const AddressCase& c = GetParam();
    EXPECT_EQ(UpdateInfoDownload::FileNameOf(c.address), c.name);
    // Addresses that would start a transfer are not downloaded here; only the refusal codes are
    // checked.
    if (c.started < 0) {
        EXPECT_EQ(download.Download(c.address, nullptr, folder.path()), c.started);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "nothing created";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInfoDownloadAddressTest,
    testing::Values(AddressCase{"http://example.invalid/pub/update.info", 1, "update.info"},
                    AddressCase{"https://user:pw@example.invalid:8443/a/b/update.info#top", 1, "update.info"},
                    AddressCase{"ftp://example.invalid/update.info", 1, "update.info"},
                    AddressCase{"http:///update.info", UpdateInfoDownload::kNoHost, "update.info"},
                    AddressCase{"", UpdateInfoDownload::kNoHost, ""},
                    AddressCase{"http://example.invalid/", UpdateInfoDownload::kNoFileName, ""},
                    AddressCase{"http://example.invalid", UpdateInfoDownload::kNoFileName, ""},
                    AddressCase{"http://example.invalid/dir/?file=update.info",
                                UpdateInfoDownload::kNoFileName, ""},
                    AddressCase{"http://example.invalid/dir/..", UpdateInfoDownload::kNoFileName, ""},
                    AddressCase{"http://example.invalid/dir/.", UpdateInfoDownload::kNoFileName, ""}));

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
