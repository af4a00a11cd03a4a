/*
 * Writes picture bytes into the album folder under the next free IMG_ number, after checking the
 * access setting and the PNG or JPEG signature, and lists what is there. A file-wide mutex covers
 * the search for a free name and the write, so two saves at once do not pick one name. saveImage
 * does the same work at once on the caller's thread and only posts the outcome to the main queue.
 */
#include "platform/device/PhotoAlbum.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Settings.h"

namespace device {
namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;

// The type is judged from the leading signature bytes only, and decides the saved file's suffix;
// anything else yields null and the save is refused.
const char* extensionFor(const std::string& bytes) {
    static const char png[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) return "png";
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "jpg";
    return nullptr;
}
}  // namespace

PhotoAlbum& PhotoAlbum::shared() {
    static PhotoAlbum* album = new PhotoAlbum();
    return *album;
}

std::string PhotoAlbum::folder() { return foundation::AppHome::root() + "/PhotoAlbum"; }

bool PhotoAlbum::isAccessAllowed() { return foundation::Settings::shared().boolean("device.photoAlbumAccess", true); }

std::string PhotoAlbum::saveImageNow(const std::string& bytes, std::string* error) {
    if (!isAccessAllowed()) {
        if (error) *error = kAccessRefused;
        return "";
    }
    const char* ext = extensionFor(bytes);
    if (!ext) {
        if (error) *error = "the data is not a PNG or JPEG image";
        return "";
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up as a failed write below.
    fs::create_directories(folder(), ec);
    // IMG_0001, IMG_0002, ...: the first number not taken by a picture of any kind.
    for (int n = 1; n < 1000000; ++n) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "IMG_%04d", n);
        fs::path base = fs::path(folder()) / stem;
        // Either suffix takes the number: with IMG_0001.jpg present, a PNG save becomes
        // IMG_0002.png. An error while checking counts as not present.
        if (fs::exists(base.string() + ".png", ec) || fs::exists(base.string() + ".jpg", ec)) continue;
        fs::path path = base.string() + "." + ext;
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close so a failure flushing the last bytes also counts; the partial file
        // is then removed.
        if (!out) {
            if (error) *error = "the picture could not be written";
            fs::remove(path, ec);
            return "";
        }
        if (error) error->clear();
        return path.string();
    }
    if (error) *error = "the album is full";
    return "";
}

void PhotoAlbum::saveImage(const std::string& bytes, std::function<void(const std::string& error)> completion) {
    std::string error;
    saveImageNow(bytes, &error);
    // error was filled by saveImageNow, empty on success, and is copied into the queued block.
    if (completion) foundation::dispatch::mainQueue()->async([completion, error] { completion(error); });
}

std::vector<std::string> PhotoAlbum::savedImages() const {
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec))
        if (entry.is_regular_file()) paths.push_back(entry.path().string());
    // A missing folder sets ec and gives an empty list. Sorting is by path text, where the
    // zero-padded numbers keep IMG_0009 before IMG_0010.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace device
