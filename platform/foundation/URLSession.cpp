/*
 * Runs URL requests through libcurl's easy interface on a detached worker thread per busy session.
 * A task's resume hands the task to URLSession::enqueue, which pushes it on the session's Queue.
 * The queue starts a worker when none is running, and the worker pops tasks one by one and calls
 * URLSessionTask::run. run calls perform, which sets up a curl handle whose callbacks fill a
 * Transfer (body in memory or in a temporary file) and stamp when the last byte came. The outcome
 * goes to the task's completion on that worker, after which the task drops its completions and its
 * session.
 */
#include "platform/foundation/URLSession.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace foundation {

namespace {

using Clock = std::chrono::steady_clock;

// Runs curl_global_init exactly once, on whichever worker first needs a handle.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between perform and the libcurl callbacks of one transfer, which reach it through
// their user pointer.
struct Transfer {
    Data body;
    std::FILE* file = nullptr; // download target; body is unused then
    bool writeFailed = false;
    // Each body and header chunk moves this forward, and onProgress compares it with idleLimit.
    Clock::time_point lastByte = Clock::now();
    Clock::duration idleLimit{};
    bool idleTimedOut = false;
};

size_t onBody(char* ptr, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastByte = Clock::now();
    if (t->file) {
        if (std::fwrite(ptr, 1, n, t->file) != n) {
            t->writeFailed = true;
            // Returning fewer bytes than were given makes libcurl stop with CURLE_WRITE_ERROR,
            // which codeFor maps to NSURLErrorCannotCreateFile.
            return 0;
        }
    } else {
        t->body.insert(t->body.end(), reinterpret_cast<const std::uint8_t*>(ptr),
                       reinterpret_cast<const std::uint8_t*>(ptr) + n);
    }
    return n;
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
    // Headers count as activity for the idle limit too, and every header is accepted.
    static_cast<Transfer*>(user)->lastByte = Clock::now();
    return size * count;
}

// Ends a transfer on which no byte arrived for longer than the request allows.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return aborts the transfer. perform then sees idleTimedOut and reports
    // NSURLErrorTimedOut instead of the abort code.
    if (Clock::now() - t->lastByte > t->idleLimit) {
        t->idleTimedOut = true;
        return 1;
    }
    return 0;
}

// Maps libcurl results onto NSURLError codes, and any result not listed becomes NSURLErrorUnknown.
std::int64_t codeFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return NSURLErrorTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL: return NSURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT: return NSURLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST: return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return NSURLErrorCannotConnectToHost;
    case CURLE_FILE_COULDNT_READ_FILE: return NSURLErrorFileDoesNotExist;
    case CURLE_TOO_MANY_REDIRECTS: return NSURLErrorHTTPTooManyRedirects;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return NSURLErrorNetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return NSURLErrorSecureConnectionFailed;
    case CURLE_WRITE_ERROR: return NSURLErrorCannotCreateFile;
    default: return NSURLErrorUnknown;
    }
}

NSError urlError(std::int64_t code, std::string text) { return NSError{NSURLErrorDomain, code, std::move(text)}; }

// The text libcurl is given: a file path is percent-encoded (blanks, '#', '?').
std::string curlText(const URL& url) {
    // Remote URLs are already held in libcurl's normal form.
    if (!url.isFileURL()) return url.absoluteString();
    std::string text = "file://";
    static const char* const hex = "0123456789ABCDEF";
    for (unsigned char ch : url.path()) {
        if (std::isalnum(ch) || std::strchr("/-._~!$&'()*+,;=:@", ch)) {
            text += char(ch);
        } else {
            text += '%';
            text += hex[ch >> 4];
            text += hex[ch & 15];
        }
    }
    return text;
}

