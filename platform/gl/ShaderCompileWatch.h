#pragma once
// Shader texts and programs judged in a helper process before the process's own GL meets them.
// A GL's compiler trusts its input: on some texts it divides by zero, recurses or expands
// without end, and so ends or holds the process that called it; and this GL makes a program's
// machine code only at its first draw, which a large program can hold for minutes. Every text
// new to the run is compiled in the helper (ShaderCompileHelper.h), and every new pair of texts
// linked there and drawn once on one pixel as a game first draws it (a texture on every
// sampler), under a limit of processor time and of memory, with the clock only as a far bound;
// a helper that dies or runs over refuses the text or program, and the next one gets a fresh
// helper. One helper serves every compile while it lives, and a verdict the GL itself earned is
// answered from memory (by the text's SHA-256 digest), so a program costs the helper once a
// run.
//
// A helper that could not start (or has no GL context like the process's) refuses the text
// that waited for it, and a later text starts another: nothing reaches the process's own GL
// unjudged, and a busy machine that starved one helper does not turn the GL off. Helpers
// that keep ending are started no faster than the limits let them, so that neither a page
// whose texts end them nor a helper that cannot start holds the process.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gl {

class ShaderCompileWatch {
public:
    struct Limits {
        // The helper's processor time for one compile, link or first draw, of all its
        // threads: well beyond what the largest shaders WebGL's checks accept take here, so
        // that a slower machine refuses none of them. A busy machine leaves it as it is.
        double processorSeconds = 10.0;
        // The helper's processor time for its start (its program's loading and its GL
        // context's making), which judges no text: its own bound, so that a start made
        // dearer by the sanitizers' runtime or a busy machine's caches never counts against
        // a text's limit.
        double startProcessorSeconds = 10.0;
        // Time on the clock in which the helper gains no processor time at all, while it
        // starts or works on one text: a far bound for a helper that is stopped or blocked
        // for good. A helper that works gets whatever time a busy machine takes to give it
        // its processor time. A verdict on the clock is not kept.
        double seconds = 300.0;
        // The helper's resident memory, its GL context's included.
        std::int64_t residentBytes = std::int64_t{1} << 30;
        // Helpers started in a row, and then one more each `helperStartSeconds`.
        int helperStarts = 8;
        double helperStartSeconds = 30.0;
    };

    // What helpers did since the watch was made.
    struct Counts {
        int helpersStarted = 0;
        int jobs = 0;       // texts and programs sent to a helper
        int compiles = 0;   // shaders the helpers compiled, for compiles and for links
        int links = 0;      // programs they linked
        int draws = 0;      // programs they drew
    };

    // What became of a text or a program in the helper: refused when the GL's compiler,
    // linker or first draw died or ran over on it, or when no helper could judge it; `log`
    // says why (a line without its end).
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

    // Starts a helper now, without waiting for it, when none runs: a page's first WebGL
    // context calls it, so that its first shader finds the helper's GL context made (and a
    // page that never makes one keeps no helper).
    void prepare();
    // The verdict on a shader of the stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) of the
    // text, which the GL is about to compile.
    Verdict compile(unsigned stage, std::string_view text);
    // The verdict on a program of the two texts, which the GL is about to link: linked and
    // first drawn in a helper. A program the helper could not draw in time is refused.
    Verdict link(std::string_view vertexText, std::string_view fragmentText);

    void setLimits(const Limits& limits);
    Limits limits() const;
    // Whether texts go to a helper at all; off, every text passes unjudged (a benchmark
    // compares the two).
    void setWatching(bool watching);
    // The program a helper runs: by default nimbo-shader-compile-helper beside the running
    // program, else the one of the build. Another program stands in for a missing or broken
    // helper.
    void setHelperProgram(std::string path);
    std::string helperProgram() const;

    // The running helper's process id, 0 when none runs (another thread may ask while a
    // compile waits).
    int helperProcess() const;
    // What helpers did (another thread may ask while a compile waits).
    Counts counts() const;

private:
    struct Impl;

    mutable std::mutex mutex_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gl
