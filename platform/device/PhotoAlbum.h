#pragma once
// The photo album: a folder of the app home where saved pictures land under names the
// album makes itself (a caller never chooses a file name or path). Whether the player lets
// the app add pictures is the setting "device.photoAlbumAccess" (allowed when absent); a
// refused save writes nothing and reports the refusal.
#include <functional>
#include <string>
#include <vector>

namespace device {

class PhotoAlbum {
public:
    static PhotoAlbum& shared();

    // The album folder: "PhotoAlbum" in the app home.
    static std::string folder();

    static bool isAccessAllowed();
    // The error a save reports when the player refused access.
    static constexpr const char* kAccessRefused = "access to the photo album was refused";

    // Saves encoded image bytes (PNG or JPEG). The completion runs on the main queue
    // with an empty error on success, else the reason.
    void saveImage(const std::string& bytes, std::function<void(const std::string& error)> completion = nullptr);
    // Same, answering at once: the saved file's path, or "" with the reason in *error.
    std::string saveImageNow(const std::string& bytes, std::string* error = nullptr);

    // Paths of the saved pictures, oldest first.
    std::vector<std::string> savedImages() const;
};

}  // namespace device
