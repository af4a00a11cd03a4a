#include "platform/gl/DisplayBackend.h"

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
