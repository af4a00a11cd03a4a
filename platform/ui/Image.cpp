#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"

#include <stb_image.h>

namespace ui {

namespace {

struct NamedState {
    std::mutex mutex;
    Image::NamedProvider provider;
    std::vector<std::string> folders;
    std::map<std::string, std::weak_ptr<Image>> cache;
};

NamedState& namedState() {
    static NamedState s;
    return s;
}

// The main bundle first, then the extra folders, each searched as a bundle (the variant
// for the screen's scale first).
std::shared_ptr<Image> searchBundles(const std::vector<std::string>& folders, const std::string& name) {
    std::vector<foundation::Bundle> bundles{foundation::Bundle::mainBundle()};
    for (const auto& f : folders) bundles.emplace_back(f);
    for (const auto& bundle : bundles) {
        auto file = bundle.imageNamed(name);
        if (!file) continue;
        if (auto img = Image::fromFile(file->path, file->scale)) {
            img->setName(name);
            return img;
        }
    }
    return nullptr;
}

}  // namespace

Image::Image(int w, int h, double scale, std::vector<std::uint8_t> rgba, std::string name)
    : pixelWidth_(w), pixelHeight_(h), scale_(scale > 0 ? scale : 1), pixels_(std::move(rgba)), name_(std::move(name)) {
    pixels_.resize(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 4);
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    NamedState& s = namedState();
    NamedProvider provider;
    std::vector<std::string> folders;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.cache.find(name);
        if (it != s.cache.end())
            if (auto img = it->second.lock()) return img;
        provider = s.provider;
        folders = s.folders;
    }
    auto img = provider ? provider(name) : searchBundles(folders, name);
    if (img) {
        std::lock_guard lock(s.mutex);
        s.cache[name] = img;
    }
    return img;
}

void Image::setNamedProvider(NamedProvider provider) {
    std::lock_guard lock(namedState().mutex);
    namedState().provider = std::move(provider);
    namedState().cache.clear();
}

void Image::addSearchPath(const std::string& folder) {
    std::lock_guard lock(namedState().mutex);
    namedState().folders.push_back(folder);
    namedState().cache.clear();
}

void Image::clearSearchPaths() {
    std::lock_guard lock(namedState().mutex);
    namedState().folders.clear();
    namedState().cache.clear();
}

std::shared_ptr<Image> Image::withColor(Color c, Size size) {
    int w = std::max(1, static_cast<int>(std::lround(size.width)));
    int h = std::max(1, static_cast<int>(std::lround(size.height)));
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    auto ch = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = ch(c.red);
        px[i + 1] = ch(c.green);
        px[i + 2] = ch(c.blue);
        px[i + 3] = ch(c.alpha);
    }
    return std::make_shared<Image>(w, h, 1, std::move(px));
}

std::shared_ptr<Image> Image::fromData(const std::uint8_t* data, std::size_t size, double scale, std::string name) {
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) return nullptr;
    std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return std::make_shared<Image>(w, h, scale, std::move(rgba), std::move(name));
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromData(bytes.data(), bytes.size(), scale, path);
}

Color Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
    std::size_t i = (static_cast<std::size_t>(y) * pixelWidth_ + x) * 4;
    return {pixels_[i] / 255.0, pixels_[i + 1] / 255.0, pixels_[i + 2] / 255.0, pixels_[i + 3] / 255.0};
}

}  // namespace ui
