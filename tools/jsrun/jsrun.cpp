// jsrun: runs script files on the engine and prints what they log.
//
//   jsrun [--mode N] [--option key=value]... [--console] file.js...
//
// Console output and engine log lines go to the standard output as "LEVEL: text"; the files
// run in order in one context. The exit status is 1 when a script raised an uncaught error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptEngine.h"

namespace {

struct RunnerHost : nimbo::ScriptEngineHost {
    int errors = 0;
    void reportJSError(const std::string&) override { ++errors; }
    void addJSConsoleLog(const std::string& json) override { std::printf("console: %s\n", json.c_str()); }
};

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: jsrun [--mode N] [--option key=value]... [--console] file.js...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    RunnerHost host;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--mode") && i + 1 < argc) {
            host.mode = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--option") && i + 1 < argc) {
            std::string pair = argv[++i];
            size_t eq = pair.find('=');
            if (eq == std::string::npos) return usage();
            host.options[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (!std::strcmp(argv[i], "--console")) {
            host.options["jsConsole"] = "true";
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return usage();

    nimbo::Log::setSystemLogSink([](int, std::string_view name, std::string_view text) {
        if (name == "NimboNative") return;  // thread attach lines
        std::printf("%.*s: %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(text.size()),
                    text.data());
        std::fflush(stdout);
    });

    nimbo::ScriptEngine engine(&host);
    engine.init();
    int status = 0;
    for (const std::string& path : files) {
        std::string source;
        if (!readFile(path, source)) {
            std::fprintf(stderr, "jsrun: cannot read %s\n", path.c_str());
            status = 2;
            break;
        }
        engine.runScript(source, path, 1);
    }
    engine.destroy();
    if (status == 0 && host.errors > 0) status = 1;
    return status;
}
