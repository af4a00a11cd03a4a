#pragma once
// The image download and cache layer behind image views: an image view's URL slot
// shows its placeholder, then the image from the memory cache, the disk cache or the
// network. A result that arrives after the view was given another URL is dropped.
// Only http and https URLs load; bodies above the size cap are refused. A URL's image is
// decoded as its first frame, or, for views that play animations and callers that ask,
// as every frame (a ui::AnimatedImage); both share one download and one disk copy and are
// kept apart in memory.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/URLError.h"
#include "platform/ui/Image.h"

namespace ui {
class ImageView;
}

namespace net {

class URLSession;

// How a downloaded image is decoded: its first frame, or every frame as a ui::AnimatedImage.
enum class ImageDecoding { FirstFrame, AllFrames };

class ImageLoader {
public:
    using Completion = std::function<void(const ui::ImagePtr& image, const URLError& error)>;

    static ImageLoader& shared();
    // Makes the shared loader the image views' web image loader.
    static void install();

    // Folder of the disk cache (default: Caches/ImageCache under the app home).
    void setDiskDirectory(const std::string& directory);
    const std::string& diskDirectory() const { return diskDirectory_; }
    void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
    void setMemoryCapacity(std::size_t bytes);
    void setTimeout(double seconds) { timeout_ = seconds; }

    // The view's URL slot: the view shows the placeholder already and keeps the URL it
    // asked for; the image is set on the main thread while that URL stays the view's.
    // Views that play animated images get every frame.
    void loadIntoView(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                      const ui::ImagePtr& placeholder, Completion done = nullptr);
    // Loads an image through both caches; the completion runs on the main thread.
    void loadImage(const std::string& url, Completion done, ImageDecoding decoding = ImageDecoding::FirstFrame);

    // Loads asked for whose answer has not yet run on the main thread (a scripted session
    // waits for a screen's pictures with it).
    int loadsUnderWay() const;

    // A decoded image already in memory, else null.
    ui::ImagePtr cachedImage(const std::string& url, ImageDecoding decoding = ImageDecoding::FirstFrame);
    void clearMemory();
    void clearDisk();

private:
    using CacheKey = std::pair<std::string, ImageDecoding>;
    struct Waiter {
        ImageDecoding decoding;
        Completion done;
    };
    class Decoded;

    ImageLoader();
    // Whether the body decodes in any of the ways the URL's waiters ask for.
    bool decodesForWaiters(const std::string& url, Decoded& decoded);
    // Answers every waiter of the URL: with its decoding of the body, else the error.
    void finish(const std::string& url, Decoded* decoded, const URLError& error);
    void download(const std::string& url);
    void remember(const CacheKey& key, const ui::ImagePtr& image);
    std::string diskPathFor(const std::string& url) const;

    std::mutex mutex_;
    std::string diskDirectory_;
    std::size_t maxBytes_ = 8 * 1024 * 1024;
    std::size_t memoryCapacity_ = 64 * 1024 * 1024;
    double timeout_ = 15;
    std::size_t memoryUsage_ = 0;
    std::list<CacheKey> lru_;
    std::map<CacheKey, std::pair<ui::ImagePtr, std::list<CacheKey>::iterator>> memory_;
    std::map<std::string, std::vector<Waiter>> waiting_;  // loads in flight, by URL
    std::atomic<int> answersDue_{0};
    std::shared_ptr<URLSession> session_;
    std::shared_ptr<class ImageDownloadDelegate> delegate_;
};

}  // namespace net
