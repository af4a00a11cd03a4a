#pragma once
// Image: the native object behind the script class `Image`. A load reads only the
// header (size, channels) on a worker and keeps the encoded bytes (data URL loads) or the
// path (path loads); consumers decode pixels when they need them. Every image is
// registered with the runtime's image system under its id, which command buffers use.
// Script sees the outcome through its "onload" or "onerror" method on the main thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "runtime/core/foundation/ByteBuffer.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/canvas/CanvasTextureHolder.h"

namespace nimbo {

class ScriptClass;

class Image : public ScriptObject {
public:
    enum Kind { Empty = 0, FromPath = 1, FromBytes = 2 };

    Image();
    ~Image() override;

    // The script class `Image` (its binding lives in ImageBinding.cpp).
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // Starts a load from a data URL / a file path; it ends in "onload" or "onerror" (any other
    // text given as a data URL, an HTTP(S) URL given as a path, fails).
    void loadByBase64(const std::string& text);
    void loadByPath(const std::string& path);
    void dispose();

    int kind() const { return kind_; }
    const ByteBuffer& encodedData() const { return encodedData_; }
    const std::string& path() const { return path_; }
    bool hasPath() const { return hasPath_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    bool isCompressed() const { return isCompressed_ != 0; }
    int pixelFormat() const { return pixelFormat_; }
    unsigned imageId() const { return imageId_; }
    bool loaded() const { return loaded_; }
    // The texture the canvas made of the picture: its GL name, -1 while there is none, 0
    // when the picture did not decode (none is made for it again).
    int textureId() const;
    // The texture itself (none while there is none): a draw recorded with it holds it, and
    // shows this picture even after the image took another one or went away.
    CanvasTextureHolder* texture() const { return texture_.get(); }
    // The canvas's texture of the picture, or none with the picture marked as one that did
    // not decode.
    void setTexture(ObjectRef<CanvasTextureHolder> texture);
    // Lets go of the texture (a draw still to be made keeps it until drawn).
    void releaseTexture();

    // GL format, internal format and type of the pixel format; GL_INVALID_VALUE when none.
    unsigned glFormat() const;
    unsigned glInternalFormat() const;
    unsigned glType() const;

    // Header of encoded bytes (a data URL's, a file's read whole). False, with the log line
    // "Could not load image <reason>" and an empty header, when it cannot be read or is no
    // picture a browser loads (a size of none or past the limits, a header damaged or cut
    // before the pixel data, pictureHeaderFault): an error, or debug information for `probe`
    // bytes (a page's data URL, which pages use to probe the formats the runtime decodes and
    // which a browser refuses silently).
    struct Header {
        int width = 0, height = 0, channels = 0;
    };
    static bool readHeader(const void* bytes, std::size_t length, Header* header, bool probe = false);

    // Whether a script may load this path: relative paths (packages, bundle) and absolute
    // paths inside the app home, the work directory or the bundle.
    static bool isPathAllowed(const std::string& path);

    // Tests: the next image id and the number of images alive.
    static unsigned lastImageId();
    static std::size_t liveCount();

private:
    struct LoadResult;
    void startLoad(LoadResult* result, void (*work)(LoadResult*));
    // Takes the picture of the load, or none when it failed; whether it took one.
    bool apply(const LoadResult& result);
    void dispatchLoadEvent(bool success);

    ObjectRef<CanvasTextureHolder> texture_;
    bool textureFailed_ = false;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int isCompressed_ = 0;
    int pixelFormat_ = 0;
    ByteBuffer encodedData_;
    std::string path_;
    bool hasPath_ = false;
    int kind_ = Empty;
    unsigned imageId_ = 0;
    bool loaded_ = false;
    bool registered_ = false;
    // Each load takes a new number; only the newest load's result is applied, and a worker
    // reads nothing for a load that a newer one replaced.
    std::atomic<unsigned> loadGeneration_{0};
};

}  // namespace nimbo
