#include "core/CxxDateText.h"
#include "core/CxxTiling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

RECT Rect(LONG l, LONG t, LONG r, LONG b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::int64_t Area(const RECT& r) {
    return static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
}

std::vector<RECT*> Pointers(std::vector<RECT>& rects) {
    std::vector<RECT*> p;
    for (auto& r : rects)
        p.push_back(&r);
    return p;
}

TEST(CxxTilingTest, OneItemFillsTheArea) {
    RECT area = Rect(10, 20, 810, 620);
    std::vector<RECT> rects{Rect(0, 0, 5, 5)};
    auto p = Pointers(rects);
    TileRectangles(area, p.data(), 1, 100, 100);
    EXPECT_TRUE(Same(rects[0], area));
}

TEST(CxxTilingTest, TwoSquaresStandSideBySideInAWideArea) {
    RECT area = Rect(0, 0, 800, 400);
    // The second square lies further right: the first takes the left half.
    std::vector<RECT> rects{Rect(0, 0, 100, 100), Rect(300, 0, 400, 100)};
    auto p = Pointers(rects);
    TileRectangles(area, p.data(), 2, 0, 0);
    EXPECT_TRUE(Same(rects[0], Rect(0, 0, 400, 400)));
    EXPECT_TRUE(Same(rects[1], Rect(400, 0, 800, 400)));

    // Equal centres: the first goes right.
    rects = {Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)};
    p = Pointers(rects);
    TileRectangles(area, p.data(), 2, 0, 0);
    EXPECT_TRUE(Same(rects[0], Rect(400, 0, 800, 400)));
    EXPECT_TRUE(Same(rects[1], Rect(0, 0, 400, 400)));

    // Two squares in a tall area are stacked.
    rects = {Rect(0, 0, 100, 100), Rect(0, 300, 100, 400)};
    p = Pointers(rects);
    TileRectangles(Rect(0, 0, 300, 900), p.data(), 2, 0, 0);
    EXPECT_TRUE(Same(rects[0], Rect(0, 0, 300, 450)));
    EXPECT_TRUE(Same(rects[1], Rect(0, 450, 300, 900)));
}

TEST(CxxTilingTest, MinimumWidthWins) {
    std::vector<RECT> rects{Rect(0, 0, 100, 100), Rect(300, 0, 400, 100)};
    auto p = Pointers(rects);
    // Half of 800 would be 400; 800 - 500 = 300 is raised to the minimum 500.
    TileRectangles(Rect(0, 0, 800, 400), p.data(), 2, 500, 0);
    EXPECT_EQ(rects[0].right - rects[0].left, 500);
    EXPECT_EQ(rects[1].left, 500);
}

// Tiling windows that are already tiled leaves them where they are: a window's share of the
// area, in single precision, must not cost it a pixel at every tiling.
TEST(CxxTilingTest, TilingATiledArrangementAgainKeepsIt) {
    struct Case {
        RECT area;
        std::vector<RECT> tiled;
    } cases[] = {
        // A window down the right side beside two stacked ones.
        {Rect(118, 65, 692, 670),
         {Rect(118, 65, 409, 293), Rect(118, 293, 409, 670), Rect(409, 65, 692, 670)}},
        {Rect(0, 0, 1160, 850), {Rect(0, 0, 580, 320), Rect(0, 320, 580, 850), Rect(580, 0, 1160, 850)}},
        {Rect(0, 0, 574, 605), {Rect(0, 0, 283, 605), Rect(283, 0, 574, 605)}},
    };
    for (const Case& c : cases) {
        std::vector<RECT> rects = c.tiled;
        for (int again = 0; again < 3; ++again) {
            auto p = Pointers(rects);
            TileRectangles(c.area, p.data(), static_cast<int>(p.size()), 16, 16);
            for (std::size_t i = 0; i < rects.size(); ++i)
                EXPECT_TRUE(Same(rects[i], c.tiled[i]))
                    << "window " << i << " at tiling " << again + 1 << ": " << rects[i].left << ", "
                    << rects[i].top << ", " << rects[i].right << ", " << rects[i].bottom;
        }
    }
}

