/*
 * Checks textures made from names like "checker:#fff:#000:8", where colons part the pattern, its
 * colours and an optional count. Generate turns a name into an image, or returns nothing and a
 * reason; Get keeps one image per name and falls back to the missing texture; HalveImage makes the
 * next smaller level. The tests read single pixels, compare opposite edges for seams and count log
 * lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/TextureLibrary.h"
#include "engine/Log.h"

namespace iron::backend {
namespace {

// Widens the four bytes to ints, so they compare directly with the ivec4 values in the tables.
glm::ivec4 Px(const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(TextureNames, ColoursLandWhereThePatternPutsThem) {
    // The textures are 128 pixels a side, so a count of 2 makes cells of 64: x 63 still has the
    // first colour, x 64 the second. A count of 4 makes bands of 32, which change with y for
    // stripes and with x for vstripes. In a three-digit colour f stands for 255, and eight digits
    // carry alpha in the last pair; without it alpha is 255.
    struct Case {
        const char* name;
        int x, y;
        glm::ivec4 expected;
    } cases[] = {
        {"solid:#336699", 70, 20, {0x33, 0x66, 0x99, 255}},
        {"solid:#f00", 0, 0, {255, 0, 0, 255}},
        {"solid:#11223380", 5, 5, {0x11, 0x22, 0x33, 0x80}},
        {"checker:#aa3322:#221100", 0, 0, {0xaa, 0x33, 0x22, 255}},
        {"checker:#aa3322:#221100", 16, 0, {0x22, 0x11, 0x00, 255}},  // 8 cells of 16 pixels
        {"checker:#aa3322:#221100", 16, 16, {0xaa, 0x33, 0x22, 255}},
        {"checker:#ffffff:#000000:2", 63, 0, {255, 255, 255, 255}},
        {"checker:#ffffff:#000000:2", 64, 0, {0, 0, 0, 255}},
        {"stripes:#ff0000:#0000ff:4", 100, 0, {255, 0, 0, 255}},
        {"stripes:#ff0000:#0000ff:4", 100, 32, {0, 0, 255, 255}},
        {"vstripes:#ff0000:#0000ff:4", 32, 100, {0, 0, 255, 255}},
        {"dots:#000000:#ffffff:4", 16, 16, {255, 255, 255, 255}},  // a dot's centre
        {"dots:#000000:#ffffff:4", 0, 0, {0, 0, 0, 255}},
        {"white", 9, 9, {255, 255, 255, 255}},
        {"missing", 0, 0, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto img = TextureLibrary::Generate(c.name, &error);
        // Generate may return nothing, so this must hold before the image is dereferenced.
        ASSERT_TRUE(img) << c.name << ": " << error;
        EXPECT_EQ(img->width, TextureLibrary::kSize);
        EXPECT_EQ(Px(*img, c.x, c.y), c.expected) << c.name << " at " << c.x << "," << c.y;
    }
}

// Materials repeat their texture, so the last column must run into the first as smoothly as
// neighbouring columns run into each other.
TEST(TextureNames, EveryPatternTilesWithoutASeam) {
    const char* names[] = {"noise:#204010:#80c040",
                           "wood:#c89a5e:#6a4020",
                           "cloth:#334488:#aa8833",
                           "brick:#a0523a:#d8cfc0",
                           "camo:#556b2f:#8b7d5a:#2f3a1f",
                           "diagonal:#000:#fff",
                           "checker:#000:#fff",
                           "stripes:#000:#fff"};
    const int n = TextureLibrary::kSize;
    for (const char* name : names) {
        auto img = TextureLibrary::Generate(name);
        ASSERT_TRUE(img) << name;
        // The mean over all rows of the summed red, green and blue differences: a black column
        // beside a white one gives 3 * 255 = 765. Alpha is left out.
        auto columnJump = [&](int a, int b) {
            double sum = 0;
            for (int y = 0; y < n; ++y)
                for (int ch = 0; ch < 3; ++ch)
                    sum += std::abs(img->At(a, y)[ch] - img->At(b, y)[ch]);
            return sum / n;
        };
        auto rowJump = [&](int a, int b) {
            double sum = 0;
            for (int x = 0; x < n; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    sum += std::abs(img->At(x, a)[ch] - img->At(x, b)[ch]);
            return sum / n;
        };
        double typicalX = 0, typicalY = 0, worstX = 0, worstY = 0;
        // Visits the n - 1 neighbouring pairs inside the image. The pair of last and first is left
        // out, as that is the wrap being judged.
        for (int i = 0; i + 1 < n; ++i) {
            typicalX += columnJump(i, i + 1) / (n - 1);
            typicalY += rowJump(i, i + 1) / (n - 1);
            worstX = std::max(worstX, columnJump(i, i + 1));
            worstY = std::max(worstY, rowJump(i, i + 1));
        }
        // The wrap may be as sharp as the sharpest edge inside the pattern, not sharper.
        EXPECT_LE(columnJump(n - 1, 0), worstX + 1.0) << name;
        // In the checker the wrap goes from the second colour back to the first, a jump of up to
        // 765, but the inner cell edges jump as far, so it passes.
        EXPECT_LE(rowJump(n - 1, 0), worstY + 1.0) << name;
        // A flat image would pass both seam checks with jumps of 0, so some difference is
        // demanded.
        EXPECT_GT(typicalX + typicalY, 0.0) << name << " has no pattern at all";
    }
}

TEST(TextureNames, MalformedNamesAreRefusedWithAReason) {
    // Only a part of the message is matched, so the words around it are free to change. The rows
    // fix that pattern names are case-sensitive, that a count has a lower and an upper limit, and
    // that the whole field must be a number: 4x is refused, not read as 4.
    struct Case {
        const char* name;
        const char* reasonMentions;
    } cases[] = {
        {"", "unknown pattern"},
        {"marble:#fff:#000", "unknown pattern"},
        {"checker:#fff", "takes 2 colour"},
        {"checker:#fff:#000:8:9", "takes 2 colour"},
        {"checker:red:#000", "not a colour"},
        {"checker:#ggg:#000", "not a colour"},
        {"checker:#12345:#000", "not a colour"},
        {"checker:#fff:#000:0", "not a count"},
        {"checker:#fff:#000:999", "not a count"},
        {"checker:#fff:#000:-4", "not a count"},
        {"checker:#fff:#000:4x", "not a count"},
        {"solid:#fff:3", "takes 1 colour"},
        {"CHECKER:#fff:#000", "unknown pattern"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by the last name cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(TextureLibrary::Generate(c.name, &error)) << c.name;
        EXPECT_NE(error.find(c.reasonMentions), std::string::npos) << c.name << ": " << error;
    }
}

TEST(TextureLibraryCache, ABadNameLogsOnceAndDrawsTheMissingTexture) {
    // The log is shared by the whole program, so lines from earlier tests are cleared before
    // counting.
    Log::Clear();
    TextureLibrary lib;
    const Image& a = lib.Get("stripes:#zzz:#000");
    const Image& b = lib.Get("stripes:#zzz:#000");
    // Addresses, not pixels, are compared: the second call must return the very image the first
    // one did.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Px(a, 0, 0), glm::ivec4(255, 0, 255, 255));
    EXPECT_FALSE(lib.IsValid("stripes:#zzz:#000"));
    EXPECT_TRUE(lib.IsValid("stripes:#fff:#000"));
    int lines = 0;
    // Counted after two Get calls and an IsValid call for the bad name, so none of the later ones
    // may log it again.
    for (const std::string& l : Log::All())
        lines += l.find("stripes:#zzz:#000") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// Each smaller level of a texture: sizes down to one pixel, means of the blocks covered.
TEST(MipLevels, HalvingKeepsTheMeanAndEndsAtOnePixel) {
    Image checker = *TextureLibrary::Generate("checker:#000000:#ffffff:8");
    std::vector<glm::ivec2> sizes;
    Image level = checker;
    // Runs until both sides are 1: 64, 32, 16, 8, 4, 2, 1, seven levels from 128.
    while (level.width > 1 || level.height > 1) {
        level = HalveImage(level);
        sizes.push_back({level.width, level.height});
    }
    ASSERT_EQ(sizes.size(), 7u) << "128 down to 1";
    EXPECT_EQ(sizes.back(), glm::ivec2(1, 1));
    glm::ivec4 mean = Px(level, 0, 0);
    // Half the cells are black and half white, so the true mean is 127.5; the slack of 2 takes up
    // rounding over the seven levels.
    EXPECT_NEAR(mean.r, 128, 2);
    EXPECT_EQ(mean.a, 255);

    // Sides halve rounding down but never go below 1: 3 by 2 becomes 1 by 1, and 4 by 1 becomes 2
    // by 1.
    struct Case {
        const char* what;
        int w, h;
        glm::ivec2 size;
    } cases[] = {
        {"odd width", 3, 2, {1, 1}},
        {"one row", 4, 1, {2, 1}},
        {"one pixel", 1, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        Image img(c.w, c.h);
        // Every fourth byte is alpha, so each pixel is 90, 90, 90, 255. Any true mean of these is
        // the same colour; dividing by the wrong number of pixels would change it.
        for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i % 4 == 3 ? 255 : 90);
        Image half = HalveImage(img);
        EXPECT_EQ(glm::ivec2(half.width, half.height), c.size) << c.what;
        EXPECT_EQ(Px(half, 0, 0), glm::ivec4(90, 90, 90, 255)) << c.what << ": a flat colour stays";
    }
    // An image without pixels stays empty and does not become a single pixel.
    EXPECT_TRUE(HalveImage(Image()).Empty());
}

}  // namespace
}  // namespace iron::backend
