#include "platform/ui/ImageLoader.h"

#include "platform/ui/AnimatedImage.h"
#include "platform/ui/ImageLimits.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/net/URLSession.h"
#include "platform/ui/ImageView.h"

namespace net {
namespace fs = std::filesystem;

namespace {

bool isWebURL(const std::string& url) {
    auto colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && url.size() > colon + 3;
}

std::size_t imageBytes(const ui::ImagePtr& image) { return image ? image->byteCount() + 64 : 0; }

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

// One body and its images, each way decoded at most once, when first asked for. An image
// declaring more pixels than allowed is refused before any are decoded.
class ImageLoader::Decoded {
public:
    Decoded(std::string body, std::string url) : body_(std::move(body)), url_(std::move(url)) {}
    const std::string& body() const { return body_; }
    ui::ImagePtr image(ImageDecoding decoding) {
        auto it = images_.find(decoding);
        if (it != images_.end()) return it->second;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(body_.data());
        ui::ImagePtr image;
        if (decoding == ImageDecoding::AllFrames) image = ui::AnimatedImage::fromData(bytes, body_.size(), 1.0, url_);
        else if (ui::encodedImageAllowed(bytes, body_.size())) image = ui::Image::fromData(bytes, body_.size(), 1.0, url_);
        images_.emplace(decoding, image);
        return image;
    }

private:
    std::string body_;
    std::string url_;
    std::map<ImageDecoding, ui::ImagePtr> images_;
};

// Collects image bodies and stops those that grow past the cap.
class ImageDownloadDelegate : public URLSessionDelegate {
public:
    explicit ImageDownloadDelegate(ImageLoader& loader) : loader_(loader) {}
    std::function<void(const std::string& url, std::string body, int status, URLError error)> onDone;
    std::atomic<std::size_t> maxBytes{0};

    void didReceiveResponse(URLSession&, URLSessionTask& task, const HTTPURLResponse& response) override {
        auto& s = state_[task.taskIdentifier()];
        if (response.expectedContentLength > static_cast<std::int64_t>(maxBytes)) tooLarge(task, s);
    }
    void didReceiveData(URLSession&, URLSessionTask& task, const std::string& data) override {
        auto& s = state_[task.taskIdentifier()];
        if (s.tooLarge) return;
        s.body += data;
        if (s.body.size() > maxBytes) tooLarge(task, s);
    }
    void didCompleteWithError(URLSession&, URLSessionTask& task, const URLError& error) override {
        auto node = state_.extract(task.taskIdentifier());
        State s = node.empty() ? State() : std::move(node.mapped());
        auto response = task.response();
        URLError e = s.tooLarge ? URLError::make(URLErrorDataLengthExceedsMaximum) : error;
        if (onDone) onDone(task.originalRequest().url, std::move(s.body), response ? response->statusCode : 0, e);
    }

private:
    struct State {
        std::string body;
        bool tooLarge = false;
    };
    void tooLarge(URLSessionTask& task, State& s) {
        s.tooLarge = true;
        s.body.clear();
        task.cancel();
    }
    ImageLoader& loader_;
    std::map<std::uint64_t, State> state_;  // delegate queue only
};

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader();
    return *loader;
}

ImageLoader::ImageLoader() {
    std::string caches = foundation::AppHome::caches();
    diskDirectory_ = caches.empty() ? std::string() : (fs::path(caches) / "ImageCache").string();
    delegate_ = std::make_shared<ImageDownloadDelegate>(*this);
    delegate_->onDone = [this](const std::string& url, std::string body, int status, URLError error) {
        if (!error && status != 200) {
            error = URLError::make(URLErrorBadServerResponse, "image request failed: status " + std::to_string(status));
        }
        if (error) {
            finish(url, nullptr, error);
            return;
        }
        Decoded decoded(std::move(body), url);
        if (decodesForWaiters(url, decoded)) {
            std::string path;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                path = diskPathFor(url);
            }
            if (!path.empty()) {
                std::error_code ec;
                fs::create_directories(fs::path(path).parent_path(), ec);
                writeFileAtomically(path, decoded.body());
            }
        }
        finish(url, &decoded, URLError());
    };
    session_ = URLSession::create({}, delegate_, foundation::dispatch::createSerialQueue("net.ImageLoader"));
}

void ImageLoader::install() {
    ui::ImageView::setWebImageLoader(
        [](const std::shared_ptr<ui::ImageView>& view, const std::string& url, const ui::ImagePtr& placeholder) {
            shared().loadIntoView(view, url, placeholder);
        });
}

void ImageLoader::setDiskDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(mutex_);
    diskDirectory_ = directory;
}

void ImageLoader::setMemoryCapacity(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    memoryCapacity_ = bytes;
}

