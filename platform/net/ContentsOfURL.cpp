#include "platform/net/ContentsOfURL.h"

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/net/URLSession.h"

namespace net {

bool contentsOfURL(const std::string& url, std::string& out) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    // The completion may outlive an early return of this frame, so its state is shared.
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        std::string data;
    };
    auto wait = std::make_shared<Wait>();
    auto task = URLSession::sharedSession()->dataTask(
        URLRequest(url), [wait](const std::string& data, std::shared_ptr<const HTTPURLResponse>, const URLError& error) {
            std::lock_guard<std::mutex> lock(wait->mutex);
            wait->ok = !error.isError();
            if (wait->ok) wait->data = data;
            wait->finished = true;
            wait->done.notify_one();
        });
    task->resume();
    std::unique_lock<std::mutex> lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    if (!wait->ok) return false;
    out = std::move(wait->data);
    return true;
}

}  // namespace net
