// The Graph window as a user sees it, over a document of a few channels, with the cursor's
// figures of the main tools. With UPEX_SCREENSHOT_DIR set each picture is also written
// there as a PNG for a person to look at.
#include "tests/views/window/GraphViewFixture.h"

#include "platform/gdi/ImageCodec.h"
#include "tests/common/OpaquePng.h"
#include "tests/common/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

class GraphWindowScreenshot : public GraphViewFixture {
protected:
    GraphWindowScreenshot() {
        // A damped wave and its envelope make the figures easy to read.
        for (int i = 0; i < kItems; ++i) {
            chA->m_values[i] = 50 + 40 * std::exp(-i / 12.0) * std::cos(i * 0.9);
            chB->m_values[i] = 50 + 40 * std::exp(-i / 12.0);
        }
        for (TestChannel* c : {chA, chB})
            c->ResetOrder();
        Params().joinPoints = true;
        Params().title = u"Damped swing";
    }
    void Save(const std::string& name, const std::vector<std::uint32_t>& bits) {
        const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
        if (!dir)
            return;
        ASSERT_TRUE(
            WriteOpaquePng(std::string(dir) + "/graph-window-" + name + ".png", kWidth, kHeight, bits));
    }
    void Show(int mode, int item, int anchor, bool corner = false) {
        CjeCursor& c = Cursor();
        c.toolMode = mode;
        c.shown = true;
        CjeCursorPosition& p = c.position;
        p.pane = 0;
        p.xChannel = time;
        p.readChannel = chA;
        p.secondChannel = chA;
        p.item = item;
        p.anchorItem = anchor;
        p.x = time->GetValue(item);
        p.y = 70;
        p.value = chA->GetValue(item);
        p.anchorValue = corner ? 20 : chA->GetValue(anchor);
        p.rectStarted = corner ? 1 : 0;
        Hint({CjeHint::CursorCleared});
        Repaint();
        Hint({CjeHint::CursorShown});
    }
};

TEST_F(GraphWindowScreenshot, OnePaneAndThreePanesWithTheMainTools) {
    struct Shot {
        const char* name;
        int layout;
        int mode;
        int item, anchor;
        bool corner;
    } shots[] = {
        {"readings", 0, 1024, 12, 12, false},
        {"interval", 0, 1040, 14, 5, false},
        {"area", 0, 80, 15, 4, false},
        {"gradient", 0, 2, 8, 8, false},
        {"zoom", 0, 3, 15, 5, true},
        {"steps", 0, 4112, 16, 3, false},
        {"three-panes", 2, 1024, 10, 10, false},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        Params().paneLayout = s.layout;
        Cursor().shown = false;
        Hint({CjeHint::AxisChannelChanged});
        Repaint();
        const auto plain = Screen();
        Show(s.mode, s.item, s.anchor, s.corner);
        const auto shot = Screen();
        EXPECT_GT(CountDifferences(plain, shot), 50) << "the figure shows";
        Save(s.name, shot);
        Hint({CjeHint::CursorHidden});
        EXPECT_EQ(CountDifferences(plain, Screen()), 0);
    }
}

} // namespace
