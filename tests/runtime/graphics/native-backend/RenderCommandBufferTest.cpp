// The render command writer: word layout, merging of textured draws, upload segments and
// growth.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/graphics/native/RenderCommandBuffer.h"
#include "support/LogCapture.h"

namespace {

using nimbo::RenderCommandBuffer;

// Returns the words after the first, up to count(). Word 0 is reserved and belongs to no command,
// so a buffer just after reset() has count 1 and an empty list here.
std::vector<std::int32_t> written(const RenderCommandBuffer& buffer) {
    return {buffer.words() + 1, buffer.words() + buffer.count()};
}

TEST(RenderCommandBufferTest, TexturedDrawsMergeOnlyWhenTheyFollowEachOtherWithOneBitmapData) {
    struct Case {
        const char* name;
        std::function<void(RenderCommandBuffer&)> write;
        std::vector<std::int32_t> words;
    };
    const std::vector<Case> cases = {
        {"same id, nothing between",
         [](RenderCommandBuffer& b) {
             // A textured draw is laid out as opcode 1, id, triangle count, then the second
             // argument. This second call adds its 2 triangles to the first command, giving 4. Its
             // own 8 is dropped and the first command's 9 is kept.
             b.writeTexturedTriangles(5, 9, 2);
             b.writeTexturedTriangles(5, 8, 2);
         },
         {1, 5, 4, 9}},
        {"blend mode between",
         [](RenderCommandBuffer& b) {
             b.writeTexturedTriangles(5, 9, 2);
             b.writeBlendMode(1);
             b.writeTexturedTriangles(5, 9, 2);
         },
         {1, 5, 2, 9, 2, 1, 1, 5, 2, 9}},
        {"another id",
         [](RenderCommandBuffer& b) {
             b.writeTexturedTriangles(5, 0, 2);
             // The id changes, so a new command starts for id 6. The next call merges into it: 2 +
             // 4 = 6 triangles.
             b.writeTexturedTriangles(6, 0, 2);
             b.writeTexturedTriangles(6, 0, 4);
         },
         {1, 5, 2, 0, 1, 6, 6, 0}},
        {"filtered draws never merge",
         [](RenderCommandBuffer& b) {
             // A filtered draw takes five words: opcode 19, id, triangle count, filter, then the
             // third argument. No filtered draw merges, and the textured draw after them starts
             // its own command.
             b.writeFilteredTriangles(5, 3, 0, 2);
             b.writeFilteredTriangles(5, 3, 0, 2);
             b.writeTexturedTriangles(5, 0, 2);
         },
         {19, 5, 2, 3, 0, 19, 5, 2, 3, 0, 1, 5, 2, 0}},
        {"fixed-size commands",
         [](RenderCommandBuffer& b) {
             // Each of these writes a fixed run of words. Clear screen is 0, 1, 1. Render-buffer
             // and node draws carry a count of 2 after the id, with the filter last. writeClear
             // puts its three flags as 0 or 1 after opcode 12. Stencil on and off and scissor off
             // are one word each.
             b.writeClearScreen();
             b.writeDrawRenderBuffer(4);
             b.writeFilteredRenderBuffer(4, 7);
             b.writeTextNode(11);
             b.writeGraphicsNode(12);
             b.writeFilteredTextNode(11, 7);
             b.writeFilteredGraphicsNode(12, 7);
             b.writePushMask(0);
             b.writePopMask(0);
             b.writeClear(false, false, true);
             b.writeStencilOn();
             b.writeStencilOff();
             b.writeScissorOff();
         },
         {0, 1, 1, 15, 4, 2, 20, 4, 2, 7, 21, 11, 2, 22, 12, 2, 23, 11, 2, 7, 24, 12, 2, 7, 10, 0, 11, 0, 12, 0, 0, 1,
          8, 9, 7}},
    };
    for (const Case& c : cases) {
        RenderCommandBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(written(buffer), c.words) << c.name;
    }
}

TEST(RenderCommandBufferTest, UploadSegmentsAreClosedWhereTheNextOneStarts) {
    RenderCommandBuffer buffer;
    // writeIndexMode writes opcode 25 at words[1] and a 0 flag at words[2]. setIndexMode
    // overwrites that flag later.
    buffer.writeIndexMode();
    buffer.writeUploadSegment(1, 1);
    // Each segment is written as commands 14 and 26, each with a start and an end. The end is
    // unknown when a segment is written. It is filled in by the next segment's starts (41, 7) or
    // by closeSegment (81, 13).
    buffer.writeUploadSegment(41, 7);
    buffer.closeSegment(81, 13);
    EXPECT_EQ(written(buffer), (std::vector<std::int32_t>{25, 0, 14, 1, 41, 26, 1, 7, 14, 41, 81, 26, 7, 13}));
    buffer.setIndexMode(true);
    EXPECT_EQ(buffer.words()[2], 1);

    // Floats are stored as their bits.
    buffer.reset();
    // The reserved word, the opcode and four values make 6 words. floatAt counts from the reserved
    // word, so index 3 is the y value.
    buffer.writeScissorOn(10, -110.5f, 100, 100);
    EXPECT_EQ(buffer.count(), 6);
    EXPECT_EQ(buffer.floatAt(3), -110.5f);
}

TEST(RenderCommandBufferTest, GrowsByHalfWhenTheSpareWordsAreUsedAndKeepsItsWords) {
    testsupport::LogCapture log;
    RenderCommandBuffer buffer;
    // 1 reserved word + 1000 blend modes = 2001 words in use.
    for (int i = 0; i < 1000; ++i) buffer.writeBlendMode(i);
    // The starting capacity is 2000, as the log shows. It grows once, by half, to 3000, and the
    // threshold stays 10 words below capacity: 3000 − 10 = 2990.
    EXPECT_EQ(buffer.capacity(), 3000);
    EXPECT_EQ(buffer.threshold(), 2990);
    EXPECT_EQ(log.count("DEBUG", "resize cmd buffer: 2000 -> 3000"), 1) << log.dump();
    EXPECT_EQ(log.count("DEBUG"), 1);
    // Each blend mode's value sits after its opcode, at 2 + 2i, so every word written before the
    // growth was kept.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(buffer.words()[2 + 2 * i], i);

    // The capacity stays for the next frame.
    buffer.reset();
    EXPECT_EQ(buffer.count(), 1);
    EXPECT_EQ(buffer.capacity(), 3000);
}

}  // namespace
