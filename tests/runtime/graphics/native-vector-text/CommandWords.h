#pragma once
// Builds the argument words of a display-list command for a node kind's applyCommand.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/native/CommandArgs.h"

namespace nrvector {

class Words {
public:
    Words& i(std::int32_t v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        words_.push_back(u);
        return *this;
    }
    Words& f(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        words_.push_back(u);
        return *this;
    }
    // A NUL-terminated text padded to whole words.
    Words& s(const std::string& text) {
        size_t count = text.size() / 4 + 1;
        size_t at = words_.size();
        words_.resize(at + count, 0);
        std::memcpy(words_.data() + at, text.data(), text.size());
        return *this;
    }
    nimbo::CommandArgs args() const {
        return nimbo::CommandArgs(reinterpret_cast<const unsigned char*>(words_.data()), words_.size());
    }

private:
    std::vector<std::uint32_t> words_;
};

}  // namespace nrvector
