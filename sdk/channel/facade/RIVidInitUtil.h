#pragma once
// The channel SDK's start-up: the process's shared URL cache, and the SDK information of
// the channel server, whose update URL (when it names one) brings up the update prompt
// and refuses every login of the run.
#include <memory>

#include "platform/foundation/Value.h"

namespace ui {
class Window;
}

namespace channel {

class RIVidInitUtil {
public:
    static constexpr std::size_t kMemoryCapacity = 4 * 1024 * 1024;
    static constexpr std::size_t kDiskCapacity = 32 * 1024 * 1024;
    static constexpr const char* kDiskPath = "nsurlcache";

    static std::shared_ptr<RIVidInitUtil> sharedInstance();
    // Tests: drops the shared instance (and with it the update URL).
    static void reset();

    // Installs the URL cache and asks for the SDK information.
    void initDidFinishLaunchingWithOptions();
    // Adds a new update prompt over the game: in a window of its own above every screen of
    // the app and below the system's alerts, so that it shows whichever window is key when
    // the answer comes (or none yet) and stays when that window closes. The window is the
    // prompt's size, centred on the screen whichever way it turns: the game beside it still
    // takes touches.
    void showAlterView();

    // The "url" of the last SDK-information answer; nil before one arrived.
    const foundation::Value& updateUrl() const { return updateUrl_; }
    void setUpdateUrl(foundation::Value v) { updateUrl_ = std::move(v); }
    // Whether the update URL is a URL by the SDK's test (letters, "://", no white space).
    bool hasUpdate() const;

private:
    void sdkInfoArrived(const foundation::Value& data);
    foundation::Value updateUrl_;
    std::shared_ptr<ui::Window> promptWindow_;
};

}  // namespace channel
