// gfxreplay FIXTURE OUT.png: draws a display-list scene fixture with the native renderer
// on the headless GL and writes the picture.
#include <cstdio>

#include "tools/gfxreplay/GfxReplay.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gfxreplay FIXTURE OUT.png\n");
        return 2;
    }
    gfxreplay::Picture picture;
    std::string error;
    if (!gfxreplay::replayFile(argv[1], picture, error)) {
        std::fprintf(stderr, "gfxreplay: %s\n", error.c_str());
        return 1;
    }
    if (!gfxreplay::writePng(argv[2], picture)) {
        std::fprintf(stderr, "gfxreplay: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
