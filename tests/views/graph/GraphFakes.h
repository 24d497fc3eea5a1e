// Stand-ins for the engine objects the Graph window's picture reads: channels over tables
// of values (keeping block extremes as data arrive, as the engine's channels will), orders,
// lines, captions and a document; and a memory surface to draw into.
#pragma once

#include "core/CxxFontSpec.h"
#include "platform/gdi/CDC.h"
#include "views/graph/CdwGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// Items in the order of recording, or in a given order.
class FakeOrder : public CdwOrder {
public:
    // A count of 0 or more means recording order, where position and item are the same number. The
    // list constructor stores -1 to say that m_items decides instead.
    explicit FakeOrder(int count) : m_count(count) {}
    explicit FakeOrder(std::vector<int> items) : m_items(std::move(items)), m_count(-1) {}
    int GetSize() const override { return m_count >= 0 ? m_count : static_cast<int>(m_items.size()); }
    int ItemAtPosition(int p) const override {
        if (p < 0 || p >= GetSize())
            return -1;
        return m_count >= 0 ? p : m_items[static_cast<std::size_t>(p)];
    }
    // For a given list this searches from the start, so its cost grows with the list. An item the
    // list does not hold gives -1.
    int PositionOfItem(int item) const override {
        if (m_count >= 0)
            return item >= 0 && item < m_count ? item : -1;
        auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }
    bool IsRecordingOrder() const override { return m_count >= 0; }
    bool HoldsEveryItem() const override { return IsRecordingOrder() || holdsEveryItem; }
    bool IsRecordingOrderWithGapsLast() const override { return IsRecordingOrder() || gapsLast; }
    // FakeChannel calls this as items arrive. On an order made from a list it would switch to
    // recording order, because the count would no longer be negative.
    void SetCount(int n) { m_count = n; }
    // What a given order tells of itself; the tests set what holds.
    bool holdsEveryItem = false;
    // Recording order answers yes to both questions whatever these flags say. For a list they are
    // taken on trust, not checked against m_items.
    bool gapsLast = false;

private:
    std::vector<int> m_items;
    int m_count;
};

// Prepare ignores its arguments and computes nothing: a test fills samples itself and sets
// drawable to choose the answer.
class FakeLine : public CdwLine {
public:
    int kind = 0;
    bool drawable = true;
    std::vector<double> samples;
    bool Prepare(CdwChannel*, bool) override { return drawable; }
    int GetKind() const override { return kind; }
    const std::vector<double>& GetSamples() const override { return samples; }
};

// Ticks as the engine's scale makes them: minor and labelled steps from the span's decade.
inline void ComputeFakeTicks(CdwScale& s) {
    // Taking the smaller and larger end gives a reversed scale the same ascending ticks. Dividing
    // by the factor puts the ticks in scaled units, so the factor must not be zero.
    const double lo = std::min(s.shownMin, s.shownMax) / s.factor,
                 hi = std::max(s.shownMin, s.shownMax) / s.factor;
    s.tickCount = 0;
    s.firstLabelled = 0;
    s.labelStep = 1;
    const double d = hi - lo;
    // Written as a negation so that a NaN span ends here as well as an empty one, with a single
    // tick.
    if (!(d > 0)) {
        s.ticks[s.tickCount++] = lo;
        return;
    }
    // e is a hundredth of the span's decade, so u lies from 100 up to 1000 and picks the steps. A
    // span of 10 gives e = 0.1 and u = 100, hence minor ticks every 0.5 and labels every 2.
    const double e = std::pow(10.0, std::floor(std::log10(d))) / 100;
    const double u = d / e;
    double minor = 50 * e, labelled = 200 * e;
    if (u < 121)
        minor = 5 * e, labelled = 20 * e;
    else if (u < 300)
        minor = 10 * e, labelled = 50 * e;
    else if (u < 600)
        minor = 20 * e, labelled = 100 * e;
    // Rounded because the quotient of two decimal steps may fall just beside the whole number,
    // here 2 / 0.5 = 4.
    s.labelStep = static_cast<int>(std::lround(labelled / minor));
    // The small tolerance keeps a tick that lies on the lower end when the division comes out
    // slightly above a whole number. The loop allows the same at the upper end.
    const long long k0 = static_cast<long long>(std::ceil(lo / minor - 1e-9));
    s.firstLabelled = -1;
    // Each tick is a multiple of the step, not a running sum, so rounding errors do not pile up.
    for (long long k = k0; s.tickCount < CdwScale::kMaxTicks && k * minor <= hi + minor * 1e-9; ++k) {
        // Labels fall on multiples of the labelled step, not on the first tick. From -5 to 5 the
        // ticks start at k = -10, and the first k divisible by 4 is -8, so tick 2 at -4 is the
        // first labelled.
        if (s.firstLabelled < 0 && k % s.labelStep == 0)
            s.firstLabelled = s.tickCount;
        s.ticks[s.tickCount++] = k * minor;
    }
    // No labelled multiple fell inside the span; index 0 keeps the field usable as an index.
    if (s.firstLabelled < 0)
        s.firstLabelled = 0;
}

