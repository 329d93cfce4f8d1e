// The Small font at the small sizes the game uses: letters keep their parts
// apart and never touch their neighbours, plain or written bold (twice, one
// pixel apart), so every text reads at 1:1.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"
#include "platform/graphics/screen.h"

namespace platform {
namespace {

using Pixel = std::pair<int, int>;  // x, y
using Ink = std::set<Pixel>;

struct Style {
    const char *name;
    int size;
    int mx, dx, my, dy;  // user size, 0 for none
    bool bold;           // written twice, the second copy one pixel right
};

// The sizes at which the game writes small text: size 4 (small buttons,
// score panel, prompts), size 5 (buttons, prompts, pages), size 6 at 5/4 (the
// setup dialogs' options and markers) and size 6 (dialogs, headings), and
// sizes 5 and 6 bold (button labels, dialog texts).
const Style kStyles[] = {
    {"size 4", 4, 0, 0, 0, 0, false},        {"size 5", 5, 0, 0, 0, 0, false},
    {"size 6 at 5/4", 6, 5, 4, 5, 4, false}, {"size 6", 6, 0, 0, 0, 0, false},
    {"size 5 bold", 5, 0, 0, 0, 0, true},    {"size 6 bold", 6, 0, 0, 0, 0, true},
};

void select(const Style &s) {
    SetTextStyle(SmallFont, HorizDir, s.size);
    if (s.mx > 0) SetUserCharSize(s.mx, s.dx, s.my, s.dy);
    SetTextJustify(LeftText, TopText);
}

constexpr int kLeft = 20, kTop = 20, kArea = 60;

// The pixels one glyph sets, relative to the pen position it is written at;
// a glyph is drawn from a whole pixel, so its ink is the same wherever it
// stands.
Ink glyphInk(const Style &style, char c) {
    SetFillStyle(SolidFill, Black);
    Bar(0, 0, kLeft + kArea, kTop + kArea);
    std::string glyph(1, c);
    OutTextXY(kLeft, kTop, glyph);
    if (style.bold) OutTextXY(kLeft + 1, kTop, glyph);
    Ink ink;
    const uint8_t *p = screen::pixels();
    for (int y = 0; y <= kTop + kArea; ++y) {
        for (int x = 0; x <= kLeft + kArea; ++x) {
            if (p[y * screen::Width + x] != 0) ink.insert({x - kLeft, y - kTop});
        }
    }
    return ink;
}

// Where glyph INDEX of TEXT starts, from the text's start.
int penAt(const std::string &text, std::size_t index) {
    return TextWidth(text.substr(0, index));
}

// Whether B, standing SHIFT pixels right of A, touches it.
bool touch(const Ink &a, const Ink &b, int shift = 0) {
    for (auto [x, y] : a) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (b.count({x + dx - shift, y + dy})) return true;
            }
        }
    }
    return false;
}

// The 8-connected parts of some ink.
std::vector<Ink> components(const Ink &ink) {
    std::vector<Ink> parts;
    Ink left = ink;
    while (!left.empty()) {
        Ink part;
        std::vector<Pixel> todo{*left.begin()};
        left.erase(left.begin());
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            part.insert({x, y});
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    auto it = left.find({x + dx, y + dy});
                    if (it == left.end()) continue;
                    todo.push_back(*it);
                    left.erase(it);
                }
            }
        }
        parts.push_back(part);
    }
    return parts;
}

class SmallFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::resetFontRegistrations();
        RegisterBGIfont(SmallFontProc());
        RegisterBGIdriver(EgaVgaDriverProc());
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
        ClearDevice();
        SetColor(White);
    }
    void TearDown() override {
        detail::resetFontRegistrations();
        CloseGraph();
    }
};

// The dot of i and j is a part of its own, above its stem, with a clear row
// between them, at every small size.
TEST_F(SmallFaceTest, TheDotsOfIAndJStandClearAboveTheirStems) {
    for (const Style &style : kStyles) {
        if (style.bold) continue;
        select(style);
        for (const std::string letter : {"i", "j"}) {
            SCOPED_TRACE(std::string(style.name) + " " + letter);
            std::vector<Ink> parts = components(glyphInk(style, letter[0]));
            ASSERT_EQ(parts.size(), 2u);
            std::sort(parts.begin(), parts.end(), [](const Ink &a, const Ink &b) {
                return a.begin()->second < b.begin()->second;
            });
            auto rows = [](const Ink &ink) {
                int top = 10000, bottom = -1;
                for (auto [x, y] : ink) top = std::min(top, y), bottom = std::max(bottom, y);
                return std::pair{top, bottom};
            };
            const Ink &dot = parts[0], &stem = parts[1];
            EXPECT_LT(rows(dot).second + 1, rows(stem).first) << "no clear row under the dot";
            // Over the stem, not set off to one side: the dot shares a column
            // with the stem's top row.
            int stemTop = rows(stem).first;
            bool over = false;
            for (auto [x, y] : dot) over = over || stem.count({x, stemTop}) > 0;
            EXPECT_TRUE(over) << "the dot is not over the stem";
        }
    }
}

