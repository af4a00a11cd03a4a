// A JSON text read into a document: any depth of text is read without running off the
// stack, and a text nested past the limit is refused with its reason.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "platform/foundation/JsonDocument.h"

namespace {

std::string nested(std::size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonDocument, ReadsAnyTextAndRefusesDeepNestingWithItsReason) {
    rapidjson::Document doc;
    std::string error = "stale";
    ASSERT_TRUE(foundation::parseJsonDocument(doc, "\xEF\xBB\xBF{\"a\":[1,\"x\"],\"b\":null}", &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(doc["a"][1].GetString(), std::string("x"));
    ASSERT_TRUE(foundation::parseJsonDocument(doc, nested(foundation::kMaxJsonDepth, "7")));
    EXPECT_TRUE(doc.IsArray());

    struct Refused {
        std::string text;
        const char* error;
    } refused[] = {
        {nested(foundation::kMaxJsonDepth + 1), "nesting deeper than 512 levels at offset 512"},
        // A million levels: a recursive parse of it runs off the end of the stack.
        {nested(1000000), "nesting deeper than 512 levels at offset 512"},
        {std::string(1000000, '{'), "Missing a name for object member. at offset 1"},
        {"{\"a\":1,}", "Missing a name for object member. at offset 7"},
        {"", "The document is empty. at offset 0"},
    };
    for (const Refused& r : refused) {
        doc.SetObject();
        EXPECT_FALSE(foundation::parseJsonDocument(doc, r.text, &error)) << r.error;
        EXPECT_EQ(error, r.error);
        EXPECT_TRUE(doc.IsNull()) << r.error;
    }
}

}  // namespace
