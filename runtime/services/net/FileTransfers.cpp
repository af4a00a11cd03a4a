// The file system's network-backed operations: downloads into game files, subpackage
// downloads, uploads of game files and the local path of an image or audio source.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "platform/foundation/JsonDocument.h"
#include "rapidjson/document.h"
#include "runtime/core/foundation/PathUtils.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/services/files/FileExpectation.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/net/FileTransferListeners.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

namespace {

// Callers check callbacks for null first. onSuccess is looked up by its name index, and both the
// argument and the result are released.
void reportSuccess(ScriptObject* callbacks, const std::string& text) {
    NativeValue arg = NativeValue::makeString(text);
    NativeValue result = callbacks->callMethodByIndex(0, kNameOnSuccess, 1, &arg);
    NativeValue::release(result);
    NativeValue::release(arg);
}

// A number as a script writes it (String(n)): the shortest digits that read back as the
// same double, laid out in full below 1e21 and from 1e-6, else with an exponent.
// (JSON carries no NaN or infinity.)
std::string scriptNumberText(double d) {
    // Zero and negative zero both read "0".
    if (d == 0) return "0";
    char text[40];
    // Scientific form with no precision gives the shortest digits that read back exactly, with one
    // digit before the point.
    char* end = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific).ptr;
    std::string_view all(text, static_cast<size_t>(end - text));
    size_t e = all.find('e');
    std::string sign = all[0] == '-' ? "-" : "";
    std::string digits;
    for (char c : all.substr(sign.size(), e - sign.size()))
        if (c != '.') digits += c;
    int k = static_cast<int>(digits.size());
    // Worked example: 1234.5 prints as 1.2345e+03, giving digits 12345, k 5 and n 4, and the
    // second layout below yields 1234.5. 0.000001 gives n -5 and "0.000001", 1e-7 gives n -6 and
    // falls through to "1e-7", and 1e21 gives n 22 and "1e+21".
    int n = std::atoi(std::string(all.substr(e + 1)).c_str()) + 1;  // d = 0.digits x 10^n
    // Whole values of up to 21 digits are padded with zeros: 100 has digits 1 and n 3, which gives
    // "100".
    if (k <= n && n <= 21) return sign + digits + std::string(static_cast<size_t>(n - k), '0');
    if (0 < n && n <= 21) return sign + digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    std::string out = sign + digits[0];
    if (k > 1) out.append(".").append(digits, 1);
    // The exponent loses its leading zeros: 1e-7 becomes "1e-7", not "1e-07".
    return out.append(n - 1 < 0 ? "e-" : "e+").append(std::to_string(std::abs(n - 1)));
}

// The string members of a JSON object (numbers and booleans as a script writes them).
std::map<std::string, std::string> formFieldsOf(const std::string& json) {
    std::map<std::string, std::string> fields;
    rapidjson::Document document;
    // Text that does not parse, or is not a JSON object, gives no fields.
    if (!foundation::parseJsonDocument(document, json) || !document.IsObject()) return fields;
    for (const auto& member : document.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& v = member.value;
        // A repeated name keeps its last value. Null, array and object members are skipped.
        if (v.IsString()) fields[name].assign(v.GetString(), v.GetStringLength());
        else if (v.IsBool()) fields[name] = v.GetBool() ? "true" : "false";
        else if (v.IsInt64()) fields[name] = std::to_string(v.GetInt64());
        else if (v.IsNumber()) fields[name] = scriptNumberText(v.GetDouble());
    }
    return fields;
}

}  // namespace

long FileSystem::downloadFile(const std::string& url, const std::string& filePath, const std::string& headerJson,
                              ScriptObject* callbacks, bool reportErrors) {
    // Returns -1 with no report when callbacks or the network are missing; the other refusals
    // report an error first.
    if (!callbacks) return -1;
    Url parsed(url);
    const char* urlPath = parsed.isValid() ? parsed.path() : nullptr;
    if (!urlPath) {
        reportError(callbacks, "no such file or directory");
        return -1;
    }
    std::string savePath, gamePath;
    if (!filePath.empty()) {
        FilePath p = FilePath::parse(filePath);
        // Only files of the user folder may be written; a package path or any other kind is
        // refused.
        if (p.kind != FilePath::User) {
            reportError(callbacks, "downloadFile:fail permission denied, open \"" + filePath + "\"");
            return -1;
        }
        savePath = p.diskPath;
        gamePath = filePath;
    } else {
        std::string pathText(urlPath);
        // With no file path a temporary file is made, keeping the extension of the URL's path.
        makeTempFilePath(&savePath, &gamePath, pathText.substr(findFileExtension(pathText)));
    }
    Network* network = currentNetwork();
    if (!network) return -1;
    auto* info = new RequestInfo();
    info->url = url;
    info->method = RequestInfo::Download;
    info->savePath = savePath;
    info->addHeadersFromJson(headerJson);
    // The request and the listener are handed to Network, whose return value is what the caller
    // receives.
    return network->request(info, new DownloadFileListener(callbacks, gamePath, reportErrors));
}