std::string ImageLoader::diskPathFor(const std::string& url) const {
    if (diskDirectory_.empty()) return {};
    return (fs::path(diskDirectory_) / foundation::md5Hex(url)).string();
}

ui::ImagePtr ImageLoader::cachedImage(const std::string& url, ImageDecoding decoding) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = memory_.find({url, decoding});
    if (it == memory_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.second);
    return it->second.first;
}

void ImageLoader::remember(const CacheKey& key, const ui::ImagePtr& image) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t size = imageBytes(image);
    if (!image || size > memoryCapacity_ || memory_.count(key)) return;
    lru_.push_front(key);
    memory_.emplace(key, std::make_pair(image, lru_.begin()));
    memoryUsage_ += size;
    while (memoryUsage_ > memoryCapacity_ && !lru_.empty()) {
        auto victim = memory_.find(lru_.back());
        memoryUsage_ -= imageBytes(victim->second.first);
        memory_.erase(victim);
        lru_.pop_back();
    }
}

void ImageLoader::clearMemory() {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.clear();
    lru_.clear();
    memoryUsage_ = 0;
}

void ImageLoader::clearDisk() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (diskDirectory_.empty()) return;
    std::error_code ec;
    fs::remove_all(diskDirectory_, ec);
}

void ImageLoader::loadIntoView(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                               const ui::ImagePtr& placeholder, Completion done) {
    std::weak_ptr<ui::ImageView> weakView = view;
    const ImageDecoding decoding =
        view && view->playsAnimatedImages() ? ImageDecoding::AllFrames : ImageDecoding::FirstFrame;
    loadImage(
        url,
        [weakView, url, done](const ui::ImagePtr& image, const URLError& error) {
            auto v = weakView.lock();
            // A view that asked for another URL meanwhile keeps what it shows now.
            if (v && image && v->imageURL() == url) v->setImage(image);
            if (done) done(image, error);
        },
        decoding);
}

void ImageLoader::loadImage(const std::string& url, Completion done, ImageDecoding decoding) {
    if (!isWebURL(url)) {
        URLError error = URLError::make(URLErrorUnsupportedURL);
        foundation::dispatch::mainQueue()->async([done, error] {
            if (done) done(nullptr, error);
        });
        return;
    }
    if (ui::ImagePtr image = cachedImage(url, decoding)) {
        // From memory at once, as a cache hit shows without a flash of the placeholder.
        if (done) done(image, URLError());
        return;
    }
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& waiting = waiting_[url];
        waiting.push_back({decoding, std::move(done)});
        ++answersDue_;
        if (waiting.size() > 1) return;  // already on its way
        path = diskPathFor(url);
    }
    foundation::dispatch::globalQueue()->async([this, url, path] {
        if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::ostringstream bytes;
                bytes << in.rdbuf();
                Decoded decoded(bytes.str(), url);
                if (decodesForWaiters(url, decoded)) {
                    finish(url, &decoded, URLError());
                    return;
                }
            }
        }
        download(url);
    });
}

bool ImageLoader::decodesForWaiters(const std::string& url, Decoded& decoded) {
    std::vector<ImageDecoding> asked;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = waiting_.find(url);
        if (it != waiting_.end())
            for (const auto& waiter : it->second) asked.push_back(waiter.decoding);
    }
    bool any = false;
    for (ImageDecoding decoding : asked) any = decoded.image(decoding) || any;
    return any;
}

void ImageLoader::download(const std::string& url) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delegate_->maxBytes = maxBytes_;
    }
    URLRequest request(url, timeout_);
    session_->dataTask(request)->resume();
}

void ImageLoader::finish(const std::string& url, Decoded* decoded, const URLError& error) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = waiting_.find(url);
        if (it != waiting_.end()) {
            waiters = std::move(it->second);
            waiting_.erase(it);
        }
    }
    struct Answer {
        Completion done;
        ui::ImagePtr image;
        URLError error;
    };
    std::vector<Answer> answers;
    for (auto& waiter : waiters) {
        ui::ImagePtr image = decoded && !error ? decoded->image(waiter.decoding) : nullptr;
        URLError e = error ? error : image ? URLError() : URLError::make(URLErrorCannotDecodeContentData);
        if (image) remember({url, waiter.decoding}, image);
        answers.push_back({std::move(waiter.done), std::move(image), e});
    }
    for (const auto& answer : answers)
        if (answer.error) {
            foundation::logf(foundation::LogLevel::Info, "net", "image %s: %s", url.c_str(),
                             answer.error.localizedDescription.c_str());
            break;
        }
    foundation::dispatch::mainQueue()->async([this, answers = std::move(answers)] {
        for (const auto& answer : answers)
            if (answer.done) answer.done(answer.image, answer.error);
        answersDue_ -= static_cast<int>(answers.size());
    });
}

int ImageLoader::loadsUnderWay() const { return answersDue_.load(); }

}  // namespace net
