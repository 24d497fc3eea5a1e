/*
 * Exercises the parameters that decide which channel sits on the left, right and x axis of three
 * panes, and how those choices are stored. The tests fill the public slot arrays directly, call an
 * operation, then compare the slots, the format, the return value or the message boxes shown. The
 * storing tests write to one archive and load its bytes through a second, and both must register
 * the same channels in the same order for references to resolve. Program-wide state such as the
 * message box hook, the version class and the rotation counter is held by scope objects that put
 * the former value back.
 */
#include "engine/analysis/CjeGraphParam.h"

#include "engine/document/parts/CjeVersionClass.h"
#include "platform/windows/MessageBox.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cje_graph_param_test {

namespace {

// Records every box the code shows.
class RecordedBoxes {
public:
    // The hook captures this, so the object must stay in place while it is installed. Answering
    // IDOK lets the code under test carry on without a user, and the former hook is kept for the
    // destructor.
    RecordedBoxes() {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            texts.push_back(request.text);
            return IDOK;
        });
    }
    ~RecordedBoxes() { SetMessageBoxHook(m_previous); }
    std::vector<std::u16string> texts;

private:
    MessageBoxHook m_previous;
};

// Keeps a program-wide value for one test and puts it back.
template <class T>
class Restore {
public:
    // Copies the value without changing it; the test assigns the new value itself. The reference
    // is written to in the destructor, so the value must outlive this object.
    explicit Restore(T& value) : m_value(value), m_saved(value) {}
    ~Restore() { m_value = m_saved; }

private:
    T& m_value;
    T m_saved;
};

// Sets the version class for a scope. The old value is read in the initializer list, before the
// body overwrites it, and the destructor restores it even when a failed ASSERT leaves the test
// early.
class VersionClassScope {
public:
    explicit VersionClassScope(std::int32_t value) : m_saved(GetVersionClass()) { SetVersionClass(value); }
    ~VersionClassScope() { SetVersionClass(m_saved); }

private:
    std::int32_t m_saved;
};

// The channels a test places on axes. The names a to d differ on purpose: two channels with the
// same name can count as the same quantity, which changes whether a right axis is needed.
struct Channels {
    Channels() {
        time.SetKind(CjeSOBKind::TimeChannel);
        item.SetKind(CjeSOBKind::ItemChannel);
        // Starts the channels without rows; a test that depends on recorded values sets the counts
        // itself.
        for (TestChannel* c : all())
            c->SetItemCount(0);
        a.SetName(u"a");
        b.SetName(u"b");
        c.SetName(u"c");
        d.SetName(u"d");
    }
    // The order here is the order of registration in an archive, so it has to be the same for
    // storing and loading.
    std::vector<TestChannel*> all() { return {&time, &item, &a, &b, &c, &d}; }
    TestChannel time, item, a, b, c, d;
};

// Writes a class header by hand: a 16-bit version, a 16-bit name length and the name without its
// terminating zero. "CjeGraphParam" gives a length of 13. This lets a test produce versions that
// Serialize itself no longer writes.
void WriteHeader(CxxArchive& ar, const char* name, int version) {
    ar.WriteUInt16(static_cast<std::uint16_t>(version));
    ar.WriteUInt16(static_cast<std::uint16_t>(std::strlen(name)));
    ar.WriteOrFail(name, 1, std::strlen(name));
}

// Null is passed here too, for a slot that the stored data leaves empty.
void WriteRef(CxxArchive& ar, CjeChannel* channel) {
    ArchiveWriteObjectPtr(ar, channel);
}

// Call this on an archive before anything is written to or read from it. A reference stored by one
// archive then comes back as the same channel object in another, which the pointer comparisons
// rely on.
void Register(CxxArchive& ar, Channels& ch) {
    for (TestChannel* c : ch.all())
        ArchiveRegisterObject(ar, static_cast<CjeChannel*>(c));
}

} // namespace

