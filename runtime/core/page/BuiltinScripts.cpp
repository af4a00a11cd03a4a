/*
 * Keeps the built-in scripts: one zlib blob inflates into a stream of NUL-terminated texts, which
 * inflate splits in order into a process-wide list whose positions match the URLs of urls().
 * source looks a URL up there and gives an empty string until an inflate has succeeded.
 */
#include "runtime/core/page/BuiltinScripts.h"

#include <zlib.h>

#include "runtime/core/foundation/Log.h"

namespace nimbo {

namespace {

// The scripts of the last inflate, in stream order.
std::vector<std::string>& texts() {
    // Shared by inflate and source; inflate replaces its contents.
    static std::vector<std::string> list;
    return list;
}

}  // namespace

const std::vector<std::string>& BuiltinScripts::urls() {
    static const std::vector<std::string> list = {kXmlParserUrl, kMiniGameUrl, kWebGameUrl};
    return list;
}

bool BuiltinScripts::inflateBlob(const Blob& blob, std::string& text) {
    // The buffer takes the recorded inflated size; uncompress reports the size it wrote, and any
    // other size counts as failure.
    text.assign(blob.inflatedSize, '\0');
    uLongf size = static_cast<uLongf>(text.size());
    int result = uncompress(reinterpret_cast<Bytef*>(text.data()), &size, blob.data, static_cast<uLong>(blob.size));
    if (result != Z_OK || size != blob.inflatedSize) {
        text.clear();
        return false;
    }
    return true;
}

bool BuiltinScripts::inflate() {
    std::vector<std::string>& scripts = texts();
    // Cleared first so a failed inflate leaves no scripts from an earlier call.
    scripts.clear();
    std::string text;
    if (!inflateBlob(kBlob, text)) {
        Log::print(Log::Error, "BuiltinScripts: the packed scripts do not inflate");
        return false;
    }
    // Each script ends at its NUL byte; the last NUL ends the stream.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        // Bytes after the last NUL end the loop short of the size, which fails the check below.
        if (end == std::string::npos) break;
        scripts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The count must equal urls().size() so each script pairs with the URL at its position;
    // otherwise all are discarded.
    if (scripts.size() != urls().size() || start != text.size()) {
        Log::print(Log::Error, "BuiltinScripts: the packed scripts hold %d parts", static_cast<int>(scripts.size()));
        scripts.clear();
        return false;
    }
    return true;
}

std::string BuiltinScripts::source(const std::string& url) {
    const std::vector<std::string>& scripts = texts();
    // With the list empty, every URL gives an empty string.
    for (std::size_t i = 0; i < scripts.size() && i < urls().size(); ++i)
        if (urls()[i] == url) return scripts[i];
    return std::string();
}

}  // namespace nimbo