void FileSystem::downloadSubpack(const std::string& url, ScriptObject* callbacks, const std::string& expectationJson) {
    if (!callbacks) return;
    size_t slash = url.rfind('/');
    // The name is the URL's last segment: a URL ending in /p/a.zip gives a.zip, and one ending in
    // a slash gives an empty name.
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    // A file found under the bare name is reported as it is, with no size or digest check.
    if (FileUtils::shared().isFileExist(name)) {
        reportSuccess(callbacks, name);
        return;
    }
    FileExpectation expected = FileExpectation::fromJson(expectationJson);
    std::string diskPath = roots().subpacks + name;
    // A name that is empty or a dot segment would not name a file inside the folder.
    bool usable = !name.empty() && name != "." && name != "..";
    if (usable && FileUtils::shared().isFileExist(diskPath)) {
        // A package already on disk is reused without any request when it matches, or when nothing
        // is expected.
        if (expected.empty() || expected.matchesFile(diskPath)) {
            reportSuccess(callbacks, diskPath);
            return;
        }
        PlatformFiles::removeFile(diskPath);  // not the package the game names: fetched again
    }
    Network* network = currentNetwork();
    // An unusable name is refused only here, after the stale-file step that skipped it.
    if (!usable || !network) {
        reportError(callbacks, "no such file or directory");
        return;
    }
    // Code comes over an authenticated connection only (plain http serves loopback hosts),
    // on the first address and on every redirect.
    std::string target = network->resourceCache()->join(url);
    // The address joined through the resource cache is what gets checked, not the raw argument.
    if (!isHttpsOrLoopback(target)) {
        reportError(callbacks, kSubpackInsecure);
        return;
    }
    auto* info = new RequestInfo();
    info->url = url;
    info->method = RequestInfo::Download;
    info->savePath = diskPath;
    // Each redirect is held to the same rule; one that leaves https fails, and
    // SubpackListener::onError reports it with the insecure text.
    info->secureUrlsOnly = true;
    network->request(info, new SubpackListener(callbacks, std::move(expected)));
}

long FileSystem::uploadFile(const std::string& url, const std::string& filePath, const std::string& fieldName,
                            const std::string& headerJson, const std::string& formDataJson, ScriptObject* callbacks) {
    if (!callbacks) return -1;
    FilePath p = FilePath::parse(filePath);
    // Only files of the game's own folders and packages are sent.
    if (p.kind == FilePath::Invalid) {
        reportError(callbacks, "uploadFile:fail permission denied, open \"" + filePath + "\"");
        return -1;
    }
    Network* network = currentNetwork();
    if (!network) return -1;
    auto* info = new RequestInfo();
    info->url = url;
    info->method = RequestInfo::Upload;
    // A package file is first extracted to a disk file, and that file is sent; the result of the
    // extraction is not checked.
    if (p.kind == FilePath::Package) staticUnzipFile(p.gamePath, &info->savePath);
    else info->savePath = p.diskPath;
    info->uploadName = fieldName;
    info->addHeadersFromJson(headerJson);
    // The body holds the form JSON with its terminating NUL byte, and the fields also go
    // separately as a string map.
    info->body.copyFrom(formDataJson.c_str(), formDataJson.size() + 1);
    info->formData = std::make_unique<std::map<std::string, std::string>>(formFieldsOf(formDataJson));
    return network->request(info, new UploadFileListener(callbacks));
}

void FileSystem::loadFileWithSrc(const std::string& source, ScriptObject* callbacks, bool needsDiskFile) {
    if (!callbacks) return;
    FilePath p = FilePath::parse(source);
    // A package file is reported by its own path when no disk file is needed, or else by its
    // extracted disk path. If extraction fails, the checks below still run.
    if (p.kind == FilePath::Package && p.exists()) {
        if (!needsDiskFile) {
            reportSuccess(callbacks, source);
            return;
        }
        std::string diskPath;
        if (staticUnzipFile(p.gamePath, &diskPath)) {
            reportSuccess(callbacks, diskPath);
            return;
        }
    }
    // A file that exists outside the packages is reported by its disk path.
    if (p.exists()) {
        reportSuccess(callbacks, p.diskPath);
        return;
    }
    // Anything else is taken as a URL and downloaded to a temporary file with reportErrors set, so
    // a non-200 answer is an error. The request's return value is dropped.
    downloadFile(source, std::string(), std::string(), callbacks, true);
}

}  // namespace nimbo