// Runs one setter per table row on pane 0. A row either swaps channels so that no two axes clash,
// or is refused with a box and leaves slots and format as they were.
TEST(CjeGraphParam, AxisChoicesSwapOrRefuse) {
    Channels ch;
    struct Case {
        const char* what;
        int layout;
        int format;
        // The slots of pane 0 before the call.
        CjeChannel *l, *r, *x;
        // The expectations read index 0 of the slot arrays, so a row with another pane would need
        // them changed as well.
        int pane;
        char slot; // 'l', 'r', 'x'
        CjeChannel* channel;
        // The slots expected after the call; a refused row repeats the starting ones.
        CjeChannel *el, *er, *ex;
        int eformat;
        // Null means that the call succeeds and shows no box.
        const char16_t* box;
    };
    // In the first row, moving time to the right would send the old right channel a to x, where it
    // clashes with left a, so the call is refused. When x was time and a y channel takes its
    // place, time does not move to a y slot: from a, b, time, choosing a for x gives b, b, a, and
    // the format loses its right axis, stored 2 becoming 0. With value channel c on x, the same
    // choice gives c, b, a and keeps format 4.
    const Case cases[] = {
        {"x made the right channel while right equals left", 0, 1, &ch.a, &ch.a, &ch.time, 0, 'r', &ch.time,
         &ch.a, &ch.a, &ch.time, 1, u"Y and X axes must use different channels."},
        {"left made the right channel while right equals x", 0, 2, &ch.a, &ch.b, &ch.b, 0, 'r', &ch.a, &ch.a,
         &ch.b, &ch.b, 2, u"Left and right axes must use different channels."},
        {"the right channel again while it is the left", 0, 2, &ch.a, &ch.a, &ch.time, 0, 'r', &ch.a, &ch.a,
         &ch.a, &ch.time, 2, u"Left and right axes must use different channels."},
        {"right made the left swaps, format kept", 0, 2, &ch.a, &ch.b, &ch.time, 0, 'l', &ch.b, &ch.b, &ch.a,
         &ch.time, 2, nullptr},
        {"x made the right: x takes the old right, the axis appears", 0, 1, &ch.a, &ch.b, &ch.time, 0, 'r',
         &ch.time, &ch.a, &ch.time, &ch.b, 4, nullptr},
        {"left made x over time: the old right moves left", 0, 2, &ch.a, &ch.b, &ch.time, 0, 'x', &ch.a,
         &ch.b, &ch.b, &ch.a, 0, nullptr},
        {"left made x over a value channel: the old x moves left", 0, 4, &ch.a, &ch.b, &ch.c, 0, 'x', &ch.a,
         &ch.c, &ch.b, &ch.a, 4, nullptr},
        {"right made x over time: the old left moves right", 0, 4, &ch.a, &ch.b, &ch.time, 0, 'x', &ch.b,
         &ch.a, &ch.a, &ch.b, 1, nullptr},
    };
    for (const Case& c : cases) {
        CjeGraphParam p;
        p.paneLayout = c.layout;
        p.format = ChartFormatOfStored(c.format);
        // The other panes as a shared x leaves them: on the same x, with two channels.
        p.left = {c.l, &ch.c, &ch.c};
        p.right = {c.r, &ch.d, &ch.d};
        p.x = {c.x, c.x, c.x};
        // Made anew for each row, so that the count of one box below belongs to this call alone.
        RecordedBoxes boxes;
        bool changed = c.slot == 'l'
                           ? p.SetLeft(c.pane, c.channel)
                           : (c.slot == 'r' ? p.SetRight(c.pane, c.channel) : p.SetX(c.pane, c.channel));
        EXPECT_EQ(changed, c.box == nullptr) << c.what;
        EXPECT_EQ(p.left[0], c.el) << c.what;
        EXPECT_EQ(p.right[0], c.er) << c.what;
        EXPECT_EQ(p.x[0], c.ex) << c.what;
        EXPECT_EQ(StoredChartFormat(p.format), c.eformat) << c.what;
        if (c.box) {
            // Stops the test here if no box came, because the next line reads the first text.
            ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
            EXPECT_EQ(boxes.texts[0], c.box) << c.what;
        } else {
            EXPECT_TRUE(boxes.texts.empty()) << c.what;
        }
    }
}

