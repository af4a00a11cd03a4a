#pragma once
// A recording GL for tests: while a RecordingGL is alive it is the GL dispatch table in use
// (GLApi.h), and every GL call the runtime makes is kept, in order, with its arguments.
//
// Two modes:
//   - RecordingGL::Fake (default): nothing reaches a real GL; no context is needed. Names
//     come from counters (buffers, textures, framebuffers and renderbuffers from 1 each;
//     programs and shaders from one counter from 1), glCheckFramebufferStatus answers
//     GL_FRAMEBUFFER_COMPLETE, glGetError GL_NO_ERROR, and the get-functions answer from
//     a table of integers (setInteger) with the usual limits preset: 16 combined texture
//     units, 16 vertex attributes, texture size 4096, alignments 4, compile and link status
//     1, info-log length 0. Out-parameters of other queries are left as the caller set them.
//   - RecordingGL::Forward: each call is recorded and then passed to the real GL (a current
//     context is needed); answers are the real GL's.
//
// Every recorded argument is a double: integers and enums as their value, floats exactly,
// pointers as their address. Data behind pointers is kept for glShaderSource (the texts
// joined), glBufferData and glBufferSubData (the bytes) and glUniform*fv / glUniform*iv /
// glUniformMatrix*fv (the values as text).
//
//   nimbo::RecordingGL gl;                       // installed now, removed at scope end
//   gl.setReturn("glCreateShader", 0);           // every glCreateShader answers 0
//   ... code under test ...
//   EXPECT_EQ(gl.count("glFinish"), 1);
//   EXPECT_EQ(gl.texts(), (std::vector<std::string>{"glBindBuffer(34962, 1)", ...}));
//
// Only one RecordingGL may be alive at a time. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

struct GLCall {
    const char* name = "";
    std::vector<double> args;
    std::string data;  // see above: shader texts, buffer bytes, uniform values

    // "glBlendFunc(1, 771)": integers as integers, other numbers with %g.
    std::string text() const;
    double arg(std::size_t index) const { return index < args.size() ? args[index] : 0; }
};

class RecordingGL {
public:
    enum Mode { Fake, Forward };
    explicit RecordingGL(Mode mode = Fake);
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // The recording alive now, or none.
    static RecordingGL* active();

    const std::vector<GLCall>& calls() const { return calls_; }
    // The calls as texts, optionally only those of the given names.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(const std::vector<std::string>& names) const;
    std::vector<std::string> names() const;
    int count(const std::string& name) const;
    // The last call of the name, or null.
    const GLCall* last(const std::string& name) const;
    void clear() { calls_.clear(); }
    // Stops or resumes keeping calls (answers go on either way).
    void setPaused(bool paused) { paused_ = paused; }

    // Fake mode answers.
    // The values written by glGetIntegerv / glGetFloatv / glGetBooleanv and by the
    // object queries (glGetShaderiv, glGetProgramiv, glGetRenderbufferParameteriv, ...).
    void setInteger(GLenum pname, int value) { integers_[pname] = {value}; }
    void setIntegers(GLenum pname, std::vector<int> values) { integers_[pname] = std::move(values); }
    int integer(GLenum pname) const;
    // A fixed answer for every later call of a value-returning function (glCreateShader,
    // glGetError, glCheckFramebufferStatus, glGetUniformLocation, ...); for glGen* it is
    // the name written for each generated object.
    void setReturn(const std::string& name, double value) { returns_[name] = value; }
    // The answer computed from the call; wins over setReturn.
    void respond(const std::string& name, std::function<double(const GLCall&)> responder) {
        responders_[name] = std::move(responder);
    }
    // glGetString answers (none: an empty string).
    void setString(GLenum name, std::string value) { strings_[name] = std::move(value); }
    // The text of glGetShaderInfoLog and glGetProgramInfoLog.
    void setInfoLog(std::string log) { infoLog_ = std::move(log); }

    // Used by the recording table.
    GLCall& record(const char* name, std::vector<double> args);
    bool forwarding() const { return mode_ == Forward; }
    double answer(const GLCall& call, double fallback) const;
    const std::string* string(GLenum name) const;
    const std::string& infoLog() const { return infoLog_; }
    GLuint nextName(int kind) { return ++counters_[kind]; }

private:
    Mode mode_;
    const GLApi* previous_ = nullptr;
    bool paused_ = false;
    GLCall scratch_;
    std::vector<GLCall> calls_;
    std::map<GLenum, std::vector<int>> integers_;
    std::map<std::string, double> returns_;
    std::map<std::string, std::function<double(const GLCall&)>> responders_;
    std::map<GLenum, std::string> strings_;
    std::string infoLog_;
    std::map<int, GLuint> counters_;
};

}  // namespace nimbo
