#pragma once
// The app home: one folder per installation with the phone app's layout (Documents/,
// Library/Caches/, Library/Preferences/, tmp/). It is chosen on the command line
// ("--home DIR") or defaults to a folder under the user's data folder; tests point it
// at a temporary folder. The folders are created by setRoot(), or for the default home
// when one of the folders is first asked for.
#include <string>

namespace foundation {

class AppHome {
public:
    // The home folder (not created by this call) and its standard sub-folders (made
    // when missing), without a trailing slash.
    static std::string root();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();

    // Uses `path` as the home from now on and creates its layout; an empty path returns
    // to the default. Returns false when the folders cannot be created.
    static bool setRoot(const std::string& path);
    // $XDG_DATA_HOME/nimbo/home, else ~/.local/share/nimbo/home.
    static std::string defaultRoot();

    // Reads "--home DIR" (or "--home=DIR") and "--resources DIR" (or "--resources=DIR",
    // the folder of the main bundle) from a program's arguments; other arguments are
    // left for the program. Returns false when an option lacks its value or the home
    // cannot be created.
    static bool applyCommandLine(int argc, const char* const* argv);
};

}  // namespace foundation
