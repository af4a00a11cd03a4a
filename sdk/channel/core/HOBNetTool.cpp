/*
 * Runs one POST at a time on a lazily created shared instance backed by a delegate-driven URL
 * session. SessionDelegate holds the tool weakly and forwards each callback with its task
 * identifier. Every handler ignores any task except the current one, so late callbacks from a
 * cancelled request are dropped. Data accumulates in received_ until completion, when the stored
 * blocks are taken off the instance and the body is decoded.
 */
#include "sdk/channel/core/HOBNetTool.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/DecodeGzipBase64.h"
#include "sdk/channel/core/TransportError.h"

namespace channel {
namespace {

std::mutex toolMutex;
std::shared_ptr<HOBNetTool> sharedTool;

void toolLog(const std::string& text) { foundation::log(foundation::LogLevel::Info, "channel", text); }

}  // namespace

// Forwards the session's callbacks (on the main queue) to the tool while it lives.
class HOBNetTool::SessionDelegate : public net::URLSessionDelegate {
public:
    explicit SessionDelegate(std::weak_ptr<HOBNetTool> tool) : tool_(std::move(tool)) {}

    void didReceiveResponse(net::URLSession&, net::URLSessionTask& task, const net::HTTPURLResponse&) override {
        if (auto tool = tool_.lock()) tool->didReceiveResponse(task.taskIdentifier());
    }
    void didReceiveData(net::URLSession&, net::URLSessionTask& task, const std::string& data) override {
        if (auto tool = tool_.lock()) tool->didReceiveData(task.taskIdentifier(), data);
    }
    void didCompleteWithError(net::URLSession&, net::URLSessionTask& task, const net::URLError& error) override {
        if (auto tool = tool_.lock()) tool->didComplete(task.taskIdentifier(), error);
    }

private:
    std::weak_ptr<HOBNetTool> tool_;
};

HOBNetTool::HOBNetTool() = default;

HOBNetTool::~HOBNetTool() {
    // Cancelling the session's tasks here means a request still running when the last reference is
    // dropped never reports back.
    if (session_) session_->invalidateAndCancel();
}

std::shared_ptr<HOBNetTool> HOBNetTool::sharedInstance() {
    std::lock_guard<std::mutex> lock(toolMutex);
    if (!sharedTool) {
        // The instance is built with new because the constructor is private, which make_shared
        // cannot reach.
        sharedTool.reset(new HOBNetTool());
        // The session keeps its delegate weakly; the tool owns it.
        sharedTool->delegate_ = std::make_shared<SessionDelegate>(sharedTool);
        sharedTool->session_ =
            net::URLSession::create(net::URLSessionConfiguration::defaultConfiguration(),
                                    sharedTool->delegate_, foundation::dispatch::mainQueue());
    }
    return sharedTool;
}

void HOBNetTool::distroyInstance() {
    std::lock_guard<std::mutex> lock(toolMutex);
    sharedTool.reset();
}

void HOBNetTool::POST(const std::string& url, const foundation::Value& parameters, Success success, Failure failure) {
    // Once the previous task is cancelled, its late callbacks fail the identifier check below, and
    // its blocks are overwritten next.
    if (task_) task_->cancel();
    success_ = std::move(success);
    failure_ = std::move(failure);
    received_.clear();
    net::URLRequest request(url, kTimeout);
    request.httpMethod = "POST";
    request.setValue("text/html", "Content-Type");
    request.cachePolicy = net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    // When encoding fails, the request is still sent, with no body.
    if (auto body = DecodeGzipBase64::codingJSON(parameters)) request.httpBody = std::move(*body);
    task_ = session_->dataTask(request);
    task_->resume();
}

void HOBNetTool::didReceiveResponse(std::uint64_t task) {
    if (!task_ || task != task_->taskIdentifier()) return;
    toolLog("*********************请求开始*********************");
    // Anything gathered before a new response for the same task is discarded.
    received_.clear();
}

void HOBNetTool::didReceiveData(std::uint64_t task, const std::string& data) {
    if (!task_ || task != task_->taskIdentifier()) return;
    received_ += data;
}

void HOBNetTool::didComplete(std::uint64_t task, const net::URLError& error) {
    if (!task_ || task != task_->taskIdentifier()) return;
    // task_ is reset first so that a block can call POST without cancelling the task that has just
    // finished.
    task_.reset();
    // The blocks may start the next request: take them first.
    Success success = std::move(success_);
    Failure failure = std::move(failure_);
    std::string body = std::move(received_);
    // After the move, received_ is explicitly empty for the next request.
    received_.clear();
    if (!error) {
        // A failed decode still calls success, with nil, as the Success type describes.
        if (success) success(DecodeGzipBase64::hob_decodingJSON(body));
        return;
    }
    toolLog("***********************请求失败**************");
    toolLog("失败信息: " + describeError(error));
    if (failure) failure(error);
}

}  // namespace channel
