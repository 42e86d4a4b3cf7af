#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "driver/keyboard.h"
#include "platform/console.h"
#include "screen/display_surface.h"
#include "screen/help_pages.h"
#include "world/run.h"
#include "world/world.h"

namespace {

// Keys for the pages: some typed ahead, the rest each typed only once the
// program waits for a key. Each read checks what was on screen then.
struct KeyScript : NullConsole {
    explicit KeyScript(const DisplaySurface& shown) : surface(shown) {}
    const DisplaySurface& surface;
    std::deque<int> keys;
    std::deque<int> typedLater;
    int shownPage = 0; // the page last presented, the one the user sees
    int presents = 0;
    int visibleWhileWaiting = -1;
    int shownWhileWaiting = -1;
    bool keyReady() override { return !keys.empty(); }
    bool present(Present) override
    {
        shownPage = surface.visiblePage;
        ++presents;
        return true;
    }
    int readKey(bool) override
    {
        visibleWhileWaiting = surface.visiblePage;
        if (keys.empty() && !typedLater.empty()) {
            shownWhileWaiting = shownPage;
            keys.push_back(typedLater.front());
            typedLater.pop_front();
        }
        if (keys.empty())
            return END_OF_INPUT;
        int key = keys.front();
        keys.pop_front();
        return key;
    }
};

// The pages as the h and b keys of a run open them and wait for their keys.
struct HelpPagesTest : ::testing::Test {
    std::unique_ptr<World> owned = std::make_unique<World>();
    World& world = *owned;
    DisplaySurface& surface = world.surface;
    KeyScript script{surface};

    std::string pageRow(int page, int row) const { return std::string(surface.text[page][row - 1], TEXT_COLUMNS); }

    void SetUp() override
    {
        resetWorld(world);
        enterGraphics(surface);
        setOrigin(surface, 4, 16);
        setDrawColour(surface, 15);
        plot(surface, 10, 10);
        setTextColour(surface, 1);
    }
};

TEST_F(HelpPagesTest, HelpPageWaitsForSpaceAndLeavesTheWorldUntouched)
{
    auto pageBefore = std::make_unique<std::uint8_t[]>(sizeof surface.pixels[0]);
    std::memcpy(pageBefore.get(), surface.pixels[0], sizeof surface.pixels[0]);
    script.keys = {'A', 0x1B, 'b', 'h', 0x20, 'x'};
    handleKey(world, script, 'h');
    EXPECT_EQ(script.visibleWhileWaiting, 1);
    EXPECT_EQ(script.keys.size(), 1u) << "keys after SPACE stay unread";
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.drawPage, 0);
    EXPECT_EQ(surface.textColour, 1);
    EXPECT_EQ(pageRow(1, 1).substr(0, 24), "             GENOTA V.9 ");
    EXPECT_EQ(pageRow(1, 15).substr(0, 45), "<SHIFT>+<A> or <ESCAPE> - exits from genota  ");
    EXPECT_EQ(pageRow(1, 18).substr(0, 27), "(press <SPACE> to continue)");
    EXPECT_EQ(0, std::memcmp(pageBefore.get(), surface.pixels[0], sizeof surface.pixels[0]));
}

TEST_F(HelpPagesTest, HidePageClosesOnlyOnLowercaseB)
{
    setDrawPage(surface, 1);
    setDrawColour(surface, 3);
    fillBox(surface, 0, 0, 50, 50); // left over from an earlier visit
    setDrawPage(surface, 0);
    script.keys = {'B', 0x1B, 'A', 'b'};
    handleKey(world, script, 'b');
    EXPECT_TRUE(script.keys.empty());
    EXPECT_EQ(script.visibleWhileWaiting, 1);
    EXPECT_EQ(surface.visiblePage, 0);
    EXPECT_EQ(surface.drawPage, 0);
    setDrawPage(surface, 1);
    EXPECT_EQ(pixelAt(surface, 10, 10), 0) << "page 1 was cleared";
    setDrawPage(surface, 0);
    EXPECT_EQ(pixelAt(surface, 10, 10), 15);
}

// The user sees a page while it waits for its key, and a page closed by a key
// typed ahead does not flash past.
struct PageShowing {
    int pageKey;
    std::deque<int> typedAhead;
    std::deque<int> typedLater;
    int presents;
    int shownWhileWaiting; // -1: the program never waited
};

const PageShowing PAGE_SHOWINGS[] = {
    {'h', {}, {0x20}, 1, 1},
    {'b', {}, {'b'}, 1, 1},
    // a key typed ahead that the page drops shows nothing; each wait does
    {'h', {'x'}, {'A', 0x20}, 2, 1},
    {'h', {0x20}, {}, 0, -1},
    {'b', {'b'}, {}, 0, -1},
};

TEST_F(HelpPagesTest, APageIsPresentedBeforeItWaitsForItsKey)
{
    for (const PageShowing& showing : PAGE_SHOWINGS) {
        KeyScript keys{surface};
        keys.keys = showing.typedAhead;
        keys.typedLater = showing.typedLater;
        SCOPED_TRACE(testing::Message() << "page key " << static_cast<char>(showing.pageKey) << ", "
                                        << showing.typedAhead.size() << " typed ahead");
        EXPECT_TRUE(handleKey(world, keys, showing.pageKey));
        EXPECT_EQ(keys.presents, showing.presents);
        EXPECT_EQ(keys.shownWhileWaiting, showing.shownWhileWaiting);
        EXPECT_TRUE(keys.keys.empty() && keys.typedLater.empty());
        EXPECT_EQ(surface.visiblePage, 0);
    }
}

TEST_F(HelpPagesTest, EndOfInputWhileAPageWaitsEndsTheProgram)
{
    script.keys = {'x'};
    try {
        handleKey(world, script, 'b');
        FAIL() << "returned without its key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

} // namespace
