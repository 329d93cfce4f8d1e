// What the window presents: the changed rectangles the graphics layer
// reports, the picture's place and scale in a surface, the scaling itself,
// and the scale chosen at start-up.
#include "platform/window/window_presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/screen.h"

namespace platform::screen {

std::ostream &operator<<(std::ostream &out, const Rect &r) {
    return out << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

}  // namespace platform::screen

namespace {

using platform::screen::Rect;
namespace screen = platform::screen;
using platform::detail::DisplayFacts;
using platform::detail::Placement;

struct ChangeCase {
    const char *what;
    std::vector<Rect> marked;
    std::vector<Rect> reported;
};

class ChangedRectangles : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedRectangles, AreReportedOnceAsTheirBands) {
    screen::takeChanges();
    for (const Rect &r : GetParam().marked) screen::markChanged(r.x1, r.y1, r.x2, r.y2);
    screen::Changes changes = screen::takeChanges();
    EXPECT_FALSE(changes.everything);
    std::vector<Rect> got(changes.rects.begin(), changes.rects.begin() + changes.count);
    EXPECT_EQ(got, GetParam().reported);
    EXPECT_EQ(screen::takeChanges().count, 0) << "the changes are taken once";
}

INSTANTIATE_TEST_SUITE_P(
    Marks, ChangedRectangles,
    ::testing::Values(ChangeCase{"one pixel", {{5, 7, 5, 7}}, {{5, 7, 5, 7}}},
                      ChangeCase{"two far apart",
                                 {{10, 10, 12, 12}, {600, 400, 610, 401}},
                                 {{10, 10, 12, 12}, {600, 400, 610, 401}}},
                      ChangeCase{"two in one band share its box",
                                 {{10, 2, 12, 3}, {600, 9, 610, 9}},
                                 {{10, 2, 610, 9}}},
                      ChangeCase{"a tall box across bands is one rectangle",
                                 {{100, 10, 200, 70}},
                                 {{100, 10, 200, 70}}},
                      ChangeCase{"neighbouring bands that do not touch stay apart",
                                 {{0, 3, 9, 10}, {0, 20, 9, 21}},
                                 {{0, 3, 9, 10}, {0, 20, 9, 21}}},
                      ChangeCase{"cut to the screen",
                                 {{-50, -50, 3, 2}, {630, 470, 900, 900}},
                                 {{0, 0, 3, 2}, {630, 470, 639, 479}}},
                      ChangeCase{"nothing on screen", {{700, 10, 800, 20}, {5, 9, 4, 9}}, {}}),
    [](const auto &info) {
        std::string name = info.param.what;
        for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(ChangedScreen, ANewPaletteIsEverything) {
    screen::takeChanges();
    screen::markChanged(1, 1, 2, 2);
    screen::markChanged();
    screen::Changes changes = screen::takeChanges();
    EXPECT_TRUE(changes.everything);
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(changes.rects[0], (Rect{0, 0, 639, 479}));
}

struct PlaceCase {
    int width, height;
    Placement want;
};

TEST(PicturePlacement, WholeScaleCentredWithBorders) {
    for (const PlaceCase &c :
         {PlaceCase{1280, 960, {2, 0, 0}}, PlaceCase{1600, 1200, {2, 160, 120}},
          PlaceCase{1920, 1080, {2, 320, 60}}, PlaceCase{3840, 2160, {4, 640, 120}},
          PlaceCase{1919, 1439, {2, 319, 239}}, PlaceCase{600, 400, {1, -20, -40}}}) {
        Placement at = platform::detail::placeIn(c.width, c.height);
        EXPECT_EQ(at.scale, c.want.scale) << c.width << "x" << c.height;
        EXPECT_EQ(at.left, c.want.left) << c.width << "x" << c.height;
        EXPECT_EQ(at.top, c.want.top) << c.width << "x" << c.height;
    }
}

// A 32-bit surface filled with a canary value, and a framebuffer pattern.
class Scaling : public ::testing::Test {
protected:
    static constexpr uint32_t canary = 0xDEADBEEF;
    void SetUp() override {
        for (int y = 0; y < screen::Height; ++y)
            for (int x = 0; x < screen::Width; ++x)
                screen::pixels()[y * screen::Width + x] =
                    static_cast<uint8_t>((x * 7 + y * 3) & 15);
        for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | (i * 0x111111u);
    }
    void TearDown() override { std::memset(screen::pixels(), 0, screen::Width * screen::Height); }
    uint32_t colourAt(int x, int y) const {
        return palette[screen::pixels()[y * screen::Width + x]];
    }

    uint32_t palette[16];
};

TEST_F(Scaling, EachPixelBecomesABlockAndNothingElseIsWritten) {
    struct Case {
        int width, height;
        Placement at;
        Rect rect;
    };
    // A die-sized change, and a full screen large enough to be shared out.
    for (const Case &c : {Case{2000, 1500, {3, 40, 30}, {101, 50, 140, 61}},
                          Case{1400, 1000, {2, 60, 20}, {0, 0, 639, 479}}}) {
        SCOPED_TRACE("scale " + std::to_string(c.at.scale));
        std::vector<uint32_t> surface(static_cast<std::size_t>(c.width) * c.height, canary);
        SDL_Rect shown =
            platform::detail::scaleInto(screen::pixels(), palette, c.rect, c.at, surface.data(),
                                        c.width * 4, c.width, c.height);
        int s = c.at.scale;
        EXPECT_EQ(shown.x, c.at.left + c.rect.x1 * s);
        EXPECT_EQ(shown.y, c.at.top + c.rect.y1 * s);
        EXPECT_EQ(shown.w, (c.rect.x2 - c.rect.x1 + 1) * s);
        EXPECT_EQ(shown.h, (c.rect.y2 - c.rect.y1 + 1) * s);
        std::size_t wrong = 0;
        for (int sy = 0; sy < c.height; ++sy) {
            for (int sx = 0; sx < c.width; ++sx) {
                bool inside = sx >= shown.x && sx < shown.x + shown.w && sy >= shown.y &&
                              sy < shown.y + shown.h;
                uint32_t want =
                    inside ? colourAt((sx - c.at.left) / s, (sy - c.at.top) / s) : canary;
                wrong += surface[static_cast<std::size_t>(sy) * c.width + sx] != want;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(Scaling, ASurfaceSmallerThanThePictureIsCutNotOverrun) {
    const int width = 600, height = 400, pitch = 608;  // rows padded, as surfaces may be
    std::vector<uint32_t> surface(static_cast<std::size_t>(pitch) * height + 64, canary);
    Placement at = platform::detail::placeIn(width, height);
    SDL_Rect shown = platform::detail::scaleInto(screen::pixels(), palette, Rect{0, 0, 639, 479},
                                                 at, surface.data(), pitch * 4, width, height);
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
    EXPECT_EQ(shown.w, width);
    EXPECT_EQ(shown.h, height);
    for (int sy = 0; sy < height; ++sy) {
        EXPECT_EQ(surface[static_cast<std::size_t>(sy) * pitch], colourAt(20, sy + 40));
        EXPECT_EQ(surface[static_cast<std::size_t>(sy) * pitch + width - 1],
                  colourAt(619, sy + 40));
        for (int pad = width; pad < pitch; ++pad)
            ASSERT_EQ(surface[static_cast<std::size_t>(sy) * pitch + pad], canary) << "row " << sy;
    }
    for (std::size_t i = static_cast<std::size_t>(pitch) * height; i < surface.size(); ++i)
        ASSERT_EQ(surface[i], canary);
}

struct ScaleCase {
    const char *display;
    DisplayFacts facts;
    int scale;
};

TEST(StartScale, CountsRealPixels) {
    for (const ScaleCase &c : {
             ScaleCase{"800 x 600", {800, 570, 1, 96}, 1},
             ScaleCase{"1080p", {1920, 1050, 1, 96}, 2},
             ScaleCase{"1440p", {2560, 1410, 1, 109}, 2},
             ScaleCase{"4K on X at 163 dpi", {3840, 2130, 1, 163}, 4},
             ScaleCase{"4K on Wayland at desktop scale 2", {1920, 1050, 2, 163}, 4},
             ScaleCase{"1080p on Wayland at desktop scale 2", {960, 510, 2, 96}, 1},
             ScaleCase{"8K on X at 280 dpi", {7680, 4290, 1, 280}, 8},
             ScaleCase{"8K at desktop scale 1 keeps 4", {7680, 4290, 1, 96}, 4},
         }) {
        EXPECT_EQ(platform::detail::startScale(c.facts), c.scale) << c.display;
    }
}

}  // namespace
