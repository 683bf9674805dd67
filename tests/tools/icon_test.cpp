// The icon as a menu and a task bar show it: a 256 x 256 PNG of a pale furry face with two
// dark eyes, on snow under a blue sky.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// Rows top first, whatever origin DevIL reports.
std::vector<Rgb> loadIcon(int& width, int& height) {
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const std::string path = (fs::path(QUARN_ASSET_DIR) / "Icon/quarn.png").string();
    std::vector<Rgb> pixels;
    if (ilLoadImage(path.c_str()) != IL_TRUE) {
        ADD_FAILURE() << "cannot load " << path;
        ilDeleteImages(1, &image);
        return pixels;
    }
    EXPECT_EQ(ilGetInteger(IL_IMAGE_TYPE), IL_UNSIGNED_BYTE);
    ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
    width = ilGetInteger(IL_IMAGE_WIDTH);
    height = ilGetInteger(IL_IMAGE_HEIGHT);
    const bool upperLeft = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_UPPER_LEFT;
    const ILubyte* data = ilGetData();
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int row = upperLeft ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const ILubyte* p = data + (static_cast<size_t>(row) * width + x) * 3;
            pixels[static_cast<size_t>(y) * width + x] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        }
    }
    ilDeleteImages(1, &image);
    return pixels;
}

TEST(Icon, IsAFurryFaceWithTwoEyesOnSnow) {
    int w = 0;
    int h = 0;
    const std::vector<Rgb> icon = loadIcon(w, h);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    auto at = [&](int x, int y) { return icon[static_cast<size_t>(y) * w + x]; };
    // Mean colour and the number of near-black pixels over a box [x0, x1) x [y0, y1).
    auto region = [&](int x0, int y0, int x1, int y1, int& dark) {
        Rgb sum;
        dark = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgb p = at(x, y);
                sum.r += p.r;
                sum.g += p.g;
                sum.b += p.b;
                dark += p.luma() < 0.15f ? 1 : 0;
            }
        }
        const float n = static_cast<float>((x1 - x0) * (y1 - y0));
        return Rgb{sum.r / n, sum.g / n, sum.b / n};
    };
    int dark = 0;
    // Sky above the face, in the top corners: blue.
    for (int x0 : {0, w - 24}) {
        const Rgb sky = region(x0, 0, x0 + 24, 24, dark);
        EXPECT_GT(sky.b - sky.r, 0.2f) << "top corner at x " << x0;
    }
    // Snow along the bottom: bright and a little blue, no dark pixels.
    const Rgb snow = region(0, h - 20, w, h, dark);
    EXPECT_GT(snow.luma(), 0.7f);
    EXPECT_GE(snow.b, snow.r);
    EXPECT_EQ(dark, 0);
    // The fur below the eyes: pale, lilac rather than grey or yellow.
    const Rgb fur = region(w / 2 - 30, h * 3 / 5, w / 2 + 30, h * 3 / 5 + 12, dark);
    EXPECT_GT(fur.luma(), 0.55f);
    EXPECT_GT(fur.b - fur.r, 0.03f);
    EXPECT_EQ(dark, 0);
    // Two eyes in the upper half of the face, one each side of the middle, with dark pupils.
    int leftDark = 0;
    int rightDark = 0;
    region(w / 2 - 70, h / 4, w / 2 - 4, h / 2 + 16, leftDark);
    region(w / 2 + 4, h / 4, w / 2 + 70, h / 2 + 16, rightDark);
    EXPECT_GT(leftDark, 200);
    EXPECT_GT(rightDark, 200);
    EXPECT_LT(std::abs(leftDark - rightDark), (leftDark + rightDark) / 5) << "the eyes are not alike";
}

}  // namespace
