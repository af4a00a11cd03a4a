#pragma once
// The thin layer between the engine's file services and the operating system: whole-file
// reads and writes, stat() tests, directory creation and the app's resource folder. No
// state; paths are UTF-8; failures are reported only through the results.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rapidjson/fwd.h"
#include "runtime/core/foundation/ByteBuffer.h"

namespace nimbo::PlatformFiles {

// The app's resource folder, without a trailing '/'.
std::string bundleResourcePath();
// Whole file; empty when it cannot be opened or stat'ed. A NUL follows the bytes in memory.
ByteBuffer readFile(const std::string& path);
ByteBuffer readBundleFile(const std::string& relativePath);

bool isFile(const std::string& path);
bool isDirectory(const std::string& path);
bool bundleFileExists(const std::string& relativePath);
bool bundleDirectoryExists(const std::string& relativePath);
// Only paths starting with '/' are absolute.
bool isAbsolutePath(const std::string& path);
bool isAbsolutePathC(const char* path);

// Replaces the file with the bytes through a temporary file beside it and a rename, so the
// file is either the old one or the new one whole. False, with the old file untouched and
// no temporary file left, when the folder is missing, the disk is full or a folder stands
// at the path.
bool writeFile(const std::string& path, const void* bytes, size_t length);
// Appends to an absolute path, creating the file when it is missing.
bool appendFile(const std::string& path, const void* bytes, size_t length);
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
// Makes the folder and its missing parents; true when it exists afterwards.
bool createDirectories(const std::string& path);
// Makes the folders above the last path component.
bool createParentDirectories(const std::string& path);
int64_t fileSize(const std::string& path);

// Saves encoded image bytes (PNG or JPEG) to the photo album; failures are not reported.
// The album names the picture itself: a given name is not used.
void saveImageToPhotosAlbum(const void* bytes, size_t length);
void saveImageToPhotosAlbum(const std::string& name, const void* bytes, size_t length);

// Device facts for the system information (main thread).
std::string deviceManufacturer();
// The hardware machine identifier ("iPhone12,1"; the host's machine when the device
// profile names none).
std::string deviceModel();
// System name, a blank and system version.
std::string systemDescription();
std::string platformName();
// The screen in points as held in portrait, and its cutout, as the root view's screen
// adapter recorded them (0 until then).
double screenWidth();
double screenHeight();
int hasCutout();
double cutoutWidth();
double cutoutHeight();
void recordScreenSize(double width, double height);
void recordCutout(bool hasCutout, double height);
// 1 in landscape right, 3 in landscape left, else 0: an index into portrait,
// landscapeRight, portraitUpsideDown, landscapeLeft.
int orientationIndex();
// Adds the member "idfv", the vendor identifier, to a JSON object under construction.
void addVendorId(rapidjson::Value& object, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator);
// Adds a member with a copy of the text to a JSON object under construction.
void addStringMember(rapidjson::Value& object, const char* name, const std::string& text,
                     rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator);

}  // namespace nimbo::PlatformFiles
