#pragma once
// Image codec: encoded images into pixel blocks ready for glTexImage2D (stb_image first,
// libpng for PNG data it refuses), premultiplication, row flips, 16-bit GL pixel types,
// and pixel blocks back into PNG data URLs and image files. Pixel blocks are rows of
// 8-bit components, top row first, tightly packed, from malloc; free them with
// freeImageData. Reentrant, except that only the main thread encodes (the writer's
// vertical flip is process-wide).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo {

// Decodes to `components` 8-bit components per pixel (1 to 4), then premultiplies and
// flips when asked, then converts to the 16-bit GL type unless it is GL_UNSIGNED_BYTE.
// Null when nothing decodes (bytes of a format that isWebImageFormat refuses included).
std::uint8_t* decodeImageData(const void* bytes, std::size_t length, int* width, int* height, unsigned glType,
                              int components, bool premultiply, bool flip);
// The same for a file: a disk path, else a package entry or bundle file.
std::uint8_t* decodeImageFile(const std::string& path, int* width, int* height, unsigned glType, int components,
                              bool premultiply, bool flip);
void freeImageData(void* pixels);

// Whether encoded bytes are of a picture format the web opens, told by their signature: PNG,
// JPEG, GIF or BMP. The decoders here read other formats too (TGA, PSD, Radiance HDR, PNM,
// PIC), which no browser opens and whose readers trust their input; bytes of those formats
// are never handed to them and do not decode.
bool isWebImageFormat(const void* bytes, std::size_t length);
// The same for the first bytes of a file on disk; false when it cannot be read.
bool isWebImageFile(const std::string& path);

// Whether encoded bytes that read as a PNG reach its image data: the file goes on past the
// start of its first image-data chunk. A PNG cut short before that has no picture at all and
// its load fails, as in a browser (one cut later loads, with the rows it holds). True for
// data of other formats (their decoders judge them).
bool pngReachesImageData(const void* bytes, std::size_t length);

// Why the header of encoded bytes of a web format falls short of a picture a browser loads,
// or null when it is whole up to where its pixel data starts: a PNG's header chunk first,
// 13 bytes long under a right checksum; a GIF's first image descriptor (or its trailer, or a
// byte that starts no block, which ends the file as browsers read it) reached after its
// colour table and extensions; a JPEG's frame header and then its first scan header whole
// (an application or comment segment too short for its own length passed over); a BMP's bit
// count one browsers read (1, 2, 4, 8, 16, 24 or 32) and a palette picture's colour table
// ending before its pixels. The pixel data itself is not read: a picture whose data is
// damaged or cut short loads and shows what decodes, as in a browser.
const char* pictureHeaderFault(const void* bytes, std::size_t length);

// A JPEG's bytes without its application or comment segments whose length is under 2 (their
// marker and length taken out), which the web's decoder passes over and stb_image refuses;
// empty when the bytes have none (or are no JPEG). Read the header and decode the mended bytes.
std::vector<std::uint8_t> jpegWithoutShortSegments(const void* bytes, std::size_t length);

// A PNG through libpng, expanded to 8-bit components and converted to `components`
// per pixel (palette with transparency, grey and 16-bit data included). Null on failure.
std::uint8_t* decodePngWithLibpng(const void* bytes, std::size_t length, int* width, int* height, int components);

// Colour bytes become (c * (a + 1)) >> 8; only 4-component pixels.
void premultiplyAlpha(int components, std::uint8_t* pixels, int width, int height);
// Premultiplied RGBA bytes to straight RGBA, in place: c * 255 / a, rounded (0 where a is 0).
void unpremultiplyAlpha(std::uint8_t* rgba, std::size_t bytes);
void flipRows(std::uint8_t* pixels, int width, int height, int components);
// A new block of one 16-bit value per pixel for GL_UNSIGNED_SHORT_4_4_4_4, _5_5_5_1 (4
// components) or _5_6_5 (3 components), each component keeping its high bits; null for a
// wrong component count (logged) or another type.
std::uint16_t* convert_pixels(const std::uint8_t* pixels, int width, int height, int components, unsigned glType);
// Components per pixel of a GL format (1 to 4), or 0 (logged) for an unknown one.
int channelsForFormat(unsigned glFormat);

// Texels of a GL format and type, as a texture upload takes them, from RGBA rows of 8-bit
// components (tight): ALPHA keeps alpha, LUMINANCE red, LUMINANCE_ALPHA red and alpha, RGB
// the colour; the 16-bit types keep the high bits of each component (convert_pixels). A new
// block (free it with freeImageData), or null for a pair without texels (565 is RGB only,
// 4444 and 5551 RGBA only, other types none).
std::uint8_t* packTexels(const std::uint8_t* rgba, int width, int height, unsigned glFormat, unsigned glType);
// Decodes to RGBA, premultiplies and flips when asked, then packs the texels of the format
// and type (packTexels). Null when nothing decodes or the pair has no texels.
std::uint8_t* decodeTexels(const void* bytes, std::size_t length, int* width, int* height, unsigned glFormat,
                           unsigned glType, bool premultiply, bool flip);
std::uint8_t* decodeTexelsFromFile(const std::string& path, int* width, int* height, unsigned glFormat,
                                   unsigned glType, bool premultiply, bool flip);

// Whether a picture of this size may be read back and exported (data URLs, temporary files,
// copies of a whole drawing buffer): at least 1 x 1, at most 16384 on a side and 2^25 pixels
// (128 MiB of RGBA) in all. Sizes come from scripts; each export holds the picture two or
// three times over while it resizes and encodes.
bool exportSizeFits(int width, int height);

// "data:image/png;base64,..." of RGBA pixels, resized first when the target size is at
// least 1 x 1.
std::string encodePngDataUrl(const std::uint8_t* rgba, int width, int height, bool flip, int targetWidth,
                             int targetHeight);
// The bytes of a data URL as the web reads it (foundation::readDataUrl: any media type or
// none, Base64 or %XX escapes); empty when the text is no data URL that reads.
std::string dataUrlBytes(std::string_view url);
// Saves the picture of a data URL to the photo album; the name is not used.
void saveImageToPhotosAlbum(const std::string& name, const std::string& dataUrl);
// Writes PNG or JPEG (quality is the script's fraction in (0, 1], mapped to 1..100),
// resized to the target size when it differs. False when nothing was written.
bool writeImageFile(const std::string& path, const std::uint8_t* pixels, int width, int height, bool flip,
                    int targetWidth, int targetHeight, int components, float quality, bool jpeg);
bool resizeImage(const std::uint8_t* pixels, int width, int height, std::uint8_t* output, int outputWidth,
                 int outputHeight, int components);
// RGBA pixels scaled down to at most `side` pixels a side (each side on its own: a picture
// drawn through texture coordinates keeps its shape), for a GL whose textures are no larger:
// a copy from malloc (freed with freeImageData) of the size in *fitWidth x *fitHeight, or
// null when it could not be made.
std::uint8_t* scaledToSide(const std::uint8_t* rgba, int width, int height, int side, int* fitWidth, int* fitHeight);

// The JPEG encoder quality (1 to 100) for a script's quality fraction.
int jpegQualityFor(float quality);

}  // namespace nimbo
