// nimbo-shader-compile-helper: compiles, links and first draws the shaders a WebGL page sends
// before the process that runs the page meets them (platform/gl/ShaderCompileHelper.h). A
// process's shader compile watch starts it with its end of a socket as fd 3; it is no command
// to run by hand.
#include "platform/gl/ShaderCompileHelper.h"

int main(int argc, char** argv) { return gl::compilehelper::run(argc, argv); }
