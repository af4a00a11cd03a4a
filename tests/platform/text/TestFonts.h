#pragma once
// The deterministic font setup of the text tests: the resources' font mapping (fixed Debian
// font files) without fontconfig, so measurements do not depend on what else is installed.
#include <cstdlib>

#include "platform/text/FontRegistry.h"

namespace testsupport {

inline text::FontSetup fixedFontSetup() {
    text::FontSetup setup;
    if (!text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", setup)) std::abort();
    setup.useFontconfig = false;
    return setup;
}

inline text::FontRegistry& fixedFonts() {
    static text::FontRegistry registry(fixedFontSetup());
    return registry;
}

}  // namespace testsupport
