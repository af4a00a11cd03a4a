#include "platform/foundation/Value.h"

namespace foundation {

const Value& Value::nil() {
    static const Value v;
    return v;
}

const Value& Value::operator[](const std::string& key) const {
    if (!isDictionary()) return nil();
    const auto& d = asDictionary();
    auto it = d.find(key);
    return it == d.end() ? nil() : it->second;
}

const Value& Value::at(std::size_t index) const {
    if (!isArray() || index >= asArray().size()) return nil();
    return asArray()[index];
}

bool Value::contains(const std::string& key) const { return isDictionary() && asDictionary().count(key) != 0; }

std::size_t Value::count() const {
    switch (type()) {
        case Type::Array: return asArray().size();
        case Type::Dictionary: return asDictionary().size();
        case Type::String: return asString().size();
        default: return 0;
    }
}

void Value::set(const std::string& key, Value value) {
    if (!isDictionary()) data_ = Dictionary{};
    asDictionary()[key] = std::move(value);
}

void Value::remove(const std::string& key) {
    if (isDictionary()) asDictionary().erase(key);
}

void Value::append(Value value) {
    if (!isArray()) data_ = Array{};
    asArray().push_back(std::move(value));
}

}  // namespace foundation