// In layout 1 a new x for pane 1 reaches the other two slots as well, even the third one, which a
// two-pane layout does not use. In layout 3 each pane has its own x, so panes 0 and 2 keep time.
TEST(CjeGraphParam, PanesShareTheXChannelExceptWithSeparateXAxes) {
    Channels ch;
    for (int layout : {1, 3}) {
        CjeGraphParam p;
        p.paneLayout = layout;
        for (std::size_t k = 0; k < 3; ++k) {
            p.left[k] = &ch.a;
            p.right[k] = &ch.b;
            p.x[k] = &ch.time;
        }
        EXPECT_TRUE(p.SetX(1, &ch.c));
        EXPECT_EQ(p.x[1], &ch.c);
        EXPECT_EQ(p.x[0], layout == 3 ? &ch.time : &ch.c) << layout;
        EXPECT_EQ(p.x[2], layout == 3 ? &ch.time : &ch.c) << layout;
    }
}

// The steps build on one another: each works on the slots and format left by the one before. At
// the start each used pane has the same channel left and right, so c is not shown anywhere.
TEST(CjeGraphParam, RightAxisOperationsAndQueries) {
    Channels ch;
    CjeGraphParam p;
    p.paneLayout = 1;
    p.left = {&ch.a, &ch.b, nullptr};
    p.right = {&ch.a, &ch.b, nullptr};
    p.x = {&ch.time, &ch.time, nullptr};
    EXPECT_FALSE(p.ShowsChannel(&ch.c));
    EXPECT_EQ(p.PaneOf(&ch.b), 1);
    // The partner of a y channel is the x channel of its pane.
    EXPECT_EQ(p.GetPartner(&ch.b), &ch.time);
    EXPECT_TRUE(p.IsXChannel(&ch.time));

    // The partner picks the pane: b is found on pane 1, so c goes to the right slot there and pane
    // 0 keeps a. The format gains a right axis, still starting from zero.
    EXPECT_TRUE(p.AddRightOfPartner(&ch.b, &ch.c));
    EXPECT_EQ(p.right[1], &ch.c);
    EXPECT_EQ(p.right[0], &ch.a);
    EXPECT_EQ(p.format, ChartFormat::TwoAxesFromZero);
    EXPECT_TRUE(p.ShowsChannel(&ch.c));
    EXPECT_FALSE(p.AddRightOfPartner(&ch.b, &ch.c)) << "already shown";
    EXPECT_TRUE(p.PutOnRightAxisOfPane(1, &ch.c)) << "already on the right: a change without storing";
    EXPECT_FALSE(p.PutOnRightAxisOfPane(1, &ch.time)) << "the x channel";

    // Channel c was only on the right of pane 1, so without a right axis it no longer counts as
    // shown.
    EXPECT_TRUE(p.HideRightAxis());
    EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero);
    EXPECT_FALSE(p.ShowsChannel(&ch.c));
    // A second format with another stored number also ends up as one axis from zero.
    p.format = ChartFormatOfStored(7);
    EXPECT_TRUE(p.HideRightAxis());
    EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero);

    // Installed just before the axis checks. Two of the three calls are refused, which gives
    // exactly two texts, in the order of the calls.
    RecordedBoxes boxes;
    p.format = ChartFormat::TwoAxes;
    EXPECT_FALSE(p.CheckAxes(&ch.a, &ch.a, &ch.time));
    EXPECT_FALSE(p.CheckAxes(&ch.a, &ch.b, &ch.b));
    p.format = ChartFormat::OneAxisFromZero;
    // The same a, a, time that was refused above passes now, because a one-axis format leaves the
    // right slot out of the comparison.
    EXPECT_TRUE(p.CheckAxes(&ch.a, &ch.a, &ch.time)) << "no right axis to clash";
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], u"Left and right axes must use different channels.");
    EXPECT_EQ(boxes.texts[1], u"Y and X axes must use different channels.");

    // The same quantity: names, units and default ranges.
    EXPECT_TRUE(CjeGraphParam::SameQuantity(nullptr, nullptr));
    EXPECT_FALSE(CjeGraphParam::SameQuantity(&ch.a, nullptr));
    // With equal names a and d are the same quantity; a default range of 0 to 5 on just one of
    // them then separates them again.
    ch.d.SetName(u"a");
    EXPECT_TRUE(CjeGraphParam::SameQuantity(&ch.a, &ch.d));
    ch.d.GetScale().SetDefaultRange(CjeMinMaxReal(0, 5));
    EXPECT_FALSE(CjeGraphParam::SameQuantity(&ch.a, &ch.d));
}

