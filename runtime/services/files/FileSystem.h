#pragma once
// The game file system's roots under the work directory and its temporary names. Game
// paths use the prefix "user://" with the host user, cache or tmp.
#include <cstdint>
#include <string>

namespace nimbo {

class FsTask;
class ScriptObject;
struct FileStat;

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
    // Makes the user, cache and tmp roots that are missing. A web game's roots are not made
    // at start: every file call and temporary name makes them first (any thread).
    static void makeRoots();
    // Whether the disk path is one of the roots themselves (with or without its final
    // '/'), which scripts may never remove or rename.
    static bool isRoot(const std::string& diskPath);

    // A new temporary file name "tmp_<n><seconds><microseconds>" + extension, as a disk
    // path under the tmp root and as a game path under "user://tmp/". No file is made; the
    // tmp root is, when a disk path is asked for.
    static void makeTempFilePath(std::string* diskPath, std::string* gamePath, const std::string& extension);

    // A package path (no "user://" scheme, no other "://", not starting with '.' or ':')
    // copied out of its loaded package to the package root; the disk path, or empty when
    // the path is no package path or the copy fails. The entry is written anew each time.
    static std::string extractPackageFileToDisk(const std::string& gamePath);
    // Writes a package entry to the package root + its name; false (logged) when no loaded
    // package has it, its name climbs out of the root, or the file cannot be written.
    static bool staticUnzipFile(const std::string& entryName, std::string* diskPath);

    // Makes the folder above a disk path; false (logged) when that fails.
    static bool makeParentDirectory(const std::string& diskPath);
    // remove() of the path; a directory with the recursive flag loses its contents first.
    static bool removePath(const std::string& diskPath, bool recursive);
    // The disk path of an existing game path (a package entry copied out first); empty
    // when it does not exist or the copy fails.
    static std::string toDiskPath(const std::string& gamePath);
    // Runs the task at once and deletes it, or (async) runs it on a worker and completes
    // and deletes it on the main thread. The roots are made before the task runs.
    static void dispatch(FsTask* task, bool async);

    // The operations of the script's file system. Each reports to the callbacks object
    // (nothing happens without one) through onSuccess, or onError with a code of FsTask.
    static void access(const std::string& path, ScriptObject* callbacks, bool async);
    static void appendFile(const std::string& path, std::string bytes, ScriptObject* callbacks, bool async);
    static void writeFile(const std::string& path, std::string bytes, ScriptObject* callbacks, bool async);
    static void mkdir(const std::string& path, bool recursive, ScriptObject* callbacks, bool async);
    static void rmdir(const std::string& path, bool recursive, ScriptObject* callbacks, bool async);
    static void readDir(const std::string& path, ScriptObject* callbacks, bool async);
    // binary 1: an ArrayBuffer; else the text up to its first NUL (null for an empty file).
    static void readFile(const std::string& path, int binary, ScriptObject* callbacks, bool async);
    static void rename(const std::string& oldPath, const std::string& newPath, ScriptObject* callbacks, bool async);
    static void saveFile(const std::string& tempPath, const std::string& filePath, ScriptObject* callbacks,
                         bool async);
    static void stat(const std::string& path, bool recursive, ScriptObject* callbacks, bool async);
    static void unlink(const std::string& path, ScriptObject* callbacks, bool async);
    static void copyFile(const std::string& source, const std::string& destination, ScriptObject* callbacks,
                         bool async);
    // Always on a worker.
    static void getSavedFileList(ScriptObject* callbacks);
    static void removeSavedFile(const std::string& path, ScriptObject* callbacks);
    // Extracts every entry of the archive into the target folder (a user path); entries
    // whose names would lead outside it are skipped.
    static void unzipFile(const std::string& zipPath, const std::string& targetPath, ScriptObject* callbacks);

    // Transfers through the runtime's Network. downloadFile returns the request id, or -1.
    static long downloadFile(const std::string& url, const std::string& filePath, const std::string& headerJson,
                             ScriptObject* callbacks, bool reportErrors = false);
    // A sub-package into the subpacks root, over https only (plain http for loopback hosts);
    // with an expectation (a JSON object with "size" and "sha256"), a file that does not
    // match it is refused, also one already there.
    static void downloadSubpack(const std::string& url, ScriptObject* callbacks,
                                const std::string& expectationJson = std::string());
    // A multipart/form-data POST of the file (a user, cache or tmp path, or a package
    // entry) under the field name, with the fields of the form-data JSON object. Returns
    // the request id, or -1.
    static long uploadFile(const std::string& url, const std::string& filePath, const std::string& fieldName,
                           const std::string& headerJson, const std::string& formDataJson, ScriptObject* callbacks);
    // The local path of an image or audio source: a package entry (as given, or copied to
    // disk with needsDiskFile), an existing file, else a download to a temporary file.
    static void loadFileWithSrc(const std::string& source, ScriptObject* callbacks, bool needsDiskFile);
    // onError of the callbacks with one message string.
    static void reportError(ScriptObject* callbacks, const std::string& message);
};

// {"mode":..,"size":..,"lastAccessedTime":..,"lastModifiedTime":..}
std::string formatStatJson(const FileStat& stat);
// {"filePath":"..","size":..,"createTime":..}
std::string formatFileInfoJson(const std::string& gamePath, const FileStat& stat);
// The text as a JSON string literal.
std::string quoteJsonString(const std::string& text);

}  // namespace nimbo
