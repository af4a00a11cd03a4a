#pragma once
// The game file system's roots under the work directory and its temporary names. Game
// paths use the prefix "user://" with the host user, cache or tmp.
#include <string>

namespace nimbo {

class FileSystem {
public:
    struct Roots {
        std::string user;      // work directory + "user/"
        std::string cache;     // work directory + "cache/"
        std::string tmp;       // work directory + "tmp/"
        std::string package;   // work directory + "package/"
        std::string subpacks;  // work directory + "subpacks/"
    };

    static constexpr const char* kScheme = "user://";

    // Sets the five roots from the work directory. `create` also makes their folders
    // (the mini-game modes); the roots are computed in every mode so exports have a
    // temporary folder.
    static void initRoots(bool create);
    static const Roots& roots();

    // A new temporary file name "tmp_<n><seconds><microseconds>" + extension, as a disk
    // path under the tmp root and as a game path under "user://tmp/". No file is made.
    static void makeTempFilePath(std::string* diskPath, std::string* gamePath, const std::string& extension);

    // A package path (no "user://" scheme, no other "://", not starting with '.' or ':')
    // copied out of its loaded package to the package root; the disk path, or empty when
    // the path is no package path or the copy fails. The entry is written anew each time.
    static std::string extractPackageFileToDisk(const std::string& gamePath);
    // Writes a package entry to the package root + its name; false (logged) when no loaded
    // package has it, its name climbs out of the root, or the file cannot be written.
    static bool staticUnzipFile(const std::string& entryName, std::string* diskPath);
};

}  // namespace nimbo