// A channel over a plain table of values. The public switches let a test send the same data
// through different reading paths: useBlocks withholds the block summaries and inPlace forces the
// values to be copied.
class FakeChannel : public CdwChannel {
public:
    FakeChannel(std::u16string name, std::u16string units, COLORREF colour)
        : m_name(std::move(name)), m_units(std::move(units)), colour(colour) {}

    // --- data ---
    void SetValues(std::vector<double> v) {
        // Refilling through Append rebuilds the block summaries together with the values, so the
        // two cannot disagree.
        m_values.clear();
        m_blocks.clear();
        for (double x : v)
            Append(x);
    }
    // One new item: the block it falls in gets its extremes updated.
    void Append(double v) {
        const std::size_t i = m_values.size();
        m_values.push_back(v);
        // A new block starts with its extremes inverted, so its first valid value sets both. A
        // block with no valid value keeps min above max, and its invalid count equals its number
        // of items.
        if (i % kBlockItems == 0)
            m_blocks.push_back(CdwBlockSummary{HUGE_VAL, -HUGE_VAL, 0});
        CdwBlockSummary& b = m_blocks.back();
        // Gaps are only counted; an infinite value let into the extremes would widen them for the
        // whole block.
        if (IsMissingOrNonFinite(v)) {
            ++b.invalid;
        } else {
            b.min = std::min(b.min, v);
            b.max = std::max(b.max, v);
        }
        recording.SetCount(static_cast<int>(m_values.size()));
    }
    // lo may be larger than hi, which gives a reversed scale.
    void SetRange(double lo, double hi) {
        scale.shownMin = lo;
        scale.shownMax = hi;
    }

    // --- CdwChannel ---
    double GetValue(int item) const override {
        return item >= 0 && item < static_cast<int>(m_values.size())
                   ? m_values[static_cast<std::size_t>(item)]
                   : kMissingValue;
    }
    const double* ValuesInPlace(int first, int count) const override {
        // Subtracting the count from the size avoids overflow in first + count and also refuses a
        // count larger than the table. Null tells the caller to copy. A lent pointer holds only
        // until the values are next changed, as the vector may then move.
        if (!inPlace || first < 0 || count <= 0 || first > static_cast<int>(m_values.size()) - count)
            return nullptr;
        return m_values.data() + first;
    }
    int GetItemCount() const override { return static_cast<int>(m_values.size()); }
    bool GetBlockSummary(int block, CdwBlockSummary& out) const override {
        // Only full blocks are told of. The last block stays unreported until its final item
        // arrives, so its items have to be read singly.
        if (!useBlocks || block < 0 || (block + 1) * static_cast<std::size_t>(kBlockItems) > m_values.size())
            return false;
        out = m_blocks[static_cast<std::size_t>(block)];
        return true;
    }
    bool IsShown() const override { return shown; }
    bool IsItemOrTime() const override { return itemOrTime; }
    COLORREF GetColour() const override { return colour; }
    CxxTString GetName() const override { return m_name; }
    CxxTString GetUnits() const override { return m_units; }
    CdwScale& GetScale() override { return scale; }
    void UpdateScaleFigures() override { ComputeFakeTicks(scale); }
    CxxTString FormatTick(double tick) const override { return CxxFormat(u"%g", tick); }
    CxxTString GetFactorText() const override { return factorText; }
    // The channel's own recording order serves until a test sets another. That one is not owned
    // and must outlive its use.
    CdwOrder* GetOrder() override { return order ? order : &recording; }
    CdwLine* GetLine(int i) override { return i >= 0 && i < 3 ? lines[i] : nullptr; }

    std::u16string m_name, m_units;
    COLORREF colour;
    bool shown = true;
    bool itemOrTime = false;
    bool useBlocks = true;
    // Whether the values are lent in place, as a channel's store lends them; else copied.
    bool inPlace = true;
    CdwScale scale;
    CxxTString factorText;
    FakeOrder recording{0};
    CdwOrder* order = nullptr;
    CdwLine* lines[3] = {};

private:
    std::vector<double> m_values;
    std::vector<CdwBlockSummary> m_blocks;
};

class FakeCaption : public CdwCaption {
public:
    CjeSOBKind kind = CjeSOBKind::GraphCaption;
    bool shownIn[3] = {true, true, true};
    CdwCaptionPlace place;
    bool pointer = false;
    CxxTString text;
    int fontHeight = 0;

