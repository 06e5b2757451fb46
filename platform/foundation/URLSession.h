#pragma once
// URL loading over libcurl: requests, responses, data and download tasks, sessions.
//
// Schemes http, https and file only; redirects are followed for http and https only;
// https checks peers against the system's CA store. Each session runs its transfers
// one at a time on a queue of its own (a worker thread that exists while it has
// work) and calls completions there — never on the main run loop. A request's
// timeout is an idle limit: connecting, or no byte arriving, that long fails with
// NSURLErrorTimedOut. Any thread may make requests, tasks and sessions.

#include "platform/foundation/NSError.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

enum class URLRequestCachePolicy { UseProtocolCachePolicy = 0, ReloadIgnoringLocalCacheData = 1 };

struct URLRequest {
    URL url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60; // seconds
};

// What a server (or the file system) answered: the URL it came from in the end.
class URLResponse {
public:
    explicit URLResponse(URL url) : url_(std::move(url)) {}
    virtual ~URLResponse() = default;
    const URL& url() const { return url_; }

private:
    URL url_;
};

class HTTPURLResponse : public URLResponse {
public:
    HTTPURLResponse(URL url, int statusCode) : URLResponse(std::move(url)), statusCode_(statusCode) {}
    int statusCode() const { return statusCode_; }

private:
    int statusCode_;
};

using Data = std::vector<std::uint8_t>;
using ResponsePtr = std::shared_ptr<const URLResponse>;
using DataCompletion = std::function<void(std::optional<Data>, ResponsePtr, std::optional<NSError>)>;
// `location` is a temporary file, removed once the completion returns.
using DownloadCompletion = std::function<void(std::optional<URL> location, ResponsePtr, std::optional<NSError>)>;

class URLSession;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    // Queues the transfer on its session; a second call does nothing.
    void resume();
    const URLRequest& originalRequest() const { return request_; }

private:
    friend class URLSession;
    URLSessionTask(std::shared_ptr<URLSession> session, URLRequest request, DataCompletion data,
                   DownloadCompletion download);
    void run();

    std::shared_ptr<URLSession> session_;
    URLRequest request_;
    DataCompletion dataCompletion_;
    DownloadCompletion downloadCompletion_;
    std::atomic<bool> resumed_{false};
    bool cancelled_ = false; // set under the session queue's lock
};

struct URLSessionConfiguration {
    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
};

class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    // The process's session; it is never invalidated.
    static std::shared_ptr<URLSession> sharedSession();
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration);
    ~URLSession();

    std::shared_ptr<URLSessionTask> dataTaskWithRequest(const URLRequest& request, DataCompletion completion);
    std::shared_ptr<URLSessionTask> downloadTaskWithRequest(const URLRequest& request, DownloadCompletion completion);
    // Lets queued tasks finish; tasks resumed afterwards fail with NSURLErrorCancelled.
    void finishTasksAndInvalidate();

    struct Queue; // the session's serial worker, shared with its thread

private:
    URLSession();
    friend class URLSessionTask;
    void enqueue(std::shared_ptr<URLSessionTask> task);

    std::shared_ptr<Queue> queue_;
};

} // namespace foundation
