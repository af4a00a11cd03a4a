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
//   null key, a boolean (true is no price of 1, nor a name) or a container leaves them
//   unset, which is not the same as "";
// - id fields (the ids the client sends back to the server) take only a string with
//   something in it or a number (not a boolean); anything else leaves them unset;
// - integer and double fields take a JSON number or a string's leading number ("1" is 1,
//   "12abc" 12); anything else leaves them 0;
// - an object field takes one JSON object; an array of models takes each object element,
//   in order, and skips the others; an array of values keeps the JSON values as they are.
//
// A model is filled from a parsed Value (modelWithJSON) or read straight from the JSON
// text (replyWithDataModel): the reading follows the same table with the same rules, but
// builds no value tree of the text first. An object or a list of models is read into its
// models as the text goes, each element as it ends; what no field takes is skipped, and
// only the other fields' containers are built as values, then handed to their readers.
// A reply of 100,000 entries then costs its models, not a tree of its values besides.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/ReplyIds.h"
#include "platform/foundation/Value.h"

namespace mall {

// A text property: unset when the reply has no text for it.
using Text = std::optional<std::string>;

template <class Model>
std::shared_ptr<Model> modelWithJSON(const foundation::Value& json);

// ---- reading straight from the text

// The reading of one JSON container: its frame takes the container's keys and scalars and
// opens the frames of the containers inside it.
class ModelStreamFrame {
public:
    virtual ~ModelStreamFrame() = default;
    // The key of an object's next member.
    virtual void key(std::string key) { (void)key; }
    // A null, boolean, number or string at the frame's place.
    virtual void scalar(foundation::Value value) = 0;
    // A container at the frame's place: the frame that reads it.
    virtual std::unique_ptr<ModelStreamFrame> open(bool array) = 0;
    // The container ended.
    virtual void close() {}
};

// A container read into a value, handed to `done` when it ends.
std::unique_ptr<ModelStreamFrame> valueFrame(bool array, std::function<void(foundation::Value&&)> done);
// A container nothing takes: read past.
std::unique_ptr<ModelStreamFrame> skipFrame();
// Reads the JSON text with frames: `top` opens the frame of its outermost container (again,
// from the start, when the text is read a second time after a repair); a text that is a
// bare scalar goes to `topScalar`. False when the text is no JSON.
bool readWithFrames(std::string_view text,
                    const std::function<std::unique_ptr<ModelStreamFrame>(bool array)>& top,
                    const std::function<void(foundation::Value)>& topScalar);

template <class Model>
class ModelFrame;

template <class Model>
class ModelFields {
public:
    using Value = foundation::Value;
    using Reader = std::function<void(Model&, const Value&)>;
    // Opens the reading of a container the text gives the field straight into the model
    // (an object field's object, a list's array); null: the field takes it as a value.
    using Opener = std::function<std::unique_ptr<ModelStreamFrame>(Model&, bool array)>;
    struct Entry {
        std::string key;
        Reader read;
        Opener open;
    };