// The order of the list decides the outcome: the time channel goes to x, and the first two data
// channels, a and b, go to left and right of pane 0.
TEST(CjeGraphParam, DefaultChoicePlotsTimeAgainstTheFirstDataChannels) {
    Channels ch;
    CjeChannelVector list{&ch.time, &ch.a, &ch.b, &ch.c};
    CjeGraphParam p;
    EXPECT_TRUE(p.ChooseDefaultsAll(list));
    p.AutoChooseAll(list);
    EXPECT_EQ(p.x[0], &ch.time);
    EXPECT_EQ(p.left[0], &ch.a);
    EXPECT_EQ(p.right[0], &ch.b);
    // Later panes take what earlier ones do not show.
    EXPECT_EQ(p.left[1], &ch.b);
    EXPECT_EQ(p.x[1], &ch.time);
    // Different quantities on one pane give the format its right axis.
    EXPECT_EQ(p.format, ChartFormat::TwoAxesFromZero);
    // Both candidates for the right slot get the name a, so whichever one is chosen matches the
    // left channel.
    ch.b.SetName(u"a");
    ch.c.SetName(u"a");
    EXPECT_TRUE(p.AutoChoose(0, list));
    EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero) << "the same quantity needs no second axis";

    // A hidden left channel is replaced and an empty list leaves the pane alone.
    ch.a.m_shown = false;
    // Hiding does not clear the slot by itself; the next automatic choice has to notice the hidden
    // channel and replace it.
    p.AutoChoose(0, list);
    EXPECT_NE(p.left[0], &ch.a);
    EXPECT_FALSE(p.AutoChooseAll({}));
}

// The x-axis choice of Voltage on a graph of Voltage and Current against time leaves
// Current on both y slots; the automatic choice then looks for a second channel. An empty
// column is passed over once the other channels hold values, and placed as ever before a
// run, when only the times (which a new document lays out ahead) have values.
TEST(CjeGraphParam, AnEmptyColumnTakesNoAxisOnceTheOthersHoldValues) {
    // Channel c is given three rows but no numbers, which makes it the empty column. Time holds 0,
    // 0.5 and 1.0 in both passes, so times alone must not count as recorded data.
    Channels ch;
    CjeChannelVector list{&ch.time, &ch.a, &ch.b, &ch.c};
    ch.c.SetItemCount(3);
    ch.time.SetItemCount(3);
    for (int i = 0; i < 3; ++i)
        ch.time.m_values[i] = i * 0.5;
    for (bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "values recorded" : "before a run");
        for (TestChannel* c : {&ch.a, &ch.b}) {
            // The channels are shared by both passes, so the second has to drop the numbers 1, 2,
            // 3 left by the first.
            c->m_values.clear();
            c->SetItemCount(recorded ? 3 : 0);
            if (recorded)
                for (int i = 0; i < 3; ++i)
                    c->m_values[i] = i + 1.0;
        }
        CjeGraphParam p;
        p.format = ChartFormat::TwoAxesFromZero;
        p.x = {&ch.time, &ch.time, &ch.time};
        p.left = {&ch.a, &ch.a, &ch.a};
        p.right = {&ch.b, &ch.b, &ch.b};
        // Left a becomes x, and the old right channel b takes its place on the left while staying
        // on the right: a, b, time turns into b, b, a.
        ASSERT_TRUE(p.SetX(0, &ch.a));
        EXPECT_EQ(p.left[0], &ch.b);
        EXPECT_EQ(p.right[0], &ch.b);
        p.AutoChoose(0, list);
        EXPECT_EQ(p.x[0], &ch.a);
        EXPECT_EQ(p.left[0], &ch.b);
        // With values in a and b, the empty c is passed over, b stays on both y slots and the
        // right axis goes. Before a run c is still accepted as the second channel.
        if (recorded) {
            EXPECT_EQ(p.right[0], &ch.b);
            EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero) << "no right axis";
        } else {
            EXPECT_EQ(p.right[0], &ch.c);
            EXPECT_EQ(p.format, ChartFormat::TwoAxesFromZero);
        }
    }
}