// Letters keep their counters open: the bowls of a, e, o and g and the arms
// of k each leave a row with ink on both sides of a gap, and no letter breaks
// into pieces.
TEST_F(SmallFaceTest, BowlsAndArmsKeepAGapInside) {
    for (const Style &style : kStyles) {
        if (style.bold) continue;
        select(style);
        for (const std::string letter : {"a", "e", "s", "k", "o", "g"}) {
            SCOPED_TRACE(std::string(style.name) + " " + letter);
            Ink ink = glyphInk(style, letter[0]);
            std::set<int> rows;
            for (auto [x, y] : ink) rows.insert(y);
            // A row whose ink is broken by a gap.
            bool gap = false;
            for (int y : rows) {
                std::vector<int> xs;
                for (auto [x, py] : ink) {
                    if (py == y) xs.push_back(x);
                }
                for (std::size_t i = 1; i < xs.size(); ++i) gap = gap || xs[i] > xs[i - 1] + 1;
            }
            if (letter != "s") EXPECT_TRUE(gap) << "no open row";
            // Every letter is one stroke piece: nothing breaks off.
            EXPECT_EQ(components(ink).size(), 1u);
        }
    }
}

// Every printable character but the underscore next to every letter or digit, at every small
// size and with both fractions of the pen position the game's texts give:
// no two glyphs touch.
TEST_F(SmallFaceTest, NoTwoGlyphsOfAWordTouch) {
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    for (char c = '0'; c <= '9'; ++c) letters += c;
    // The underscore is a rule meant to run under its neighbours.
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) {
        if (c != '_') printable += c;
    }
    int failures = 0;
    for (const Style &style : kStyles) {
        select(style);
        std::vector<Ink> ink(128);
        for (char c : printable) ink[c] = glyphInk(style, c);
        for (const std::string prefix : {"", "l", "ll", "n"}) {
            // Bold is for the labels of buttons: letters and digits.
            for (char first : style.bold ? letters : printable) {
                for (char second : letters) {
                    for (auto [a, b] : {std::pair{first, second}, std::pair{second, first}}) {
                        std::string text = prefix + a + b;
                        int shift = penAt(text, prefix.size() + 1) - penAt(text, prefix.size());
                        if (!touch(ink[a], ink[b], shift)) continue;
                        if (++failures <= 40) {
                            ADD_FAILURE() << style.name << ": \"" << a << b << "\" after \""
                                          << prefix << "\" touch";
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The texts of the game's small sizes, written as the game writes them: no
// glyph touches its neighbour or the one after it.
TEST_F(SmallFaceTest, TheGameTextsKeepTheirLettersApart) {
    struct Text {
        int style;  // index in kStyles
        const char *text;
    } texts[] = {
        {0, "Click a box with the left mouse button"},
        {0, "Christina"},
        {0, "Wilhelmina"},
        {0, "Type in your answer and hit return to continue"},
        {0, "Type up to 12 letters and hit enter to continue"},
        {0, "Multi"},
        {0, "Violet"},
        {1, "Click mouse or hit any key to continue ..."},
        {1, "   4 (<-) moves the mouse left"},
        {2, "->"},
        {2, "Multiple Choice"},
        {4, "Players"},
        {4, "SetUp"},
        {4, "Questions"},
        {5, "Click the OK button to continue"},
        {5, "Do you want to Use Sound Blaster?"},
        {3, "Change Categories"},
    };
    for (const Text &t : texts) {
        const Style &style = kStyles[t.style];
        select(style);
        std::string text = t.text;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            for (std::size_t j = i + 1; j < std::min(text.size(), i + 3); ++j) {
                int shift = penAt(text, j) - penAt(text, i);
                EXPECT_FALSE(touch(glyphInk(style, text[i]), glyphInk(style, text[j]), shift))
                    << style.name << " \"" << text << "\": '" << text[i] << "' touches '" << text[j]
                    << "'";
            }
        }
    }
}

}  // namespace
}  // namespace platform
