#include "platform/foundation/Trim.h"

namespace foundation {

std::string trimmed(std::string_view text, std::string_view strip) {
    const std::size_t begin = text.find_first_not_of(strip);
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(strip);
    return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace foundation
