#pragma once
// The dynamic value that stands in for the phone platform's property-list objects:
// nil, null, booleans, integers, doubles, strings, arrays and dictionaries. Numbers
// stay numbers and strings stay strings exactly as they were received.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Value {
public:
    enum class Type { Nil, Null, Bool, Integer, Double, String, Array, Dictionary };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    static Value null() { return Value(NullTag{}); }
    Value(NullTag n) : data_(n) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<std::int64_t>(i)) {}
    Value(long i) : data_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : data_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : data_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : data_(static_cast<std::int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Dictionary d) : data_(std::move(d)) {}
    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {}) {
        return Value(Dictionary(items));
    }

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNull() const { return type() == Type::Null; }
    // Nil or null: "nothing" in either of its spellings.
    bool isNothing() const { return isNil() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isBool() || isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Exact accessors: valid only for the matching type (checked in debug builds);
    // the readings below convert.
    bool asBool() const { return std::get<bool>(data_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(data_); }
    double asDouble() const { return std::get<double>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const Array& asArray() const { return std::get<Array>(data_); }
    Array& asArray() { return std::get<Array>(data_); }
    const Dictionary& asDictionary() const { return std::get<Dictionary>(data_); }
    Dictionary& asDictionary() { return std::get<Dictionary>(data_); }

    // Null-safe reads: a missing key, a wrong type or an index out of range give nil.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const Value& at(std::size_t index) const;
    bool contains(const std::string& key) const;
    // Element count of an array or dictionary, string length in bytes, else 0.
    std::size_t count() const;

    // Writes: set() makes a nil value a dictionary, append() makes it an array.
    void set(const std::string& key, Value value);
    void remove(const std::string& key);
    void append(Value value);

    // Dotted key path ("data.list"): each component descends into a dictionary; nil when
    // any step is missing or not a dictionary.
    const Value& valueForKeyPath(std::string_view path) const;

    bool operator==(const Value& other) const = default;

    static const Value& nil();

    // JSON. Reading accepts any value at the top (fragments such as a bare number or
    // string), rejects invalid UTF-8 and nesting deeper than 512; a failure gives nil
    // and, when asked, the reason. Integers that fit 64 bits stay integers, every
    // other number is a double. Writing turns nil into null and non-finite doubles
    // into null; pretty output indents by two spaces.
    static Value fromJSON(std::string_view text, std::string* error = nullptr);
    std::string toJSON(bool pretty = false) const;

    // The readings the code relies on, as the phone platform's objects answer them.
    // description() is the "%@" text: nil "(null)", null "<null>", bools "1"/"0",
    // numbers in their shortest decimal form, strings as they are, containers in the
    // platform's multi-line form.
    std::string description() const;
    // A string as it is, a number as its description, anything else "".
    std::string stringValue() const;
    // Numbers convert (doubles truncate, clamped to the range); strings are read from
    // their leading digits after white space ("12abc" is 12, "abc" is 0, overflow
    // clamps); everything else is 0.
    int intValue() const;
    long integerValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // Numbers: non-zero. Strings: after white space, an optional sign and leading
    // zeros, true when the next character is Y, y, T, t or a digit 1-9.
    bool boolValue() const;

private:
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, Array, Dictionary> data_;
};

}  // namespace foundation
