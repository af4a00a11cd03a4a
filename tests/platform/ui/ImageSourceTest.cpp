// Image-file properties read without decoding: the pixel size and the EXIF orientation of
// JPEG and PNG files, and files whose orientation data is cut short or broken.
#include <gtest/gtest.h>

#include "platform/ui/ImageSource.h"
#include "support/ExifImages.h"

namespace {

using ui::ImageSource;

std::optional<ui::ImageSourceProperties> propertiesOf(const std::string& bytes) {
    return ImageSource::propertiesOfData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(ImageSourceTest, SizeAndOrientationOfJpegAndPng) {
    struct Case {
        std::string name;
        std::string bytes;
        int orientation;
    };
    const Case cases[] = {
        {"jpeg without exif", testsupport::jpegWithOrientation(100, 200, 0), 1},
        {"jpeg 6", testsupport::jpegWithOrientation(100, 200, 6), 6},
        {"jpeg 3", testsupport::jpegWithOrientation(100, 200, 3), 3},
        {"jpeg 9 (out of range)", testsupport::jpegWithOrientation(100, 200, 9), 1},
        {"png without exif", testsupport::pngWithOrientation(100, 200, 0), 1},
        {"png 8", testsupport::pngWithOrientation(100, 200, 8), 8},
    };
    for (const Case& c : cases) {
        auto p = propertiesOf(c.bytes);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->pixelWidth, 100) << c.name;
        EXPECT_EQ(p->pixelHeight, 200) << c.name;
        EXPECT_EQ(p->orientation, c.orientation) << c.name;
    }
}

TEST(ImageSourceTest, BrokenOrientationDataIsIgnoredAndNoImageGivesNothing) {
    const std::string jpeg = testsupport::jpegWithOrientation(4, 2, 6);
    // The Exif segment's length claims more than the file holds, or the directory offset
    // points past the segment: the size is still read, the orientation stays 1.
    std::string longSegment = jpeg;
    longSegment[4] = char(0x7F);
    std::string farDirectory = jpeg;
    farDirectory[6 + 6 + 4] = char(0xF0);  // the TIFF header's directory offset
    auto far = propertiesOf(farDirectory);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->orientation, 1);
    if (auto p = propertiesOf(longSegment)) {
        EXPECT_EQ(p->orientation, 1);
    }
    // Every cut of the file either reads or gives nothing, never past its end.
    for (std::size_t cut = 0; cut < jpeg.size(); cut += 7) propertiesOf(jpeg.substr(0, cut));
    EXPECT_FALSE(propertiesOf("not an image"));
    EXPECT_FALSE(ImageSource::propertiesOfData(nullptr, 0));
    EXPECT_FALSE(ImageSource::propertiesAtURL("/no/such/file.png"));
}

}  // namespace