struct Outcome {
    ResponsePtr response;
    std::optional<NSError> error;
};

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// One transfer, on the session's worker thread.
Outcome perform(const URLRequest& request, Transfer& transfer) {
    const URL& url = request.url;
    const std::string scheme = url.scheme();
    if (scheme != "http" && scheme != "https" && scheme != "file")
        return {nullptr, urlError(NSURLErrorUnsupportedURL, "unsupported URL scheme: " + scheme)};
    if (url.isFileURL()) {
        // libcurl reads a folder as an empty file; a location that is no file is missing.
        std::error_code ec;
        // The error_code form keeps a failing check from throwing, and any failure counts as a
        // missing file.
        if (!std::filesystem::is_regular_file(url.path(), ec))
            return {nullptr, urlError(NSURLErrorFileDoesNotExist, "Couldn't open file " + url.path())};
    }
    initCurlOnce();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return {nullptr, urlError(NSURLErrorUnknown, "cannot start a transfer")};
    char errorText[CURL_ERROR_SIZE] = {};
    // A timeout of zero or less falls back to 60 seconds. For example, 2.5 seconds becomes a 2500
    // ms limit, used both for connecting and for idling.
    const double seconds = request.timeoutInterval > 0 ? request.timeoutInterval : 60;
    const auto limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    transfer.idleLimit = limit;
    transfer.lastByte = Clock::now();
    const std::string text = curlText(url);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, text.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects may lead only to http or https, never to a file URL.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 16L);
    // Keeps libcurl from using signals, as a program with several threads needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback, and so the idle check, runs only with NOPROGRESS off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // An empty string asks libcurl to offer every encoding it supports and to decode the body.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        if (transfer.idleTimedOut || result == CURLE_OPERATION_TIMEDOUT)
            return {nullptr, urlError(NSURLErrorTimedOut, "The request timed out.")};
        // The error buffer holds the more specific message when libcurl filled it.
        std::string description = errorText[0] ? errorText : curl_easy_strerror(result);
        return {nullptr, urlError(codeFor(result), description)};
    }
    char* effective = nullptr;
    // After redirects the effective URL may differ from the request. Text that URLWithString
    // cannot parse leaves the request's URL in place.
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    URL finalURL = url;
    if (effective) {
        if (auto parsed = URL::URLWithString(effective)) finalURL = *parsed;
    }
    if (finalURL.isFileURL()) return {std::make_shared<URLResponse>(finalURL), std::nullopt};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Any HTTP status counts as a success here, and the caller reads the code from the response.
    return {std::make_shared<HTTPURLResponse>(finalURL, static_cast<int>(status)), std::nullopt};
}

} // namespace

// Serial task queue of one session. `running` and the deque change only under `mutex`, so at most
// one worker drains a queue at a time.
struct URLSession::Queue : std::enable_shared_from_this<URLSession::Queue> {
    std::mutex mutex;
    std::deque<std::shared_ptr<URLSessionTask>> tasks;
    bool running = false; // a worker thread is draining `tasks`
    bool invalidated = false;

    void push(std::shared_ptr<URLSessionTask> task) {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        if (running) return;
        running = true;
        // The worker keeps the queue alive and ends when the queue is empty, so an
        // idle or invalidated session leaves no thread behind.
        std::thread([self = shared_from_this()] { self->drain(); }).detach();
    }

    void drain() {
        for (;;) {
            std::shared_ptr<URLSessionTask> task;
            {
                std::lock_guard lock(mutex);
                // The empty check and the clearing of `running` happen under push's lock. A task
                // pushed now is either seen by this loop or starts a new worker.
                if (tasks.empty()) {
                    running = false;
                    return;
                }
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // The task runs outside the lock, so pushes from other threads or from a completion do
            // not wait for it.
            task->run();
        }
    }
};

URLSession::URLSession() : queue_(std::make_shared<Queue>()) {}
URLSession::~URLSession() = default;

std::shared_ptr<URLSession> URLSession::sharedSession() {
    // Made with new because the constructor is private, and the static copy keeps it alive for the
    // whole process.
    static const std::shared_ptr<URLSession> shared(new URLSession());
    return shared;
}

// The configuration carries no settings, so every session made here is alike.
std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration&) {
    return std::shared_ptr<URLSession>(new URLSession());
}

std::shared_ptr<URLSessionTask> URLSession::dataTaskWithRequest(const URLRequest& request, DataCompletion completion) {
    // shared_from_this needs the session to be owned by a shared_ptr, which the private
    // constructor and these factories ensure. The task then keeps its session alive.
    return std::shared_ptr<URLSessionTask>(
        new URLSessionTask(shared_from_this(), request, std::move(completion), nullptr));
}

