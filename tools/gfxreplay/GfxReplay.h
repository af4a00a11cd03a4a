#pragma once
// A scene fixture of the native display list, replayed on the headless GL.
//
// The fixture is text, one statement a line ('#' starts a comment):
//   size W H                         the screen size (at most 1024 × 1024)
//   image NAME W H CELL RGBA1 RGBA2  a bitmap data over a W × H checker picture of
//                                    CELL-pixel squares (colours as hex 0xRRGGBBAA)
//   node NAME TYPE                   a node of the script type (13 is the stage root)
//   filter NAME                      a filter
//   cmd ID ARG...                    one display-list command; $NAME is the id of a
//                                    named object, numbers with '.' or 'e' are floats,
//                                    "text" is a NUL-terminated string (\n and \" escape)
//   frame                            runs the commands so far and draws a frame
// A fixture that ends without `frame` draws one at its end.
#include <cstdint>
#include <string>
#include <vector>

namespace gfxreplay {

struct Picture {
    int width = 0, height = 0;
    // RGBA rows, top row first.
    std::vector<std::uint8_t> rgba;
};

// Replays the fixture's text (`baseName` names it in messages). False with `error` set
// when the fixture cannot be read or the GL cannot be made.
bool replay(const std::string& text, const std::string& baseName, Picture& out, std::string& error);
bool replayFile(const std::string& path, Picture& out, std::string& error);
bool writePng(const std::string& path, const Picture& picture);
bool readPng(const std::string& path, Picture& out);

}  // namespace gfxreplay
