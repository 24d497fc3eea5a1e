// The Graph view over a real engine document: what it draws, how it follows the update
// hints while a logger runs, and its commands.
#include "tests/views/window/GraphViewFixture.h"

#include "core/CxxBitmap.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/parts/CjeDialog.h"
#include "framework/CaaApp.h"
#include "platform/windows/CPaintDC.h"
#include "views/window/CvGraphSource.h"
#include "platform/windows/CCmdUI.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

class CvGraphTest : public GraphViewFixture {
protected:
    void Record(int item, double t, double a, double b) {
        time->m_values[item] = t;
        chA->m_values[item] = a;
        chB->m_values[item] = b;
        for (TestChannel* c : {time, chA, chB}) {
            c->SetItemCount(item + 1);
            c->ResetOrder();
        }
        engine().SetItemCount(item + 1);
    }

    int CountColoured(const std::vector<std::uint32_t>& bits, const RECT& r, std::uint32_t rgb) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += bits[static_cast<std::size_t>(y) * kWidth + x] == rgb;
        return n;
    }
};

TEST_F(CvGraphTest, PaintsTheDocumentsChannelsInTheirColours) {
    const auto bits = Screen();
    const RECT plot = view->Graph().Pane(0).PlotRect();
    ASSERT_GT(plot.right - plot.left, 100);
    EXPECT_GT(CountColoured(bits, plot, 0xFF0000), 20) << "channel A in red";
    EXPECT_GT(CountColoured(bits, plot, 0x0000FF), 20) << "channel B in blue on the right axis";
    // Layout 1 moves B into a pane of its own below A.
    Params().paneLayout = 1;
    Hint({CjeHint::AxisChannelChanged});
    Repaint();
    const auto stacked = Screen();
    const RECT top = view->Graph().Pane(0).PlotRect(), bottom = view->Graph().Pane(1).PlotRect();
    EXPECT_GT(CountColoured(stacked, top, 0xFF0000), 20);
    EXPECT_EQ(CountColoured(stacked, top, 0x0000FF), 0);
    EXPECT_GT(CountColoured(stacked, bottom, 0x0000FF), 20);
}

// The rows a search leaves in the Table are the points the Graph draws: with rows hidden the
// order of a time that only grows is no longer item for position, and the Graph must not
// draw the first items in the places of the rows it shows.
TEST_F(CvGraphTest, WithRowsHiddenTheGraphDrawsExactlyTheRowsTheTableShows) {
    Params().joinPoints = true;
    // The item channel keeps the rows the Table shows and hides.
    CjeSOBCreator previous;
    CjeRegisterSOBKind(
        CjeSOBKind::ItemChannel, [] { return std::make_unique<CjeChannelItem>(); }, &previous);
    CjeChannel* rows = dynamic_cast<CjeChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::ItemChannel));
    CjeRegisterSOBKind(CjeSOBKind::ItemChannel, previous);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(engine().GetSys()->GetItemChannel(), rows);
    rows->SetItemCount(kItems);
    CjeItemData& data = dynamic_cast<CjeItemDataOwner&>(*rows).GetItemData();
    ASSERT_EQ(data.items.Count(), kItems);
    const std::vector<int> shown = {14, 15, 16, 17, 18, 19};
    for (int i = 0; i < kItems; ++i)
        data.items.items[static_cast<std::size_t>(i)].Set(
            CjeTableItem::kHidden, std::find(shown.begin(), shown.end(), i) == shown.end());
    engine().UpdateAllViews(CjeHintNote{CjeHint::TableRows});
    Repaint();
    const auto bits = Screen();
    const RECT plot = view->Graph().Pane(0).PlotRect();
    // A is 4 t: its points, worked out here, and the line between them.
    auto redNear = [&](POINT p, int reach) {
        RECT r{std::max(p.x - reach, plot.left), std::max(p.y - reach, plot.top),
               std::min(p.x + reach + 1, plot.right), std::min(p.y + reach + 1, plot.bottom)};
        return CountColoured(bits, r, 0xFF0000) > 0;
    };
    for (int item : shown) {
        EXPECT_TRUE(redNear(PointOf(0, item, 4.0 * item), 1)) << "the point of row " << item;
        if (item != shown.back()) {
            EXPECT_TRUE(redNear(PointOf(0, item + 0.5, 4.0 * item + 2), 1)) << "the line after row " << item;
        }
    }
    // Nothing of A outside the rows shown: not at the first items, not anywhere else.
    const int from = PointOf(0, shown.front(), 0).x - 4, to = PointOf(0, shown.back(), 0).x + 4;
    EXPECT_EQ(CountColoured(bits, RECT{plot.left + 1, plot.top + 1, from, plot.bottom - 1}, 0xFF0000), 0);
    EXPECT_EQ(CountColoured(bits, RECT{to, plot.top + 1, plot.right - 1, plot.bottom - 1}, 0xFF0000), 0);
    for (int item = 0; item < 6; ++item)
        EXPECT_FALSE(redNear(PointOf(0, item, 4.0 * item), 2)) << "a point drawn for hidden row " << item;
}

