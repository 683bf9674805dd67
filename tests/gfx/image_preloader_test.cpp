// The image preloader: what it reads on its thread is what reading the file gives, each
// image is handed out once, and a file it does not have is left to the caller.
#include "gfx/image_preloader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quarn {
namespace {

// A binary PPM of width x height with a simple gradient, in the test's temporary folder.
std::string writePpm(const std::string& name, int width, int height) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 11),
                                          static_cast<unsigned char>(x ^ y)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    std::fclose(out);
    return path;
}

void expectSameImage(const DecodedImage& a, const DecodedImage& b) {
    ASSERT_EQ(a.loaded, b.loaded);
    EXPECT_EQ(a.format, b.format);
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t i = 0; i < a.levels.size(); ++i) {
        EXPECT_EQ(a.levels[i].width, b.levels[i].width);
        EXPECT_EQ(a.levels[i].height, b.levels[i].height);
        EXPECT_EQ(a.levels[i].pixels, b.levels[i].pixels) << "level " << i;
    }
}

TEST(ImagePreloaderTest, HandsOutEachImageOnceAsReadingTheFileGives) {
    const std::string first = writePpm("quarn_preload_a.ppm", 32, 16);
    const std::string second = writePpm("quarn_preload_b.ppm", 5, 9);
    const std::string missing = (std::filesystem::temp_directory_path() / "quarn_preload_missing.png").string();
    ImagePreloader preloader({first, missing, second});

    DecodedImage image;
    ASSERT_TRUE(ImagePreloader::take(second, image));
    expectSameImage(image, readImageFile(second));
    EXPECT_EQ(image.levels.back().width, 1);
    EXPECT_EQ(image.levels.back().height, 1);

    ASSERT_TRUE(ImagePreloader::take(missing, image));
    EXPECT_FALSE(image.loaded) << "a file that cannot be read comes back not loaded";

    ASSERT_TRUE(ImagePreloader::take(first, image));
    expectSameImage(image, readImageFile(first));
    // Taken already: the caller reads it again itself.
    EXPECT_FALSE(ImagePreloader::take(first, image));
}

TEST(ImagePreloaderTest, LeavesOtherFilesAndEndsWithoutItsImagesTaken) {
    const std::string listed = writePpm("quarn_preload_c.ppm", 64, 64);
    DecodedImage image;
    {
        ImagePreloader preloader({listed, listed, listed, listed});
        EXPECT_FALSE(ImagePreloader::take("not/in/the/list.png", image));
        // The worker is done with the image library: reading here is safe.
        EXPECT_TRUE(readImageFile(listed).loaded);
    }
    // None active any more.
    EXPECT_FALSE(ImagePreloader::take(listed, image));
    // Destroyed while its worker still reads: it stops and joins.
    { ImagePreloader preloader(std::vector<std::string>(50, listed)); }
}

}  // namespace
}  // namespace quarn