std::shared_ptr<URLSessionTask> URLSession::downloadTaskWithRequest(const URLRequest& request,
                                                                    DownloadCompletion completion) {
    return std::shared_ptr<URLSessionTask>(
        new URLSessionTask(shared_from_this(), request, nullptr, std::move(completion)));
}

void URLSession::finishTasksAndInvalidate() {
    // The shared session ignores invalidation.
    if (this == sharedSession().get()) return;
    std::lock_guard lock(queue_->mutex);
    // Tasks already queued keep cancelled_ false and run normally. Only tasks enqueued after this
    // are marked.
    queue_->invalidated = true;
}

void URLSession::enqueue(std::shared_ptr<URLSessionTask> task) {
    {
        std::lock_guard lock(queue_->mutex);
        // Still answered once, on the session's queue like any other answer.
        if (queue_->invalidated) task->cancelled_ = true;
    }
    queue_->push(std::move(task));
}

URLSessionTask::URLSessionTask(std::shared_ptr<URLSession> session, URLRequest request, DataCompletion data,
                               DownloadCompletion download)
    : session_(std::move(session)), request_(std::move(request)), dataCompletion_(std::move(data)),
      downloadCompletion_(std::move(download)) {}

void URLSessionTask::resume() {
    // exchange returns the old value, so only the first of several concurrent calls goes on.
    if (resumed_.exchange(true)) return;
    // The queue holds the task until it ran; the task holds its session until then.
    session_->enqueue(shared_from_this());
}

namespace {
// A private file for a download's body, in the system's temporary folder.
std::optional<std::filesystem::path> makeTemporaryFile(std::FILE*& file) {
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string pattern = (folder / "URLSessionDownload-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place and creates a file with a unique name, so pattern then
    // holds the real path.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    file = ::fdopen(fd, "wb");
    // If fdopen fails, the descriptor is closed and the file just created is unlinked, so nothing
    // is left behind.
    if (!file) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}
} // namespace

void URLSessionTask::run() {
    // cancelled_ was written under the queue's lock before the push, and drain popped the task
    // under that lock, so this read sees it.
    if (cancelled_) {
        NSError error = urlError(NSURLErrorCancelled, "cancelled");
        // The factories set only one of the two completions, so only one is called.
        if (dataCompletion_) dataCompletion_(std::nullopt, nullptr, error);
        if (downloadCompletion_) downloadCompletion_(std::nullopt, nullptr, error);
    } else if (dataCompletion_) {
        Transfer transfer;
        Outcome outcome = perform(request_, transfer);
        if (outcome.error)
            dataCompletion_(std::nullopt, nullptr, outcome.error);
        else
            dataCompletion_(std::move(transfer.body), outcome.response, std::nullopt);
    } else if (downloadCompletion_) {
        Transfer transfer;
        auto temporary = makeTemporaryFile(transfer.file);
        if (!temporary) {
            downloadCompletion_(std::nullopt, nullptr,
                                urlError(NSURLErrorCannotCreateFile, "cannot create a temporary file"));
        } else {
            Outcome outcome = perform(request_, transfer);
            // fclose flushes buffered data, so a failed flush turns a finished transfer into a
            // write error.
            const bool closed = std::fclose(transfer.file) == 0;
            transfer.file = nullptr;
            if (!outcome.error && !closed)
                outcome = {nullptr, urlError(NSURLErrorCannotCreateFile, "cannot write the downloaded file")};
            if (outcome.error)
                downloadCompletion_(std::nullopt, nullptr, outcome.error);
            else
                downloadCompletion_(URL::fileURLWithPath(temporary->string()), outcome.response, std::nullopt);
            std::error_code ec;
            // The file is removed after the completion returns, so a completion that wants it must
            // copy or move it first.
            std::filesystem::remove(*temporary, ec);
        }
    }
    // Completions and what they hold go now, on the session's queue.
    dataCompletion_ = nullptr;
    downloadCompletion_ = nullptr;
    // Clearing these on the worker releases whatever the completions captured, and it may drop the
    // last reference to the session there.
    session_.reset();
}

} // namespace foundation