// The Graph dialog shows each pane layout by its picture: the picture's panes, found in its
// pixels, must be the panes the Graph lays out for that layout, in number and in place.
TEST_F(CvGraphTest, EachPanesPictureShowsThePanesOfItsLayout) {
    struct Box {
        double x, y; // centre, as a share of the whole
    };
    const UINT pictures[] = {IDB_PANES_0, IDB_PANES_1, IDB_PANES_2, IDB_PANES_3};
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        Params().paneLayout = layout;
        Hint({CjeHint::AxisChannelChanged});
        ASSERT_TRUE(view->EnsureLayout());
        const RECT all = view->Graph().GetPanesRect();
        std::vector<Box> panes;
        for (int i = 0; i < view->Graph().GetPaneCount(); ++i) {
            const RECT r = view->Graph().Pane(i).PlotRect();
            panes.push_back({((r.left + r.right) / 2.0 - all.left) / (all.right - all.left),
                             ((r.top + r.bottom) / 2.0 - all.top) / (all.bottom - all.top)});
        }

        CxxBitmap picture;
        ASSERT_TRUE(picture.LoadDibResource(pictures[layout]));
        BITMAP info{};
        picture.GetBitmap(&info);
        CDC source;
        source.CreateCompatibleDC(nullptr);
        CBitmap* old = source.SelectObject(&picture);
        const int w = info.bmWidth, h = info.bmHeight;
        // The frame and the lines between panes are dark; each pane is a light region
        // inside the frame, found by filling from every light pixel not yet taken.
        std::vector<int> region(static_cast<std::size_t>(w * h), -1);
        auto light = [&](int x, int y) {
            const COLORREF c = source.GetPixel(x, y);
            return GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 128;
        };
        std::vector<Box> drawn;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                if (region[static_cast<std::size_t>(y * w + x)] >= 0 || !light(x, y))
                    continue;
                const int id = static_cast<int>(drawn.size());
                int left = x, right = x, top = y, bottom = y;
                std::vector<POINT> todo{{x, y}};
                region[static_cast<std::size_t>(y * w + x)] = id;
                while (!todo.empty()) {
                    const POINT p = todo.back();
                    todo.pop_back();
                    left = std::min<int>(left, p.x), right = std::max<int>(right, p.x);
                    top = std::min<int>(top, p.y), bottom = std::max<int>(bottom, p.y);
                    for (const POINT n : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1},
                                          POINT{p.x, p.y - 1}}) {
                        if (n.x < 1 || n.y < 1 || n.x >= w - 1 || n.y >= h - 1)
                            continue;
                        int& r = region[static_cast<std::size_t>(n.y * w + n.x)];
                        if (r < 0 && light(n.x, n.y)) {
                            r = id;
                            todo.push_back(n);
                        }
                    }
                }
                drawn.push_back(
                    {((left + right + 1) / 2.0 - 1) / (w - 2), ((top + bottom + 1) / 2.0 - 1) / (h - 2)});
            }
        source.SelectObject(old);

        ASSERT_EQ(drawn.size(), panes.size()) << "panes in the picture";
        const auto byPlace = [](const Box& a, const Box& b) {
            return std::lround(a.y * 8) != std::lround(b.y * 8) ? a.y < b.y : a.x < b.x;
        };
        std::sort(panes.begin(), panes.end(), byPlace);
        std::sort(drawn.begin(), drawn.end(), byPlace);
        for (std::size_t i = 0; i < panes.size(); ++i) {
            EXPECT_NEAR(drawn[i].x, panes[i].x, 0.15) << "pane " << i << " across";
            EXPECT_NEAR(drawn[i].y, panes[i].y, 0.15) << "pane " << i << " down";
        }
    }
}

