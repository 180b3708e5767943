#include "utility/update/UpdateInfoDownload.h"

#include "common/DataPaths.h"
#include "common/DebugLog.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace zep {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than one byte a second for this long has stalled: it fails instead of hanging.
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 5;

// libcurl is opened when the first download starts, not linked: linked, it brought eighteen more
// libraries (TLS, Kerberos, LDAP, SSH ...) into every start of the utility, for a download that few
// starts make. The package depends on it all the same (packaging/CMakeLists.txt).
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
};

template <typename Function> bool Bind(void* library, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) return false;
    std::memcpy(&function, &symbol, sizeof function);
    return true;
}

// The library, opened and initialised once; null (and said in the debug log) when it is missing.
const CurlLibrary* Curl() {
    static const CurlLibrary* const curl = []() -> const CurlLibrary* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            DebugLog(true, "UpdateInfoDownload: libcurl cannot be opened: %s\n", dlerror());
            return nullptr;
        }
        static CurlLibrary functions;
        if (!Bind(library, "curl_global_init", functions.globalInit) ||
            !Bind(library, "curl_easy_init", functions.easyInit) ||
            !Bind(library, "curl_easy_cleanup", functions.easyCleanup) ||
            !Bind(library, "curl_easy_setopt", functions.easySetopt) ||
            !Bind(library, "curl_easy_perform", functions.easyPerform) ||
            !Bind(library, "curl_easy_getinfo", functions.easyGetinfo) ||
            !Bind(library, "curl_easy_strerror", functions.easyStrerror)) {
            DebugLog(true, "UpdateInfoDownload: libcurl lacks a function it should have\n");
            return nullptr;
        }
        functions.globalInit(CURL_GLOBAL_DEFAULT);
        return &functions;
    }();
    return curl;
}

void InitialiseCurlOnce() { (void)Curl(); }

// "scheme://user:password@host:port/path?query#fragment" → "user:password@host:port/path?query#fragment";
// an address without "://" is all authority and path.
std::string_view AfterScheme(std::string_view address) {
    const size_t scheme = address.find("://");
    return scheme == std::string_view::npos ? address : address.substr(scheme + 3);
}

struct TransferState {
    std::stop_token stop;
    NotifyTarget* target = nullptr;
    std::FILE* file = nullptr;
    int64_t written = 0;
    bool writeFailed = false;
};

size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    if (state->stop.stop_requested()) return 0; // ends the transfer with a write error
    const size_t n = size * count;
    if (std::fwrite(data, 1, n, state->file) != n || std::fflush(state->file) != 0) {
        state->writeFailed = true;
        return 0;
    }
    state->written += static_cast<int64_t>(n);
    if (state->target != nullptr)
        state->target->Post(Messages().downloadProgress, UpdateInfoDownload::kBlockWritten, state->written);
    return n;
}

// libcurl calls this at least once a second, also while nothing arrives.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferState*>(user)->stop.stop_requested() ? 1 : 0;
}

} // namespace

UpdateInfoDownload::~UpdateInfoDownload() {
    Stop();
}

void UpdateInfoDownload::Stop() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

std::string UpdateInfoDownload::HostOf(const std::string& address) {
    std::string_view authority = AfterScheme(address);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) return std::string(authority.substr(1, authority.find(']') - 1)); // IPv6
    return std::string(authority.substr(0, authority.find(':')));
}

std::string UpdateInfoDownload::FileNameOf(const std::string& address) {
    std::string_view rest = AfterScheme(address);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash > rest.find_first_of("?#")) return {};
    std::string_view path = rest.substr(slash);
    path = path.substr(0, path.find_first_of("?#")); // the query and fragment name no file
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") return {};
    return std::string(name);
}

std::string UpdateInfoDownload::DescribeResult(int64_t result) {
    if (result == 0) return "complete";
    if (result > 0) return "the server answered HTTP " + std::to_string(result);
    const CurlLibrary* curl = Curl();
    return curl != nullptr ? curl->easyStrerror(static_cast<CURLcode>(-result)) : "libcurl is missing";
}

int UpdateInfoDownload::Download(const std::string& address, NotifyTarget* target,
                        const std::filesystem::path& folder) {
    Stop();
    InitialiseCurlOnce();
    if (HostOf(address).empty()) return kNoHost;
    const std::string name = FileNameOf(address);
    if (name.empty()) return kNoFileName;

    localPath_ = folder / name;
    partialPath_ = folder / (name + ".part");
    MakeDirectoryPath(folder.string());
    std::FILE* file = std::fopen(partialPath_.c_str(), "wb");
    if (file == nullptr) {
        DebugLog(true, "UpdateInfoDownload: cannot create %s\n", partialPath_.c_str());
        return 0;
    }
    std::fclose(file);
    try {
        worker_ = std::jthread(
            [this, address, target](std::stop_token stop) { Transfer(std::move(stop), address, target); });
    } catch (const std::system_error& error) {
        DebugLog(true, "UpdateInfoDownload: worker not started: %s\n", error.what());
        std::error_code ignored;
        std::filesystem::remove(partialPath_, ignored);
        return 0;
    }
    return 1;
}

void UpdateInfoDownload::Transfer(std::stop_token stop, std::string address, NotifyTarget* target) {
    TransferState state{stop, target};
    state.file = std::fopen(partialPath_.c_str(), "wb");
    int64_t result = -static_cast<int64_t>(CURLE_WRITE_ERROR);
    const CurlLibrary* library = Curl();
    const auto cleanup = [library](CURL* handle) { library->easyCleanup(handle); };
    const std::unique_ptr<CURL, decltype(cleanup)> curl(library != nullptr ? library->easyInit() : nullptr, cleanup);
    if (state.file != nullptr && curl) {
        CURL* handle = curl.get();
        library->easySetopt(handle, CURLOPT_URL, address.c_str());
        library->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
        library->easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
        library->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        library->easySetopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
        library->easySetopt(handle, CURLOPT_FAILONERROR, 1L); // an error page is no update information
        library->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
        library->easySetopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        library->easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        library->easySetopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        library->easySetopt(handle, CURLOPT_WRITEFUNCTION, WriteBlock);
        library->easySetopt(handle, CURLOPT_WRITEDATA, &state);
        library->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
        library->easySetopt(handle, CURLOPT_XFERINFODATA, &state);
        library->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
        const CURLcode code = library->easyPerform(handle);
        long status = 0;
        library->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK) {
            result = 0;
        } else if (code == CURLE_HTTP_RETURNED_ERROR && status >= 400) {
            result = status;
        } else {
            result = -static_cast<int64_t>(state.writeFailed ? CURLE_WRITE_ERROR : code);
        }
    }
    const bool closed = state.file == nullptr || std::fclose(state.file) == 0;
    std::error_code error;
    if (result == 0 && closed && !stop.stop_requested()) {
        std::filesystem::rename(partialPath_, localPath_, error);
        if (error) result = -static_cast<int64_t>(CURLE_WRITE_ERROR);
    } else if (result == 0) {
        result = -static_cast<int64_t>(CURLE_WRITE_ERROR);
    }
    if (result != 0) std::filesystem::remove(partialPath_, error);
    DebugLog(true, "UpdateInfoDownload: %s: %s\n", address.c_str(),
             stop.stop_requested() ? "stopped" : DescribeResult(result).c_str());
    if (!stop.stop_requested() && target != nullptr)
        target->Post(Messages().downloadProgress, kTransferEnded, result);
}

} // namespace zep
