/*
 * Exercises the two foundation buffers through their public calls: StringBuffer's growth rule,
 * appending and printf-style formatting, and ByteBuffer's ownership across move, adopt, swap and
 * front consumption. Each test builds its own buffers, so no state carries between them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/core/foundation/ByteBuffer.h"
#include "runtime/core/foundation/StringBuffer.h"

namespace {

using nimbo::ByteBuffer;
using nimbo::StringBuffer;

// A fresh buffer holds 512 bytes inline. 600 characters exceed that, and doubling to 1024 is
// already enough, so doubling wins over the exact need.
TEST(StringBufferTest, GrowsByDoublingOrByWhatTheTextNeeds) {
    StringBuffer small;
    EXPECT_EQ(small.capacity(), 512u);
    EXPECT_TRUE(small.usesInlineStorage());
    std::string six(600, 'a');
    small.append(six);
    EXPECT_EQ(small.capacity(), 1024u);
    EXPECT_EQ(small.view(), six);
    EXPECT_EQ(small.data()[600], '\0');

    // One large append takes what it needs, rounded up to 32 bytes.
    StringBuffer large;
    std::string big(5000, 'b');
    large.append(big);
    // 5000 bytes round up to 5024, the next multiple of 32, which is more than doubling 512 to
    // 1024.
    EXPECT_EQ(large.capacity(), 5024u);
    EXPECT_EQ(large.view(), big);

    // Past 1 MiB the capacity grows by 1 MiB steps.
    StringBuffer huge;
    std::string mib(1024 * 1024 - 1, 'c');
    huge.append(mib);
    // The text plus its terminating NUL fill exactly 1 MiB.
    EXPECT_EQ(huge.capacity(), 1024u * 1024u);
    huge.append("d", 1);
    // One more byte no longer fits, so the capacity steps up by a whole 1 MiB to 2 MiB rather than
    // doubling.
    EXPECT_EQ(huge.capacity(), 2u * 1024u * 1024u);
    EXPECT_EQ(huge.length(), 1024u * 1024u);
    EXPECT_EQ(huge.data()[huge.length() - 1], 'd');
    EXPECT_EQ(huge.data()[huge.length()], '\0');
}

TEST(StringBufferTest, AppendsAndFormats) {
    StringBuffer s;
    s.append("abc");
    s.append("defgh", 2);
    // A zero length appends nothing, even though the pointer is not null.
    s.append("ignored", 0);
    EXPECT_EQ(s.view(), "abcde");

    // appendFormat returns the number of characters it added: "-42-x" is 5.
    EXPECT_EQ(s.appendFormat("-%d-%s", 42, "x"), 5);
    EXPECT_EQ(s.view(), "abcde-42-x");

    // Formatting that overflows the inline storage keeps the earlier text and all of the new.
    std::string filler(700, 'z');
    int n = s.appendFormat("[%s]", filler.c_str());
    // 702 is the 700 filler characters plus the two brackets.
    EXPECT_EQ(n, 702);
    EXPECT_EQ(s.view(), "abcde-42-x[" + filler + "]");
    EXPECT_FALSE(s.usesInlineStorage());

    // format, unlike appendFormat, replaces the whole contents.
    s.format("%s", "reset");
    EXPECT_EQ(s.view(), "reset");
    EXPECT_STREQ(s.c_str(), "reset");
}

TEST(ByteBufferTest, OwnsMovesAndConsumes) {
    ByteBuffer a;
    EXPECT_TRUE(a.isNull());
    a.copyFrom("hello world", 11);
    EXPECT_EQ(a.view(), "hello world");

    ByteBuffer b(std::move(a));
    // The moved-from buffer is left null, with a null data pointer.
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b.view(), "hello world");

    b.consumeFront(6);
    EXPECT_EQ(b.view(), "world");
    b.consumeFront(0);
    EXPECT_EQ(b.view(), "world");

    ByteBuffer c;
    void* block = std::malloc(3);
    std::memcpy(block, "xyz", 3);
    // The test never frees block itself, leaving it to c.
    c.adopt(block, 3);
    swap(b, c);
    EXPECT_EQ(b.view(), "xyz");
    EXPECT_EQ(c.view(), "world");

    // Consuming more bytes than remain empties the buffer down to null rather than failing.
    c.consumeFront(99);
    EXPECT_TRUE(c.isNull());
    // Copying zero bytes leaves the buffer null.
    c.copyFrom("abc", 0);
    EXPECT_TRUE(c.isNull());

    // Move-assigning a null buffer makes the target null as well.
    b = std::move(c);
    EXPECT_TRUE(b.isNull());
}

}  // namespace
