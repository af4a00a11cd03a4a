#pragma once
// The shader compile helper: a small program of its own (nimbo-shader-compile-helper, whose
// main is tools/shader-compile-helper; it ships beside nimbo-app and nimbo-run) that compiles,
// links and first draws the shaders it is sent on the GL its parent draws with and answers over
// a socket. A GL's compiler may end or hold a process on a text it was never meant to see, and
// this GL makes a program's machine code only at its first draw, for the textures and attribute
// arrays the draw reads; the helper meets each new text and program first (ShaderCompileWatch),
// drawing it as a game does, so that only the helper pays for it. It links only the GL and the
// window system's client library, so that it starts in a few hundredths of a second of
// processor time.
//
// Its messages are frames: a 32-bit length (little-endian) and that many bytes, of which
// the first names the message.
//   compile  'c', the stage (32 bits: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER), the text's
//            digest (kDigestSize bytes), the text. The helper keeps the shader it compiled
//            (the latest few) for the links that follow.
//   link     'l', the vertex and the fragment text's digests, the vertex text's length (32
//            bits), the vertex text, the fragment text. The helper links the shaders it kept
//            under those digests (compiling a text it no longer keeps) and answers; once
//            the program linked, it draws it once on one pixel, with a texture bound on
//            every sampler and an array of floats on every attribute, and answers again
//            once its GL has written the code it made for the draw to the GL's shader
//            cache, where the parent's matching first draw finds it.
//   hello    'h', 1 when the helper has its GL context (else 0), its display and renderer or
//            why not
//   result   'r', the GL's compile, link or draw status (1 or 0), the shaders the helper
//            compiled for the request (one byte), the helper's peak resident bytes so far
//            (64 bits), the GL's info log
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gl::compilehelper {

// The helper program's file name. Its arguments name its parent's process id and EGL display
// ("--parent=123", "--platform=x11", "--x11-display=:1").
constexpr const char* kProgramName = "nimbo-shader-compile-helper";
// The helper's end of the socket.
constexpr int kSocketFd = 3;
// No frame is longer (the checked text of a shader stays far below it).
constexpr std::uint32_t kMaxFrame = 64u << 20;
// The bytes of a text's digest in a request.
constexpr std::size_t kDigestSize = 32;
// The bytes of a result before its log.
constexpr std::size_t kResultHead = 11;

enum Message : std::uint8_t { kCompile = 'c', kLink = 'l', kHello = 'h', kResult = 'r' };

// A frame of the message with its body.
std::string frame(Message message, std::string_view body);
void appendWord(std::string& out, std::uint32_t value);
void appendWord64(std::string& out, std::uint64_t value);
std::uint32_t readWord(std::string_view bytes, std::size_t at);
std::uint64_t readWord64(std::string_view bytes, std::size_t at);

// Serves the parent on kSocketFd until it goes away; the process's exit status (the helper
// program's main).
int run(int argc, char** argv);

}  // namespace gl::compilehelper