    CjeSOBKind GetKind() const override { return kind; }
    bool PlaceInPane(int, bool, int pane, CdwChannel*, CdwChannel*, CdwChannel*,
                     CdwCaptionPlace& out) const override {
        // The place is filled in even when the answer is no. The pane number must be 0 to 2, as it
        // indexes shownIn unchecked.
        out = place;
        return shownIn[pane];
    }
    bool HasPointer() const override { return pointer; }
    CxxTString GetText() const override { return text; }
    int GetFontHeight() const override { return fontHeight; }
    void SetFontHeight(int h) override { fontHeight = h; }
};

inline CxxFontSpec GraphFont(int height = 80) {
    CxxFontSpec spec;
    spec.FromText(CxxFormat(u"%d,0,0,0,0,400,0,0,0,0,7,32,2,0,Arial", height));
    return spec;
}

// The channels and captions are borrowed pointers, so whoever fills the lists keeps the objects
// alive.
class FakeDoc : public CdwGraphDoc {
public:
    std::vector<CdwChannel*> channels;
    CdwChannel* itemChannel = nullptr;
    bool zone = false;
    std::vector<CdwCaption*> captions;
    CxxTString footer;
    int labelStyle = 1;
    CxxFontSpec font = GraphFont();

    const std::vector<CdwChannel*>& GetChannels() const override { return channels; }
    CdwChannel* GetItemChannel() const override { return itemChannel; }
    bool GetZoneFlag() const override { return zone; }
    std::vector<CdwCaption*> GetCaptions() const override { return captions; }
    CxxTString GetFooterText() const override { return footer; }
    int GetUnitLabelStyle() const override { return labelStyle; }
    const CxxFontSpec& GetGraphFont() const override { return font; }
};

// A memory DC over a white 32-bit bitmap, with the pixels read back in one piece.
struct GraphSurface {
    CDC dc;
    CBitmap bitmap;
    int width, height;
    GraphSurface(int w, int h) : width(w), height(h) {
        // A new memory DC holds only a one-pixel monochrome bitmap, so the 32-bit bitmap has to be
        // selected before anything is drawn, Clear included.
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        Clear();
    }
    void Clear() { dc.PatBlt(0, 0, width, height, WHITENESS); }
    // 0x00RRGGBB per pixel, rows from the top.
    std::vector<std::uint32_t> Bits() const {
        // Rows of 32-bit pixels need no padding, so pixel (x, y) is at y * width + x. The top byte
        // carries no colour and is masked off, or it could make equal pictures differ.
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
        bitmap.GetBitmapBits(static_cast<DWORD>(out.size() * 4), out.data());
        for (auto& p : out)
            p &= 0xFFFFFF;
        return out;
    }
    // A COLORREF has red in its low byte, the reverse of Bits: pure red is 0x0000FF here and
    // 0xFF0000 there.
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    bool Ink(int x, int y) const { return At(x, y) != RGB(255, 255, 255); }
};

// Pixel by pixel difference of two pictures of one size.
inline int CountDifferences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    // Pixels that one picture has and the other lacks count as different, so pictures of unequal
    // size never compare as equal.
    return n + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

// A document with a time channel and the graph part and cursor of a picture.
struct GraphWorld {
    // Members are destroyed in reverse order, so the graph goes first, before the part, cursor,
    // document and channels it was given pointers to.
    FakeChannel time{u"Time", u"s", 0x02000000};
    // Held by pointer so that the channels stay where they are when the vector grows; the document
    // and the tests keep their addresses.
    std::vector<std::unique_ptr<FakeChannel>> owned;
    FakeDoc doc;
    CdwGraphPart part;
    CdwCursor cursor;
    CdwGraph graph;

    GraphWorld() {
        // The time is the item channel and fills slots 6 to 8, but it is not in the document's
        // channel list, which AddChannel alone extends.
        doc.itemChannel = &time;
        part.doc = &doc;
        part.param.slots[6] = part.param.slots[7] = part.param.slots[8] = &time;
    }
    // Times 0, 1, 2 ... for n items, shown from 0 to n - 1.
    void SetTimes(int n, double step = 1.0) {
        std::vector<double> t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            t[static_cast<std::size_t>(i)] = i * step;
        time.SetValues(std::move(t));
        // The end is computed just as the last item's time is, so that item lies exactly on the
        // edge of the range: 400 items at a step of 0.05 end at 19.95.
        time.SetRange(0, (n - 1) * step);
    }
    FakeChannel& AddChannel(std::u16string name, std::u16string units, COLORREF colour, double lo,
                            double hi) {
        owned.push_back(std::make_unique<FakeChannel>(std::move(name), std::move(units), colour));
        FakeChannel& c = *owned.back();
        c.SetRange(lo, hi);
        doc.channels.push_back(&c);
        return c;
    }
    // The graph gets the addresses of part and cursor, so tests can change part.param afterwards
    // and the next drawing follows it. The world must stay in place from here on.
    void Attach() { graph.Attach(&part, &cursor); }
};
