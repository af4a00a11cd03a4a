#pragma once
// The display-list command buffer: once per frame the display-list script sends every
// change to the native scene as one buffer of 32-bit words through nrUpdate.
//
// Layout: word 0 the number of commands (not read), word 1 the end index (words in use,
// header included), then the commands back to back, each its id word and its argument
// words. Integers are int32, floats IEEE-754 single bits, booleans 1 or 0, strings UTF-8
// with a NUL, padded to whole words.
//
// The buffer comes from downloaded scripts, so it is checked: an end index outside the
// buffer refuses the whole buffer; a command whose words (counts and strings included)
// run past the end index stops it there, as an unknown command id does; the commands
// before stay applied.
#include <cstddef>
#include <cstdint>

namespace nimbo {

class DisplayList;

// Runs the buffer's commands against the display list. Returns the number of commands
// run (whatever their node), for tests and benchmarks.
size_t runCommands(DisplayList& list, const void* data, size_t byteLength);

}  // namespace nimbo
