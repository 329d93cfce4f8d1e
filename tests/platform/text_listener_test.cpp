// The graphics library's text listener: every text OutText and OutTextXY
// draw, in drawing order, whatever the font or justification.
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "platform/graphics/graph_host.h"

namespace platform {
namespace {

std::vector<std::string> heard;

TEST_F(GraphTest, TheTextListenerHearsEveryDrawnTextInOrder) {
    heard.clear();
    detail::setTextListener([](std::string_view text) { heard.emplace_back(text); });
    OutTextXY(10, 10, "Question");
    SetTextStyle(SmallFont, HorizDir, 6);
    SetTextJustify(CenterText, TopText);
    OutTextXY(320, 100, "1. gaze");
    MoveTo(5, 200);
    OutText("typed");
    detail::setTextListener(nullptr);
    OutTextXY(10, 300, "unheard");
    std::vector<std::string> expected = {"Question", "1. gaze", "typed"};
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace platform
