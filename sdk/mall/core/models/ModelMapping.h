#pragma once
// The mall's JSON-to-model mapping. Each model is a plain struct with a static field
// table, `fields()`, that lists for every field the JSON key that fills it and how:
//
//   const ModelFields<RPList>& RPList::fields() {
//       static const auto table = ModelFields<RPList>()
//           .integer("is_open", &RPList::is_open)
//           .text("id", &RPList::ID)                       // the key "id" fills `ID`
//           .objects("items", &RPList::items);             // each object becomes an RPItems
//       return table;
//   }
//
// Reading rules:
// - text fields take a JSON string, or a JSON number as its decimal text; a missing or
//   null key (or a container) leaves them unset, which is not the same as "";
// - id fields (the ids the client sends back to the server) take only a string with
//   something in it or a number (not a boolean); anything else leaves them unset;
// - integer and double fields take a JSON number or a string's leading number ("1" is 1,
//   "12abc" 12); anything else leaves them 0;
// - an object field takes one JSON object; an array of models takes each object element,
//   in order, and skips the others; an array of values keeps the JSON values as they are.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/ReplyIds.h"
#include "platform/foundation/Value.h"

namespace mall {

// A text property: unset when the reply has no text for it.
using Text = std::optional<std::string>;

template <class Model>
std::shared_ptr<Model> modelWithJSON(const foundation::Value& json);

template <class Model>
class ModelFields {
public:
    using Value = foundation::Value;

    ModelFields& text(const char* key, Text Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (v.isString()) m.*field = v.asString();
            else if (v.isNumber()) m.*field = v.description();
        });
    }
    ModelFields& id(const char* key, Text Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (auto id = foundation::replyId(v)) m.*field = std::move(*id);
        });
    }
    ModelFields& integer(const char* key, long Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (v.isNumber() || v.isString()) m.*field = v.integerValue();
        });
    }
    ModelFields& real(const char* key, double Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (v.isNumber() || v.isString()) m.*field = v.doubleValue();
        });
    }
    ModelFields& values(const char* key, Value::Array Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (v.isArray()) m.*field = v.asArray();
        });
    }
    template <class Sub>
    ModelFields& object(const char* key, std::shared_ptr<Sub> Model::*field) {
        return add(key, [field](Model& m, const Value& v) { m.*field = modelWithJSON<Sub>(v); });
    }
    template <class Sub>
    ModelFields& objects(const char* key, std::vector<std::shared_ptr<Sub>> Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (!v.isArray()) return;
            auto& list = m.*field;
            list.clear();
            list.reserve(v.count());
            for (const Value& element : v.asArray())
                if (auto sub = modelWithJSON<Sub>(element)) list.push_back(std::move(sub));
        });
    }
    // The fields of a base struct, read first.
    template <class Base>
    ModelFields& include(const ModelFields<Base>& base) {
        for (const auto& entry : base.readers()) {
            const auto& read = entry.second;  // named: clang captures no structured binding
            add(entry.first.c_str(), [read](Model& m, const Value& v) { read(static_cast<Base&>(m), v); });
        }
        return *this;
    }

    void fill(Model& model, const Value& json) const {
        for (const auto& [key, read] : readers_) {
            const Value& v = json[key];
            if (!v.isNothing()) read(model, v);
        }
    }

    using Reader = std::function<void(Model&, const Value&)>;
    const std::vector<std::pair<std::string, Reader>>& readers() const { return readers_; }

private:
    ModelFields& add(const char* key, Reader read) {
        readers_.emplace_back(key, std::move(read));
        return *this;
    }
    std::vector<std::pair<std::string, Reader>> readers_;
};

// A model filled from a JSON object; null when the value is no object.
template <class Model>
std::shared_ptr<Model> modelWithJSON(const foundation::Value& json) {
    if (!json.isDictionary()) return nullptr;
    auto model = std::make_shared<Model>();
    Model::fields().fill(*model, json);
    return model;
}

}  // namespace mall
