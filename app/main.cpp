// nimbo-app: the game client app. Options: --home DIR and --resources DIR (the app home
// and the main bundle), --gl-backend=auto|headless|window and --gl-frames=FOLDER (where
// frames show), --service-root URL (the game-configuration service for this run) and
// --seconds N (quit after N seconds of the clock; the app runs until closed otherwise) and
// --open-url URL (a URL opened in the app as by another app, once it has launched).
// Closing the window ends the app: the game stops, its storage is written and the status
// is 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/WindowHost.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/net/NetworkSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace {

const char* const kUsage =
    "usage: nimbo-app [--home DIR] [--resources DIR] [--gl-backend=auto|headless|window]\n"
    "                 [--gl-frames=FOLDER] [--service-root URL] [--seconds N] [--open-url URL]\n";

// The value of "--name VALUE" or "--name=VALUE"; false when the option is absent.
bool option(int argc, char** argv, const char* name, std::string& value) {
    std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            value = argv[i + 1];
            return true;
        }
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            value = argv[i] + length + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
    }
    if (!foundation::AppHome::applyCommandLine(argc, argv)) {
        std::fprintf(stderr, "nimbo-app: bad --home or --resources\n%s", kUsage);
        return 2;
    }
    auto& settings = foundation::Settings::shared();
    std::string serviceRoot;
    if (option(argc, argv, "--service-root", serviceRoot)) settings.set("gameConfig.serviceRoot", serviceRoot);
    double seconds = -1;
    std::string secondsText;
    if (option(argc, argv, "--seconds", secondsText)) seconds = std::atof(secondsText.c_str());

    gl::BackendOptions backend =
        gl::parseBackendArguments(argc, argv, gl::backendOptionsFor(settings.deviceProfile()));
    // The screen comes first: a window puts the process's GL on it.
    gl::DisplayBackend& display = gl::DisplayBackend::start(backend);
    net::applyNetworkSettings();
    // Image views load their URLs through the download and cache layer.
    net::ImageLoader::install();

    ui::Application& application = ui::Application::shared();
    application.setDelegate(std::make_shared<app::AppDelegate>());
    // A URL given on the command line arrives as if another app had opened it.
    std::string openUrl;
    if (option(argc, argv, "--open-url", openUrl)) device::UrlOpener::shared().deliverIncoming(openUrl);

    foundation::RunLoop& loop = foundation::RunLoop::main();
    {
        app::WindowHost host(display, loop);
        application.launch();
        if (seconds >= 0) loop.runFor(seconds);
        else loop.run();
    }

    application.terminate();
    // The delegate takes the game down with it; a player made only for the screens goes too.
    // Stopping the runtime closes its storage.
    application.setDelegate(nullptr);
    if (auto* player = nimbo::NimboNativePlayer_ios::existingInstance()) player->destroy();
    gl::DisplayBackend::stop();
    return 0;
}
