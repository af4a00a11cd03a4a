#pragma once
// The entry page's tree is kept at most kMaxTreeDepth elements deep (the html element at
// depth 1), as browsers build it: an element that would open deeper is put at that depth,
// after the elements before it there, and holds nothing; what it would have held follows it at
// the same depth. The HTML parser's work grows with the depth of its open elements (each start
// tag looks down their stack), so without the cap a page nested hundreds of thousands deep
// would take hours to parse.
#include <cstddef>
#include <string>

namespace nimbo {

constexpr std::size_t kMaxTreeDepth = 513;

// Sets `capped` to the page's text with every element past the depth closed where it opens
// and its own end tag left out, and answers true; answers false (and leaves `capped` alone)
// when no element lies that deep. The depth is followed through a light reading of the
// markup: comments, raw text (script, style, textarea, ...), quoted attribute values, void
// elements and the end tags that HTML lets a page leave out (of li, p, td, option, ...) do
// not deepen it.
bool capTreeDepth(const std::string& html, std::string& capped, std::size_t maxDepth = kMaxTreeDepth);

}  // namespace nimbo