TEST_F(CvGraphTest, RecordedItemsWidenThePendingRangeAndAFlushDrawsOnlyThem) {
    // Room on the time axis for what comes.
    for (int i = kItems; i < 24; ++i)
        Record(i, i * 0.5, 50, 50);
    for (int i = 0; i < 24; ++i)
        time->m_values[i] = i * 0.5;
    time->ResetOrder();
    Hint({CjeHint::CursorCleared});
    Repaint();
    const auto before = Screen();
    int items[] = {10, 12, 11};
    for (int& item : items)
        Hint({CjeHint::ItemRecorded, nullptr, CjeHintItem{item}});
    EXPECT_EQ(view->GetPendingFirst(), 10);
    EXPECT_EQ(view->GetPendingLast(), 12);
    // New values for those items: the flush draws them over what the screen has.
    for (int item : items)
        chA->m_values[item] = 95;
    Hint({CjeHint::LoggerStopped});
    EXPECT_EQ(view->GetPendingFirst(), -1);
    EXPECT_EQ(view->GetPendingLast(), -1);
    const auto after = Screen();
    RECT allowed{};
    for (int item : {10, 11, 12}) {
        RECT r{};
        ASSERT_TRUE(view->Graph().GetItemRect(0, r, item));
        if (allowed.right <= allowed.left)
            allowed = r;
        allowed = RECT{std::min(allowed.left, r.left), std::min(allowed.top, r.top),
                       std::max(allowed.right, r.right), std::max(allowed.bottom, r.bottom)};
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (before[static_cast<std::size_t>(y) * kWidth + x] ==
                after[static_cast<std::size_t>(y) * kWidth + x])
                continue;
            (CRect(allowed).PtInRect(POINT{x, y}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(doc->Count(CjeHint::AxisChannelChanged), 0) << "nothing grew";
}

TEST_F(CvGraphTest, AnItemBeyondTheTimeAxisGrowsItAndRepaintsEverything) {
    Record(kItems, 35.0, 50, 50);
    int item = kItems;
    Hint({CjeHint::ItemRecorded, nullptr, CjeHintItem{item}});
    Hint({CjeHint::LoggerStopped});
    EXPECT_EQ(doc->Count(CjeHint::AxisChannelChanged), 1);
    EXPECT_GE(time->GetScale().GetShownRange().max, 35.0);
    EXPECT_EQ(view->GetPendingFirst(), -1);
    // Laid out again on the grown scale and painted at once.
    RECT update{};
    EXPECT_FALSE(view->GetUpdateRect(&update));
    EXPECT_GE(view->Graph().Pane(0).XAxis().GetChannel()->GetScale().shownMax, 35.0);
}

TEST_F(CvGraphTest, RegionModeCollectsDirtyRectanglesAndInvalidatesOnlyThose) {
    Graph().GetThrottle().Init(100, 4, true);
    view->EnsureLayout();
    ASSERT_TRUE(view->Graph().IsThrottled());
    int item = 5;
    Hint({CjeHint::ItemOverwrite, nullptr, CjeHintItem{item}});
    const RECT dirty = view->GetDirtyRect(0);
    EXPECT_GT(dirty.right, dirty.left);
    EXPECT_EQ(view->GetPendingFirst(), -1) << "an overwritten item is not new";
    Hint({CjeHint::ItemRecorded, nullptr, CjeHintItem{item}});
    EXPECT_EQ(view->GetPendingFirst(), 5);
    Repaint();
    view->FlushLiveUpdate();
    RECT update{};
    ASSERT_TRUE(view->GetUpdateRect(&update));
    EXPECT_EQ(view->GetDirtyRect(0).right, view->GetDirtyRect(0).left) << "emptied";
    EXPECT_EQ(view->GetPendingFirst(), -1);
    EXPECT_GE(update.left, dirty.left);
    EXPECT_LE(update.right, dirty.right);
    EXPECT_GE(update.top, dirty.top);
    EXPECT_LE(update.bottom, dirty.bottom);
}

TEST_F(CvGraphTest, HintsThatConcernOthersChangeNothing) {
    Repaint();
    int item = 3;
    Hint({CjeHint::ItemRecorded, nullptr, CjeHintItem{item}});
    CjeViewActivation other{nullptr, TRUE, nullptr, nullptr};
    Hint({CjeHint::CompactBegin});
    Hint({CjeHint::ViewActivated, nullptr, &other});
    EXPECT_EQ(view->GetPendingFirst(), 3) << "a rebuild would have dropped the pending items";
    RECT update{};
    EXPECT_FALSE(view->GetUpdateRect(&update));
    Hint({CjeHint::ModeChanged});
    EXPECT_EQ(view->GetPendingFirst(), -1);
    EXPECT_TRUE(view->GetUpdateRect(&update));
}

// A palette display whose first realisation remaps colours, as the first paint after another
// program took the system palette does; later ones find the palette in place.
class RemapOnceApp : public CaaApp {
public:
    RemapOnceApp() : CaaApp(u"palette display") {}
    bool SelectPalette(CDC* pDC, CPalette*& pPrevious) override {
        ++selections;
        if (remaps == 0)
            return CaaApp::SelectPalette(pDC, pPrevious);
        --remaps;
        m_bPaletteChanged = true;
        pPrevious = nullptr;
        return true;
    }
    int remaps = 1;
    int selections = 0;
};

TEST_F(CvGraphTest, APaletteRemapWhilePaintingSendsOneHintAndThenPaintsOnce) {
    const auto drawn = Screen();
    RemapOnceApp display;
    ASSERT_EQ(CaaGetApp(), &display);
    {
        // Wiped, the window shows the graph again only if a paint after the remap draws it.
        CClientDC dc(view.get());
        dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    }
    view->Invalidate(FALSE);
    Repaint();
    EXPECT_EQ(display.remaps, 0) << "the paint met the remap";
    EXPECT_EQ(doc->Count(CjeHint::ViewDisplay), 1);
    Repaint();
    EXPECT_EQ(CountDifferences(drawn, Screen()), 0) << "the next paint drew the whole graph";
    const int selections = display.selections;
    Repaint();
    Repaint();
    EXPECT_EQ(display.selections, selections) << "no repaint loop";
    EXPECT_FALSE(view->GetUpdateRect(nullptr, FALSE));
    EXPECT_EQ(doc->Count(CjeHint::ViewDisplay), 1);
}

// A real channel's store and the item channel's numbers are read a block at a time without
// asking for each item: what they give must be what the items give one by one.
TEST_F(CvGraphTest, BlockReadsOfARealAndTheItemChannelMatchThemItemByItem) {
    constexpr int B = CdwChannel::kBlockItems;
    CjeChannelReal real;
    real.SetKind(CjeSOBKind::CalcChannel);
    real.Truncate(40);
    for (int i = 0; i < 40; ++i)
        real.SetValue(i, 0.5 * i);
    CjeChannelItem items;
    CvGraphSource source(engine());
    for (CjeChannel* engineChannel : {static_cast<CjeChannel*>(&real), static_cast<CjeChannel*>(&items)}) {
        SCOPED_TRACE(engineChannel == &real ? "real" : "items");
        engineChannel->SetFirstItem(5);
        engineChannel->SetItemCount(30);
        CdwChannel* channel = source.Wrap(engineChannel);
        // Inside, across either end of the channel's items, and wholly outside them.
        for (const auto& [first, count] :
             {std::pair{8, 10}, std::pair{0, 12}, std::pair{25, 10}, std::pair{0, 40}, std::pair{32, 4}}) {
            std::vector<double> values(static_cast<std::size_t>(count));
            channel->GetValues(first, count, values.data());
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(values[static_cast<std::size_t>(i)], channel->GetValue(first + i)) << first + i;
        }
    }
    // The item channel's blocks: answered only where every item is one of the channel's.
    items.SetFirstItem(B + 3);
    items.SetItemCount(4 * B + 7);
    CdwChannel* channel = source.Wrap(&items);
    for (int b = 0; b <= 5; ++b) {
        CdwBlockSummary s;
        const bool inside = b * B >= items.GetFirstItem() && (b + 1) * B <= items.GetItemCount();
        ASSERT_EQ(channel->GetBlockSummary(b, s), inside) << b;
        if (inside) {
            EXPECT_EQ(s.min, channel->GetValue(b * B)) << b;
            EXPECT_EQ(s.max, channel->GetValue((b + 1) * B - 1)) << b;
            EXPECT_EQ(s.invalid, 0) << b;
        }
    }
}

// What the drawing may skip reading: a block's summary, where a real channel answers one,
// must be what its values say, after every kind of write to the store.
TEST_F(CvGraphTest, ARealChannelsBlockSummariesFollowItsValues) {
    constexpr int B = CdwChannel::kBlockItems;
    CjeChannelReal real;
    real.SetKind(CjeSOBKind::CalcChannel);
    real.Truncate(5 * B + 10);
    for (int i = 0; i < 5 * B + 10; ++i)
        real.SetValue(i, std::sin(i * 0.01) * 3);
    // A real value below the missing marks is no mark.
    real.SetValue(B + 9, -5e6);
    real.SetValue(2 * B + 7, kMissingValue);
    real.SetValue(3 * B + 1, std::nan(""));
    real.SetValue(4 * B + 2, HUGE_VAL);
    real.SetFirstItem(5);
    real.SetItemCount(5 * B + 10);
    CvGraphSource source(engine());
    CdwChannel* channel = source.Wrap(&real);
    // The summary the values of block b give, worked out item by item.
    auto expected = [&](int b) {
        CdwBlockSummary s{HUGE_VAL, -HUGE_VAL, 0};
        for (int i = b * B; i < (b + 1) * B; ++i) {
            const double v = channel->GetValue(i);
            if (IsMissingOrNonFinite(v)) {
                ++s.invalid;
                continue;
            }
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
        }
        return s;
    };
    auto check = [&](const char* when) {
        for (int b = 0; b <= 6; ++b) {
            CdwBlockSummary got;
            if (!channel->GetBlockSummary(b, got))
                continue;
            const CdwBlockSummary want = expected(b);
            EXPECT_EQ(got.invalid != 0, want.invalid != 0) << when << " block " << b;
            if (want.invalid == 0) {
                EXPECT_EQ(got.min, want.min) << when << " block " << b;
                EXPECT_EQ(got.max, want.max) << when << " block " << b;
            }
        }
    };
    CdwBlockSummary s;
    // Block 0 holds items before the channel's first, block 5 is not complete.
    EXPECT_FALSE(channel->GetBlockSummary(0, s));
    EXPECT_FALSE(channel->GetBlockSummary(5, s));
    ASSERT_TRUE(channel->GetBlockSummary(1, s));
    EXPECT_EQ(s.invalid, 0);
    for (int b : {2, 3, 4}) {
        ASSERT_TRUE(channel->GetBlockSummary(b, s)) << b;
        EXPECT_NE(s.invalid, 0) << "a missing, NaN or infinite value in block " << b;
    }
    check("at first");
    real.SetValue(B + 3, 100.0);
    check("after a value rose");
    // Cut into block 1 and grown back to the same size before anything asked again.
    real.Truncate(B + 20);
    real.Truncate(5 * B + 10);
    real.SetItemCount(5 * B + 10);
    check("after a cut and regrowth");
    ASSERT_TRUE(channel->GetBlockSummary(1, s));
    EXPECT_NE(s.invalid, 0) << "the regrown items are missing";
}

TEST_F(CvGraphTest, CursorCommandsStepTheCursor) {
    Cursor().SetToolMode(1024);
    ASSERT_TRUE(Cursor().shown);
    Cursor().GoToItem(5);
    const int start = Cursor().position.item;
    view->OnCmdMsg(33625, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Cursor().position.item, start + 1);
    view->OnCmdMsg(33626, CN_COMMAND, nullptr, nullptr);
    view->OnCmdMsg(33626, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Cursor().position.item, start - 1);
}

struct UpdateRecorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
};

bool AcceptCaption(CjeCaptionEditRequest& request) {
    request.caption->m_text = u"Peak of the run";
    return true;
}

TEST_F(CvGraphTest, CaptionIsDisabledWhileLoggingAndOtherwiseFollowsTheMouseUntilPlaced) {
    engine().SelectLogger();
    CjeLoggerPart* logger = engine().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    UpdateRecorder ui;
    ui.m_nID = 33606;
    logger->m_state = CjeLoggerState::Running;
    view->OnCmdMsg(33606, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_FALSE(ui.enabled);
    logger->m_state = CjeLoggerState::Idle;
    view->OnCmdMsg(33606, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.enabled);

    doc->seams.dialogs.caption = &AcceptCaption;
    view->OnCmdMsg(33606, CN_COMMAND, nullptr, nullptr);
    doc->seams.dialogs.caption = nullptr;
    auto* caption = dynamic_cast<CjeCaption*>(Cursor().caption);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Cursor().toolMode, 6);
    EXPECT_EQ(doc->Count(CjeHint::CursorTracking), 1);
    // Sized by its text: wider than tall, and a sensible part of the pane.
    CjeCaptionPoint anchor, box, size;
    caption->GetPosition(anchor, box, size, nullptr, nullptr);
    EXPECT_GT(size.x, size.y * 0.8);
    EXPECT_GT(size.x, 0.05);
    EXPECT_LT(size.x, 0.8);

    // The caption's box follows the pointer.
    const POINT p1 = PointOf(0, 5, 60), p2 = PointOf(0, 12, 30);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p1.x, p1.y));
    const auto first = Cursor().position.points;
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p2.x, p2.y));
    const auto second = Cursor().position.points;
    EXPECT_NE(first[2], second[2]);
    EXPECT_GT(second[2], first[2]) << "further right";
}

TEST_F(CvGraphTest, CaptionWithoutALaidOutGraphOrCancelledMakesNothing) {
    const int before = static_cast<int>(engine().GetSys()->GetAll().Count());
    view->OnCmdMsg(33606, CN_COMMAND, nullptr, nullptr); // no dialog: cancelled
    EXPECT_EQ(static_cast<int>(engine().GetSys()->GetAll().Count()), before);
    EXPECT_NE(Cursor().toolMode, 6);
}

} // namespace
