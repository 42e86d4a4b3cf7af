#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "platform/console.h"
#include "screen/display_surface.h"
#include "screen/help_pages.h"

namespace {

// Keys queued for the pages; each wait checks what was on screen then.
struct KeyScript : NullConsole {
    std::deque<int> keys;
    int visibleWhileWaiting = -1;
    int readKey(bool) override
    {
        visibleWhileWaiting = surface.visiblePage;
        if (keys.empty())
            return END_OF_INPUT;
        int key = keys.front();
        keys.pop_front();
        return key;
    }
};

std::string pageRow(int page, int row)
{
    return std::string(surface.text[page][row - 1], TEXT_COLUMNS);
}

struct HelpPagesTest : ::testing::Test {
    KeyScript script;
    void SetUp() override
    {
        console = &script;
        enterGraphics();
        setOrigin(4, 16);
        setDrawColour(15);
        plot(10, 10);
        setTextColour(1);
    }
    void TearDown() override { console = nullptr; }
};

TEST_F(HelpPagesTest, HelpPageWaitsForSpaceAndLeavesTheWorldUntouched)
{
    auto world = std::make_unique<std::uint8_t[]>(sizeof surface.pixels[0]);
    std::memcpy(world.get(), surface.pixels[0], sizeof surface.pixels[0]);
    script.keys = {'A', 0x1B, 'b', 'h', 0x20, 'x'};
    showHelpPage();
    EXPECT_EQ(script.visibleWhileWaiting, 1);
    EXPECT_EQ(script.keys.size(), 1u) << "keys after SPACE stay unread";
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.drawPage, 0);
    EXPECT_EQ(surface.textColour, 1);
    EXPECT_EQ(pageRow(1, 1).substr(0, 24), "             GENOTA V.9 ");
    EXPECT_EQ(pageRow(1, 15).substr(0, 45), "<SHIFT>+<A> or <ESCAPE> - exits from genota  ");
    EXPECT_EQ(pageRow(1, 18).substr(0, 27), "(press <SPACE> to continue)");
    EXPECT_EQ(0, std::memcmp(world.get(), surface.pixels[0], sizeof surface.pixels[0]));
}

TEST_F(HelpPagesTest, HidePageClosesOnlyOnLowercaseB)
{
    setDrawPage(1);
    setDrawColour(3);
    fillBox(0, 0, 50, 50); // left over from an earlier visit
    setDrawPage(0);
    script.keys = {'B', 0x1B, 'A', 'b'};
    showHidePage();
    EXPECT_TRUE(script.keys.empty());
    EXPECT_EQ(script.visibleWhileWaiting, 1);
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.drawPage, 0);
    setDrawPage(1);
    EXPECT_EQ(pixelAt(10, 10), 0) << "page 1 was cleared";
    setDrawPage(0);
    EXPECT_EQ(pixelAt(10, 10), 15);
}

TEST_F(HelpPagesTest, EndOfInputWhileAPageWaitsEndsTheProgram)
{
    script.keys = {'x'};
    try {
        showHidePage();
        FAIL() << "returned without its key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

} // namespace