TEST(CjeGraphParam, NewChannelsFillFreePanesThenRotate) {
    Channels ch;
    // The counter is shared by the whole program, so it is put back for other tests.
    Restore<int> counter(CjeGraphParam::RotationCounter());
    CjeChannelVector list{&ch.time, &ch.a, &ch.b, &ch.c};
    CjeGraphParam p;
    p.paneLayout = 1;
    p.format = ChartFormat::OneAxisFromZero;
    p.left = {&ch.a, nullptr, nullptr};
    p.x = {nullptr, &ch.item, nullptr};
    ch.b.m_shown = false;
    ch.c.m_shown = false;
    CjeGraphParam::RotationCounter() = 0;
    ch.b.m_shown = true;
    EXPECT_TRUE(p.AssignNewChannel(&ch.b, list));
    EXPECT_EQ(p.left[1], &ch.b) << "the pane whose left is empty";
    EXPECT_EQ(p.x[0], &ch.time) << "x slots take the first time channel";
    EXPECT_EQ(p.x[1], &ch.item) << "an available x stays";
    // Placing one channel on pane 1 moves the counter from 0 to 2, the same value that the second
    // call in the loop below gives for pane 1.
    EXPECT_EQ(CjeGraphParam::RotationCounter(), 2);

    // Both panes hold distinct channels: the rotation picks the pane, and wraps at 24.
    CjeGraphParam::RotationCounter() = 0;
    ch.c.m_shown = true;
    // Call 1 picks pane 0 and leaves the counter at 1, call 2 picks pane 1 and leaves 2, and call
    // 24 picks pane 1 and leaves 0, so the next turn would start at pane 0 again.
    for (int n = 1; n <= 24; ++n) {
        // Each call works on a copy, so the panes start from the same channels while the shared
        // counter keeps advancing.
        CjeGraphParam q(p);
        q.AssignNewChannel(&ch.c, list);
        EXPECT_EQ(q.left[static_cast<std::size_t>((n - 1) % 2)], &ch.c) << n;
        EXPECT_EQ(CjeGraphParam::RotationCounter(), n % 24) << n;
    }
    EXPECT_EQ(CjeGraphParam::RotationCounter(), 0);
    // A channel already shown is not placed and leaves the counter alone.
    CjeGraphParam::RotationCounter() = 5;
    p.AssignNewChannel(&ch.a, list);
    EXPECT_EQ(CjeGraphParam::RotationCounter(), 5);
}

