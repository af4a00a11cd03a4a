#pragma once
// Shader texts judged in a helper process before the process's own GL compiles them. A GL's
// compiler trusts its input: on some texts it divides by zero, recurses or expands without
// end, and so ends or holds the process that called it. Every text new to the run is
// compiled, and every new pair of texts linked, first in the helper (ShaderCompileHelper.h),
// under a limit of processor time, of time on the clock and of memory; a helper that dies or
// runs over on a text refuses it, and the next text gets a fresh helper. One helper serves
// every compile while it lives, and a text already judged is answered from memory (by its
// SHA-256 digest), so a program costs the helper once a run.
//
// A helper that cannot start (or has no GL context like the process's) refuses every text:
// nothing reaches the process's own GL unjudged.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gl {

class ShaderCompileWatch {
public:
    struct Limits {
        // The helper's processor time for one compile or link, of all its threads: well
        // beyond what the largest shaders WebGL's checks accept take here (up to about 4 s to
        // link on a busy machine), so that a slower machine refuses none of them.
        double processorSeconds = 10.0;
        // Time on the clock for one compile or link, and for a helper's start (a busy
        // machine stretches it; processor time, which it does not, is the tighter bound).
        double seconds = 60.0;
        // The helper's resident memory, its GL context's included.
        std::int64_t residentBytes = std::int64_t{1} << 30;
    };

    // What became of a text or a program in the helper: refused when the GL's compiler or
    // linker died or ran over on it, or when no helper could judge it; `log` says why (a
    // line without its end).
    struct Verdict {
        bool refused = false;
        std::string log;
    };

    // The process's watch, which every WebGL context shares.
    static ShaderCompileWatch& shared();
    ShaderCompileWatch();
    ~ShaderCompileWatch();
    ShaderCompileWatch(const ShaderCompileWatch&) = delete;
    ShaderCompileWatch& operator=(const ShaderCompileWatch&) = delete;

    // Starts a helper now, without waiting for it, when none runs (a page that made a WebGL
    // context compiles soon: its GL context is then made while the page goes on).
    void prepare();
    // The verdict on a shader of the stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) of the
    // text, which the GL is about to compile.
    Verdict compile(unsigned stage, std::string_view text);
    // The verdict on a program of the two texts, which the GL is about to link.
    Verdict link(std::string_view vertexText, std::string_view fragmentText);

    void setLimits(const Limits& limits);
    Limits limits() const;
    // Whether texts go to a helper at all; off, every text passes unjudged (a benchmark
    // compares the two).
    void setWatching(bool watching);
    // The program a helper runs and its first argument: by default the running binary (its
    // own entry point turns it into a helper before main). Another program stands in for a
    // missing or broken helper.
    void setHelperProgram(std::string path);

    // The running helper's process id, 0 when none runs (another thread may ask while a
    // compile waits).
    int helperProcess() const;
    // Helpers started, and texts and programs sent to one, since the watch was made.
    int helpersStarted() const;
    int jobsSent() const;

private:
    struct Impl;
    Verdict judge(char kind, std::uint32_t word, std::string_view first, std::string_view second);

    mutable std::mutex mutex_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gl
