#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace ui {

namespace {

struct NamedState {
    std::mutex mutex;
    Image::NamedProvider provider;
    std::vector<std::string> folders;
    std::map<std::string, std::weak_ptr<Image>> cache;
    // Names that found no image, each once, in the order of their first miss.
    std::vector<std::string> missed;
};

// The last lookup by name of this thread, when it found nothing and no view took it yet.
thread_local std::string lastMiss;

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
    lastMiss.clear();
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
    std::lock_guard lock(s.mutex);
    if (img) {
        s.cache[name] = img;
    } else {
        lastMiss = name;
        if (std::find(s.missed.begin(), s.missed.end(), name) == s.missed.end()) s.missed.push_back(name);
    }
    return img;
}

std::string Image::takeLastMissedName() {
    std::string name;
    name.swap(lastMiss);
    return name;
}

std::vector<std::string> Image::missedNames() {
    std::lock_guard lock(namedState().mutex);
    return namedState().missed;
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

std::shared_ptr<Image> Image::resizableImageWithCapInsets(EdgeInsets capInsets, ImageResizingMode mode) const {
    auto out = std::make_shared<Image>(*this);
    out->resizable_ = true;
    out->capInsets_ = {std::max(0.0, capInsets.top), std::max(0.0, capInsets.left), std::max(0.0, capInsets.bottom),
                       std::max(0.0, capInsets.right)};
    out->resizingMode_ = mode;
    return out;
}

std::shared_ptr<Image> Image::imageWithRenderingMode(ImageRenderingMode mode) const {
    auto out = std::make_shared<Image>(*this);
    out->renderingMode_ = mode;
    return out;
}

namespace {

// Source pixels copied into a destination rectangle: stretched (each destination pixel
// takes the source pixel under it) or tiled (the source repeated at the destination's
// scale). Rectangles in pixels; empty ones draw nothing.
struct PixelRect {
    int x, y, w, h;
};

void fillPart(const Image& src, const PixelRect& from, std::vector<std::uint8_t>& dst, int dstWidth,
              const PixelRect& to, bool tile, double scaleRatio) {
    if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
    const auto& px = src.pixels();
    for (int dy = 0; dy < to.h; ++dy) {
        int sy;
        if (tile) sy = static_cast<int>(std::floor(std::fmod(dy / scaleRatio, from.h)));
        else sy = static_cast<int>(std::floor((dy + 0.5) * from.h / to.h));
        sy = from.y + std::clamp(sy, 0, from.h - 1);
        for (int dx = 0; dx < to.w; ++dx) {
            int sx;
            if (tile) sx = static_cast<int>(std::floor(std::fmod(dx / scaleRatio, from.w)));
            else sx = static_cast<int>(std::floor((dx + 0.5) * from.w / to.w));
            sx = from.x + std::clamp(sx, 0, from.w - 1);
            std::size_t s = (static_cast<std::size_t>(sy) * src.pixelWidth() + sx) * 4;
            std::size_t d = (static_cast<std::size_t>(to.y + dy) * dstWidth + to.x + dx) * 4;
            for (int k = 0; k < 4; ++k) dst[d + k] = px[s + k];
        }
    }
}

}  // namespace

std::shared_ptr<Image> Image::drawnAtSize(Size size, double scale) const {
    if (scale <= 0) scale = 1;
    const int w = static_cast<int>(std::lround(size.width * scale));
    const int h = static_cast<int>(std::lround(size.height * scale));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || pixelWidth_ <= 0 || pixelHeight_ <= 0) return nullptr;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0);
    const double ratio = scale / scale_;  // destination pixels per source pixel
    if (!resizable_) {
        fillPart(*this, {0, 0, pixelWidth_, pixelHeight_}, out, w, {0, 0, w, h}, false, ratio);
        return std::make_shared<Image>(w, h, scale, std::move(out));
    }
    // The caps in source pixels (never more than the image), and in destination pixels
    // (shrunk in proportion where the destination is smaller than both caps together).
    auto srcCap = [&](double points, int limit) { return std::clamp(static_cast<int>(std::lround(points * scale_)), 0, limit); };
    int sl = srcCap(capInsets_.left, pixelWidth_), sr = srcCap(capInsets_.right, pixelWidth_ - sl);
    int st = srcCap(capInsets_.top, pixelHeight_), sb = srcCap(capInsets_.bottom, pixelHeight_ - st);
    auto dstCaps = [&](int a, int b, int total) {
        double da = a * ratio, db = b * ratio;
        if (da + db > total && da + db > 0) {
            double k = total / (da + db);
            da *= k;
            db *= k;
        }
        int ia = static_cast<int>(std::lround(da));
        return std::make_pair(ia, std::min(total - ia, static_cast<int>(std::lround(db))));
    };
    auto [dl, dr] = dstCaps(sl, sr, w);
    auto [dt, db] = dstCaps(st, sb, h);
    const int scx[3] = {0, sl, pixelWidth_ - sr}, scw[3] = {sl, pixelWidth_ - sl - sr, sr};
    const int scy[3] = {0, st, pixelHeight_ - sb}, sch[3] = {st, pixelHeight_ - st - sb, sb};
    const int dcx[3] = {0, dl, w - dr}, dcw[3] = {dl, w - dl - dr, dr};
    const int dcy[3] = {0, dt, h - db}, dch[3] = {dt, h - dt - db, db};
    const bool tile = resizingMode_ == ImageResizingMode::Tile;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Corners scale with the destination; edges and the centre fill their length.
            bool corner = row != 1 && col != 1;
            fillPart(*this, {scx[col], scy[row], scw[col], sch[row]}, out, w, {dcx[col], dcy[row], dcw[col], dch[row]},
                     tile && !corner, ratio);
        }
    return std::make_shared<Image>(w, h, scale, std::move(out));
}

std::shared_ptr<Image> Image::filledWithColor(Color color) const {
    std::vector<std::uint8_t> out(pixels_.size());
    auto ch = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const std::uint8_t r = ch(color.red), g = ch(color.green), b = ch(color.blue);
    for (std::size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        out[i] = r;
        out[i + 1] = g;
        out[i + 2] = b;
        out[i + 3] = static_cast<std::uint8_t>(std::lround(pixels_[i + 3] * std::clamp(color.alpha, 0.0, 1.0)));
    }
    auto image = std::make_shared<Image>(pixelWidth_, pixelHeight_, scale_, std::move(out), name_);
    return image;
}

std::string Image::pngData() const {
    if (pixelWidth_ <= 0 || pixelHeight_ <= 0) return {};
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, pixelWidth_, pixelHeight_, 4, pixels_.data(), pixelWidth_ * 4);
    return out;
}

}  // namespace ui