// Stores, loads and stores again. Comparing the two byte sequences also covers the fields that
// have no expectation of their own.
TEST(CjeGraphParam, StoringWritesVersionSevenAndReadsItBackByteForByte) {
    Channels ch;
    CjeGraphParam p;
    p.title = u"T";
    p.secondText = u"S";
    p.optionWord = 9;
    p.format = ChartFormat::TwoAxesFromZero;
    p.joinPoints = p.smoothJoin = true;
    p.joinStyle = 2;
    p.pointSize = 0;
    // Older data without optionD loads it as true, so reading false back shows that this version
    // really stores it.
    p.optionC = p.optionD = p.optionE = false;
    p.zoomView = true;
    p.paneLayout = 3;
    p.left = {&ch.a, &ch.b, &ch.c};
    // The empty right slot on pane 1 must come back as null and not be filled from another pane.
    p.right = {&ch.b, nullptr, &ch.a};
    p.x = {&ch.time, &ch.item, &ch.time};
    p.activePane = 1;
    p.autoScaleWhileLogging = true;

    VectorArchive out(true);
    Register(out, ch);
    p.Serialize(out);
    ASSERT_GE(out.bytes.size(), 2u);
    EXPECT_EQ(out.bytes[0], 7);

    VectorArchive in(out.bytes);
    Register(in, ch);
    CjeGraphParam read;
    read.Serialize(in);
    // Reading must end exactly at the last byte; a field skipped or read twice would show up here.
    EXPECT_EQ(in.pos, in.bytes.size());
    EXPECT_FALSE(read.optionD);
    EXPECT_EQ(read.x[1], &ch.item);
    EXPECT_EQ(read.right[1], nullptr);

    VectorArchive again(true);
    Register(again, ch);
    read.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);

    // A format number no format names reads back as it stands and is stored back unchanged.
    for (std::int32_t stored : {9, -1}) {
        p.format = ChartFormatOfStored(stored);
        VectorArchive oddOut(true);
        Register(oddOut, ch);
        p.Serialize(oddOut);
        VectorArchive oddIn(oddOut.bytes);
        Register(oddIn, ch);
        CjeGraphParam oddRead;
        oddRead.Serialize(oddIn);
        // The fields after the format must still be read when the format number is unknown.
        EXPECT_EQ(oddIn.pos, oddIn.bytes.size()) << stored;
        EXPECT_EQ(StoredChartFormat(oddRead.format), stored);
        VectorArchive oddAgain(true);
        Register(oddAgain, ch);
        oddRead.Serialize(oddAgain);
        EXPECT_EQ(oddAgain.bytes, oddOut.bytes) << stored;
    }
}

namespace {

// The fields every version begins with.
void WriteHead(CxxArchive& ar, int version) {
    WriteHeader(ar, "CjeGraphParam", version);
    CxxTString title(u"old"), second;
    ar.Exchange(title);
    ar.Exchange(second);
    ar.WriteInt32(0);   // option word
    ar.WriteInt32(2);   // format
    ar.WriteBool(true); // join points
    // Version 1 has no such field, and a loaded version 1 is expected to have smooth join off.
    if (version >= 2)
        ar.WriteBool(true); // smooth join
    ar.WriteInt32(1);       // join style
    ar.WriteInt32(2);       // point size
}

void WriteBytes(CxxArchive& ar, int count) {
    for (int i = 0; i < count; ++i)
        ar.WriteBool(false);
}

} // namespace

