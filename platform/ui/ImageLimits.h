#pragma once
// The largest picture an encoded image may declare before it is decoded: the settings'
// "images.maxDimension" per side (16384 by default) and "images.maxPixels" in all
// (67,108,864, 64 megapixels, by default). Images come from servers and game pages, so
// their declared size is checked before any pixel memory is taken for them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ui {

// The width and height an encoded image (PNG, JPEG, GIF, BMP, ...) declares in its
// header; false when the header cannot be read.
bool declaredImageSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// The height of a picture whose header declares `height`: a BMP stored top-down declares a
// negative one (and the decoder library's header reads it so), the picture being as tall as
// its magnitude; 0 for the least int, whose magnitude no picture has.
int declaredHeightMagnitude(int height);

// Whether a picture of that size may be decoded.
bool imageSizeAllowed(long width, long height);

// Whether an animation may hold that many frames of that size: the settings'
// "images.maxAnimationFrames" (1000 by default) and "images.maxAnimationBytes", the RGBA
// pixels of all its frames (64 MiB by default). An animation keeps every frame decoded,
// so a file of many frames is refused before they are.
bool animationAllowed(long width, long height, long frames);

// Both: true when the data declares a size within the limits, or declares none that can
// be read (the decoder then refuses it on its own).
bool encodedImageAllowed(const std::uint8_t* data, std::size_t size);
// The same for an image file on disk (true when it cannot be opened or read).
bool encodedImageFileAllowed(const char* path);

}  // namespace ui
