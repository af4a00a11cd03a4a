#include "platform/gl/DisplayBackend.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/foundation/Log.h"

namespace gl {

namespace {
constexpr const char* kTag = "gl";

std::unique_ptr<DisplayBackend>& slot() {
    static std::unique_ptr<DisplayBackend> backend;
    return backend;
}

// Every frame, the software GL allocates and frees large blocks for its vertices and its
// binned scene. By default the C library gives such blocks back to the system as soon as
// they are freed and maps them again on the next frame: each round trip faults every page
// in afresh and makes the kernel flush the address translations of all the process's
// threads (the rasteriser's among them). Blocks up to 16 MB come from the heap instead, and
// up to 64 MB of free heap stays with the process for the next frame.
void keepFrameMemory() {
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)kept;
}

bool nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool displayPresent() { return nonEmptyEnv("DISPLAY") || nonEmptyEnv("WAYLAND_DISPLAY"); }

BackendOptions backendOptionsFor(const foundation::DeviceProfile& device) {
    BackendOptions options;
    options.window.width = device.boundsWidth();
    options.window.height = device.boundsHeight();
    options.window.scale = device.scale;
    return options;
}

BackendOptions parseBackendArguments(int argc, const char* const* argv, BackendOptions defaults) {
    BackendOptions options = std::move(defaults);
    constexpr std::string_view kBackend = "--gl-backend=";
    constexpr std::string_view kFrames = "--gl-frames=";
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        std::string_view arg = argv[i];
        if (arg.substr(0, kBackend.size()) == kBackend) {
            std::string_view value = arg.substr(kBackend.size());
            if (value == "headless") {
                options.kind = BackendKind::Headless;
            } else if (value == "window") {
                options.kind = BackendKind::Window;
            } else {
                if (value != "auto") {
                    foundation::logf(foundation::LogLevel::Warning, kTag, "unknown GL backend '%.*s', choosing",
                                     static_cast<int>(value.size()), value.data());
                }
                options.kind = BackendKind::Auto;
            }
        } else if (arg.substr(0, kFrames.size()) == kFrames) {
            options.frameFolder = std::string(arg.substr(kFrames.size()));
        }
    }
    return options;
}

DisplayBackend& DisplayBackend::start(const BackendOptions& options) {
    keepFrameMemory();
    stop();
    std::unique_ptr<DisplayBackend> backend(new DisplayBackend());
    backend->options_ = options;
    bool wantWindow = options.kind == BackendKind::Window || (options.kind == BackendKind::Auto && displayPresent());
    if (wantWindow) {
        backend->window_ = Window::open(options.window);
        if (backend->window_) {
            backend->kind_ = BackendKind::Window;
            backend->window_->attachToRunLoop(foundation::RunLoop::main());
            setScreenFrameSink(backend->window_->frameSink());
            foundation::logf(foundation::LogLevel::Info, kTag, "screen: window on %s",
                             backend->window_->videoDriver().c_str());
        } else {
            foundation::log(foundation::LogLevel::Warning, kTag, "no window: running headless");
        }
    }
    if (!backend->window_) {
        backend->kind_ = BackendKind::Headless;
        // Pixels are read back only for the frames folder or a capture asked for.
        backend->headless_ =
            std::make_shared<HeadlessFrameSink>(options.frameFolder, HeadlessFrameSink::Pixels::WhenAsked);
        setScreenFrameSink(backend->headless_);
    }
    slot() = std::move(backend);
    return *slot();
}

DisplayBackend* DisplayBackend::current() { return slot().get(); }

void DisplayBackend::stop() {
    if (!slot()) return;
    setScreenFrameSink(nullptr);
    slot().reset();
}

DisplayBackend::~DisplayBackend() = default;

double DisplayBackend::screenWidth() const { return window_ ? window_->width() : options_.window.width; }
double DisplayBackend::screenHeight() const { return window_ ? window_->height() : options_.window.height; }
double DisplayBackend::screenScale() const { return window_ ? window_->scale() : options_.window.scale; }

}  // namespace gl