// Writes the layouts of versions 1 to 6 by hand and loads them, checking both the stored fields
// and the values given to fields that a version lacks.
TEST(CjeGraphParam, OlderVersionsLoadWithTheirDefaults) {
    Channels ch;
    struct Case {
        int version;
        // Version 3 exists in two layouts. With class 9 it has seven flags and a single pane; with
        // class 1 it has six flags and adds references for three panes.
        int versionClass;
        bool smooth;
        bool autoScale;
        int activePane;
        int layout;
        // Pane 1's left after loading.
        CjeChannel* pane1Left;
    };
    const Case cases[] = {
        {6, 1, true, true, 1, 1, &ch.c},   {5, 1, true, false, 1, 1, &ch.c}, {4, 1, true, false, 0, 1, &ch.c},
        {3, 1, true, false, 0, 0, &ch.c},  {3, 9, true, false, 0, 0, &ch.a}, {2, 1, true, false, 0, 0, &ch.a},
        {1, 1, false, false, 0, 0, &ch.a},
    };
    for (const Case& c : cases) {
        // Must still be in force when the data is loaded, since the class decides how version 3 is
        // read.
        VersionClassScope versionClass(c.versionClass);
        VectorArchive out(true);
        Register(out, ch);
        WriteHead(out, c.version);
        if (c.version >= 4) {
            WriteBytes(out, 7); // D absent
            out.WriteInt32(1);  // two panes
            // Three references per pane, in the order left, right, x.
            for (CjeChannel* s : {&ch.a, &ch.b, &ch.time, &ch.c, &ch.d, &ch.time, &ch.d, &ch.c, &ch.time})
                WriteRef(out, s);
            // Version 4 has three channel references where later versions store the active pane as
            // a number, so its active pane loads as 0.
            if (c.version == 4)
                for (CjeChannel* s : {&ch.a, &ch.b, &ch.c})
                    WriteRef(out, s);
            else
                out.WriteInt32(1);
            if (c.version >= 6)
                out.WriteBool(true);
        } else if (c.version == 3 && c.versionClass != 9) {
            WriteBytes(out, 6);
            for (CjeChannel* s : {&ch.a, &ch.b, &ch.time})
                WriteRef(out, s);
            out.WriteBool(false);
            // Pane 0 appears a second time here as d, d, item, yet the a, b, time written before
            // must win. Pane 1 gets c on the left, and the nulls of pane 2 are filled in while
            // loading.
            for (CjeChannel* s : std::vector<CjeChannel*>{&ch.d, &ch.d, &ch.item, &ch.c, nullptr, &ch.item,
                                                          nullptr, nullptr, nullptr})
                WriteRef(out, s);
            for (CjeChannel* s : {&ch.a, &ch.b, &ch.c})
                WriteRef(out, s);
        } else {
            // The seventh flag carries optionD, which is why it loads as false in this layout and
            // as true in the others.
            WriteBytes(out, c.version == 3 ? 7 : 6);
            for (CjeChannel* s : {&ch.a, &ch.b, &ch.time})
                WriteRef(out, s);
            out.WriteBool(false);
        }
        VectorArchive in(out.bytes);
        Register(in, ch);
        CjeGraphParam read;
        // Preset to values that differ from the expected ones: no row expects pane 2, and versions
        // below 6 must turn automatic scaling off. Loading therefore has to overwrite both.
        read.activePane = 2;
        read.autoScaleWhileLogging = true;
        read.Serialize(in);
        std::string what =
            "version " + std::to_string(c.version) + " class " + std::to_string(c.versionClass);
        EXPECT_EQ(in.pos, in.bytes.size()) << what;
        EXPECT_EQ(read.title, u"old") << what;
        EXPECT_EQ(read.smoothJoin, c.smooth) << what;
        EXPECT_EQ(read.optionD, c.version == 3 && c.versionClass == 9 ? false : true) << what;
        EXPECT_EQ(read.autoScaleWhileLogging, c.autoScale) << what;
        EXPECT_EQ(read.activePane, c.activePane) << what;
        EXPECT_EQ(read.paneLayout, c.layout) << what;
        EXPECT_EQ(read.left[0], &ch.a) << what;
        EXPECT_EQ(read.left[1], c.pane1Left) << what;
        // Pane 2 is filled from pane 0 where the file left it empty, and shares its x.
        EXPECT_EQ(read.x[2], &ch.time) << what;
        EXPECT_NE(read.right[2], nullptr) << what;
    }
}

// Tries an index below the range, the first one past it and one far beyond. The same object takes
// every call, so the final format check would also notice a change made by an earlier one.
TEST(CjeGraphParam, APaneIndexOutsideTheThreeChangesNothing) {
    Channels ch;
    CjeGraphParam p;
    for (int pane : {-1, 3, 1000}) {
        EXPECT_FALSE(p.SetLeft(pane, &ch.a)) << pane;
        EXPECT_FALSE(p.SetX(pane, &ch.a)) << pane;
        EXPECT_FALSE(p.SetRight(pane, &ch.a)) << pane;
        EXPECT_FALSE(p.PutOnRightAxisOfPane(pane, &ch.a)) << pane;
        EXPECT_FALSE(p.AutoChoose(pane, {&ch.a})) << pane;
    }
    EXPECT_EQ(p.format, ChartFormat::OneAxisFromZero);
}

} // namespace cje_graph_param_test
