#pragma once
// Pieces of the publisher's flat records of texts (role and order), filled from the
// game's JSON: each field takes the value of the key of its own name.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Value.h"

// A text field of a record: `name()` and `setName(v)`.
#define PUBLISHER_TEXT_FIELD(name, setter)                 \
public:                                                    \
    const std::string& name() const { return name##_; }    \
    void setter(std::string v) { name##_ = std::move(v); } \
                                                           \
private:                                                   \
    std::string name##_;

namespace publisher {

// A field's value from a JSON object: a string is copied, a number becomes its decimal
// text; a JSON null, a missing key, a boolean or a container leave the field empty (true is
// no amount of 1, nor an id or a name).
inline void readRecordText(const foundation::Value& object, const char* key, std::string& field) {
    const foundation::Value& v = object[key];
    if (v.isString()) field = v.asString();
    else if (v.isInteger() || v.isDouble()) field = v.description();
}

// The base of a record: made from JSON text or a dictionary, nothing when the JSON is
// not an object. The record fills its fields in `readFields(object)`.
template <class Record>
class TextRecord {
public:
    static std::shared_ptr<Record> modelWithJSON(std::string_view json) {
        return modelWithDictionary(foundation::Value::fromJSON(json));
    }
    static std::shared_ptr<Record> modelWithDictionary(const foundation::Value& object) {
        if (!object.isDictionary()) return nullptr;
        auto model = std::make_shared<Record>();
        model->readFields(object);
        return model;
    }
};

}  // namespace publisher

// Declares a record's fields from its X-list and reads each from the key of its name.
#define PUBLISHER_RECORD_FIELDS(LIST)                  \
    LIST(PUBLISHER_TEXT_FIELD)                         \
public:                                                \
    void readFields(const foundation::Value& object) { \
        LIST(PUBLISHER_READ_FIELD)                     \
    }

#define PUBLISHER_READ_FIELD(name, setter) ::publisher::readRecordText(object, #name, name##_);