// Without minimum sizes the tiles cover the area exactly, whatever the windows were.
TEST(CxxTilingTest, TilesPartitionTheArea) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-200, 1200), count(1, 7);
    const RECT area = Rect(0, 0, 1000, 600);
    for (int round = 0; round < 300; ++round) {
        std::vector<RECT> rects(static_cast<std::size_t>(count(rng)));
        for (auto& r : rects) {
            int x = coord(rng), y = coord(rng);
            // Some windows are minimised to nothing, some inverted.
            r = Rect(x, y, x + coord(rng) / 3, y + coord(rng) / 4);
        }
        auto p = Pointers(rects);
        TileRectangles(area, p.data(), static_cast<int>(p.size()), 0, 0);
        std::int64_t total = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const RECT& a = rects[i];
            ASSERT_GE(a.left, area.left);
            ASSERT_GE(a.top, area.top);
            ASSERT_LE(a.right, area.right);
            ASSERT_LE(a.bottom, area.bottom);
            // A minimised window may get a strip of nothing (its share is its area).
            ASSERT_GE(Area(a), 0);
            total += Area(a);
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const RECT& b = rects[j];
                bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
                ASSERT_TRUE(apart) << "round " << round;
            }
        }
        ASSERT_EQ(total, Area(area)) << "round " << round;
    }
}

TEST(CxxTilingTest, EmptyAreasAndHugeMinimaStayInRange) {
    std::vector<RECT> rects{Rect(0, 0, 0, 0), Rect(5, 5, 5, 5), Rect(9, 9, 1, 1), Rect(0, 0, 10, 10)};
    auto p = Pointers(rects);
    TileRectangles(Rect(0, 0, 0, 0), p.data(), 4, 0, 0);
    for (const auto& r : rects)
        EXPECT_TRUE(Same(r, Rect(0, 0, 0, 0)));

    // A minimum beyond the area (and beyond the coordinate range) gives the first window
    // all of it; the coordinates are clamped instead of overflowing.
    rects = {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)};
    p = Pointers(rects);
    const RECT area = Rect(INT32_MAX - 10, 0, INT32_MAX, 10);
    TileRectangles(area, p.data(), 2, INT32_MAX, INT32_MAX);
    EXPECT_LE(rects[0].top, area.top);
    EXPECT_GE(rects[0].bottom, area.bottom);
    EXPECT_EQ(rects[0].left, area.left);
    EXPECT_EQ(rects[0].right, area.right);
}

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    EXPECT_EQ(MakeTimeValue(t, year, month, day, hour, minute, second, -1), 1);
    return t;
}

TEST(CxxDateTextTest, MakeTimeValueChecksItsFields) {
    std::tm t = Moment(2009, 4, 31, 10, 0, 0);
    EXPECT_EQ(t.tm_mon, 4);
    EXPECT_EQ(t.tm_mday, 1);

    struct Case {
        int year, month, day, hour, minute, second, daylight;
    } refused[] = {
        {2009, 13, 1, 0, 0, 0, 0}, {2037, 1, 1, 0, 0, 0, 0}, {1969, 12, 31, 0, 0, 0, 0},
        {2009, 0, 1, 0, 0, 0, 0},  {2009, 1, 0, 0, 0, 0, 0}, {2009, 1, 1, 24, 0, 0, 0},
        {2009, 1, 1, 0, 60, 0, 0}, {2009, 1, 1, 0, 0, 0, 2},
    };
    for (const auto& c : refused) {
        std::tm out{};
        std::time_t before = std::time(nullptr);
        EXPECT_EQ(MakeTimeValue(out, c.year, c.month, c.day, c.hour, c.minute, c.second, c.daylight), 0);
        std::time_t got = std::mktime(&out);
        EXPECT_LE(std::abs(got - before), 5);
    }
}

TEST(CxxDateTextTest, AddSecondsCrossesTheYear) {
    std::tm t = Moment(2010, 1, 1, 0, 0, 30);
    ASSERT_EQ(AddSecondsToTime(t, -60), 1);
    EXPECT_EQ(t.tm_year, 109);
    EXPECT_EQ(t.tm_mon, 11);
    EXPECT_EQ(t.tm_mday, 31);
    EXPECT_EQ(t.tm_hour, 23);
    EXPECT_EQ(t.tm_min, 59);
    EXPECT_EQ(t.tm_sec, 30);
}

TEST(CxxDateTextTest, WeekdayAndTime) {
    std::tm t{};
    t.tm_wday = 1;
    t.tm_hour = 14;
    t.tm_min = 5;
    CxxTString s;
    FormatWeekdayTime(t, s);
    EXPECT_EQ(s, CxxTString(u"MON:14:05"));
    t.tm_wday = 7;
    t.tm_hour = 9;
    t.tm_min = 30;
    FormatWeekdayTime(t, s);
    EXPECT_EQ(s, CxxTString(u"09:30"));
    // 3 March 2009 was a Tuesday.
    FormatWeekdayTime(Moment(2009, 3, 3, 8, 7, 0), s);
    EXPECT_EQ(s, CxxTString(u"TUE:08:07"));
}

} // namespace