    ModelFields& text(const char* key, Text Model::*field) {
        return add(key, [field](Model& m, const Value& v) {
            if (v.isString())
                m.*field = v.asString();
            else if (v.isInteger() || v.isDouble())
                m.*field = v.description();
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
        return add(
            key, [field](Model& m, const Value& v) { m.*field = modelWithJSON<Sub>(v); },
            [field](Model& m, bool array) -> std::unique_ptr<ModelStreamFrame> {
                if (array) return nullptr;
                auto sub = std::make_shared<Sub>();
                Sub& filled = *sub;
                return std::make_unique<ModelFrame<Sub>>(filled, [&m, field, sub] { m.*field = sub; });
            });
    }
    template <class Sub>
    ModelFields& objects(const char* key, std::vector<std::shared_ptr<Sub>> Model::*field) {
        return add(
            key,
            [field](Model& m, const Value& v) {
                if (!v.isArray()) return;
                auto& list = m.*field;
                list.clear();
                list.reserve(v.count());
                for (const Value& element : v.asArray())
                    if (auto sub = modelWithJSON<Sub>(element)) list.push_back(std::move(sub));
            },
            [field](Model& m, bool array) -> std::unique_ptr<ModelStreamFrame> {
                if (!array) return nullptr;
                (m.*field).clear();
                return std::make_unique<ListFrame<Sub>>(m.*field);
            });
    }
    // The fields of a base struct, read first.
    template <class Base>
    ModelFields& include(const ModelFields<Base>& base) {
        for (const auto& entry : base.entries()) {
            Opener open;
            if (entry.open)
                open = [open = entry.open](Model& m, bool array) {
                    return open(static_cast<Base&>(m), array);
                };
            add(
                entry.key.c_str(),
                [read = entry.read](Model& m, const Value& v) { read(static_cast<Base&>(m), v); },
                std::move(open));
        }
        return *this;
    }

    void fill(Model& model, const Value& json) const {
        for (const Entry& entry : entries_) {
            const Value& v = json[entry.key];
            if (!v.isNothing()) entry.read(model, v);
        }
    }

    const std::vector<Entry>& entries() const { return entries_; }

private:
    // The elements of a list of models: each object element becomes a model of its own,
    // added when it ends; other elements are skipped.
    template <class Sub>
    class ListFrame : public ModelStreamFrame {
    public:
        explicit ListFrame(std::vector<std::shared_ptr<Sub>>& list) : list_(list) {}
        void scalar(Value) override {}
        std::unique_ptr<ModelStreamFrame> open(bool array) override {
            if (array) return skipFrame();
            auto sub = std::make_shared<Sub>();
            Sub& filled = *sub;
            return std::make_unique<ModelFrame<Sub>>(filled, [this, sub] { list_.push_back(sub); });
        }

    private:
        std::vector<std::shared_ptr<Sub>>& list_;
    };

    ModelFields& add(const char* key, Reader read, Opener open = nullptr) {
        entries_.push_back({key, std::move(read), std::move(open)});
        return *this;
    }
    std::vector<Entry> entries_;
};

// An object read into a model by its field table; `done` runs when it ends.
template <class Model>
class ModelFrame : public ModelStreamFrame {
public:
    using Value = foundation::Value;
    explicit ModelFrame(Model& model, std::function<void()> done = nullptr)
        : model_(model), done_(std::move(done)) {}

    void key(std::string key) override { key_ = std::move(key); }
    void scalar(Value value) override {
        for (const auto& entry : Model::fields().entries())
            if (entry.key == key_) entry.read(model_, value);
    }
    std::unique_ptr<ModelStreamFrame> open(bool array) override {
        const typename ModelFields<Model>::Entry* only = nullptr;
        int takers = 0;
        for (const auto& entry : Model::fields().entries())
            if (entry.key == key_) {
                only = &entry;
                ++takers;
            }
        if (takers == 0) return skipFrame();
        if (takers == 1 && only->open)
            if (auto frame = only->open(model_, array)) return frame;
        // Taken as a value: every field of the key reads it.
        return valueFrame(array, [this, key = key_](Value&& value) {
            for (const auto& entry : Model::fields().entries())
                if (entry.key == key) entry.read(model_, value);
        });
    }
    void close() override {
        if (done_) done_();
    }

private:
    Model& model_;
    std::function<void()> done_;
    std::string key_;
};

// A model filled from a JSON object; null when the value is no object.
template <class Model>
std::shared_ptr<Model> modelWithJSON(const foundation::Value& json) {
    if (!json.isDictionary()) return nullptr;
    auto model = std::make_shared<Model>();
    Model::fields().fill(*model, json);
    return model;
}

// A reply read from its JSON text: its "data" object straight into a model (null when the
// reply has no "data" object), its other members as values. `reply` is what a parse of the
// whole text gives without "data" (nil for a text that is no JSON).
template <class Model>
struct ReplyWithModel {
    foundation::Value reply;
    std::shared_ptr<Model> data;
};

template <class Model>
ReplyWithModel<Model> replyWithDataModel(std::string_view text) {
    using foundation::Value;
    // The members of the reply's object: "data" as a model, the rest as values.
    class ReplyFrame : public ModelStreamFrame {
    public:
        explicit ReplyFrame(ReplyWithModel<Model>& out) : out_(out) { out_.reply = Value::dictionary(); }
        void key(std::string key) override { key_ = std::move(key); }
        void scalar(Value value) override { keep(std::move(value)); }
        std::unique_ptr<ModelStreamFrame> open(bool array) override {
            if (key_ == "data" && !array) {
                out_.reply.remove("data");
                out_.data = std::make_shared<Model>();
                return std::make_unique<ModelFrame<Model>>(*out_.data);
            }
            return valueFrame(array, [this, key = key_](Value&& value) {
                key_ = key;
                keep(std::move(value));
            });
        }

    private:
        void keep(Value value) {
            if (key_ == "data") out_.data = nullptr;
            out_.reply.set(key_, std::move(value));
        }
        ReplyWithModel<Model>& out_;
        std::string key_;
    };
    ReplyWithModel<Model> out;
    const bool read = readWithFrames(
        text,
        [&out](bool array) -> std::unique_ptr<ModelStreamFrame> {
            out = {};
            if (!array) return std::make_unique<ReplyFrame>(out);
            return valueFrame(true, [&out](Value&& value) { out.reply = std::move(value); });
        },
        [&out](Value value) {
            out = {std::move(value), nullptr};
        });
    if (!read) out = {};
    return out;
}

}  // namespace mall
