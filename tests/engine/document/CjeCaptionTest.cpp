/*
 * Tests captions and constants, two kinds of object a document holds: how new ones start, how they
 * are stored and read back, and what is left after an edit is accepted, cancelled or turned into a
 * deletion. For captions it also follows the coordinates, which are fractions of the window until
 * an axis channel is attached and values on that channel's scale from then on. The edit tests put
 * a function in place of the dialog; a global holds its answer, and an owner object notes the
 * hints the document sends out.
 */
#include "engine/document/objects/CjeCaption.h"

#include "core/CxxArchiveMem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace channel_bytes;

namespace {

constexpr double m = kMissingValue;

// Notes the hints that come through UpdateViews, with their object, and ignores UpdateAllViews.
// The save requests answer false.
class HintOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override { hints.push_back({note.hint, note.Object()}); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    bool Sent(CjeHint hint) const {
        return std::any_of(hints.begin(), hints.end(), [&](const auto& h) { return h.first == hint; });
    }
    std::vector<std::pair<CjeHint, CjeSOB*>> hints;
};

// A channel whose axis shows the range given.
struct AxisChannel : CjeChannelReal {
    AxisChannel(double low, double high, CjeSOBKind kind = CjeSOBKind::CalcChannel) {
        SetKind(kind);
        // The three ranges are set alike, so a conversion gives the same result whichever of them
        // it uses.
        GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
        GetScale().SetNormalRange(CjeMinMaxReal(low, high));
        GetScale().SetRange(CjeMinMaxReal(low, high));
    }
};

TEST(CjeCaption, ANewCaptionAndItsStoredForm) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* caption = static_cast<CjeCaption*>(doc.GetSys()->CreateSOB(CjeSOBKind::GraphCaption));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetKind(), CjeSOBKind::GraphCaption);
    EXPECT_EQ(caption->m_anchor.x, 0.8);
    EXPECT_EQ(caption->m_anchor.y, 0.8);
    // The box point is the left and top edge, in fractions of the window with y upward. With a
    // size of 0.1 a new caption fills 0.9 to 1.0 both ways, the top right corner.
    EXPECT_EQ(caption->m_box.x, 0.9);
    EXPECT_EQ(caption->m_box.y, 1.0);
    EXPECT_EQ(caption->m_size.x, 0.1);
    EXPECT_EQ(caption->m_size.y, 0.1);
    EXPECT_EQ(caption->m_pane, -1);

    CjeCaption stored;
    stored.SetKind(CjeSOBKind::ChartCaption);
    // The numbers differ from those of a new caption, so a field that got lost on the way would
    // show up after reading.
    stored.m_text = u"peak";
    stored.m_option = true;
    stored.m_anchor = {1.5, -2};
    stored.m_box = {3, 4};
    stored.m_size = {0.25, 0.5};
    stored.m_pane = 2;
    CxxArchiveMem out;
    out.m_storing = true;
    stored.Serialize(out);
    const Bytes bytes = Stored(out);

    CjeCaption back;
    CxxArchiveMem in;
    LoadInto(in, bytes);
    back.Serialize(in);
    // Nothing left over means that reading took exactly the bytes writing had made.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(back.GetKind(), CjeSOBKind::ChartCaption);
    EXPECT_EQ(back.m_text, u"peak");
    EXPECT_TRUE(back.m_option);
    EXPECT_EQ(back.m_anchor.x, 1.5);
    EXPECT_EQ(back.m_anchor.y, -2);
    EXPECT_EQ(back.m_box.y, 4);
    EXPECT_EQ(back.m_size.y, 0.5);
    EXPECT_EQ(back.m_pane, 2);
    EXPECT_EQ(back.GetXChannel(), nullptr);

    // The first layout has no pane: such a caption belongs to the first.
    Bytes first = bytes;
    // The pane is the last field and takes 4 bytes, and the version is in the first two bytes, low
    // byte first. Cutting the one and setting the other to 1 turns the stored form into the first
    // layout.
    first.resize(first.size() - 4);
    first[0] = 1;
    first[1] = 0;
    CjeCaption old;
    CxxArchiveMem oldIn;
    LoadInto(oldIn, first);
    old.Serialize(oldIn);
    EXPECT_EQ(oldIn.BytesLeft(), 0u);
    EXPECT_EQ(old.m_pane, 0);
    EXPECT_EQ(old.m_size.y, 0.5);
}

TEST(CjeCaption, CoordinatesMoveBetweenScalesAndFractions) {
    AxisChannel tens(0, 10);
    AxisChannel hundreds(100, 200);
    AxisChannel flat(5, 5);
    // Null stands for the window, whose coordinates are fractions. A value goes through its
    // fraction of the source scale: 5 on 0 to 10 is 0.5, and 0.5 on 100 to 200 is 150. Missing and
    // failed values pass unchanged.
    struct Case {
        double value;
        CjeChannel* source;
        CjeChannel* target;
        double result;
    } cases[] = {
        {0.5, nullptr, &tens, 5},
        {5, &tens, nullptr, 0.5},
        {5, &tens, &hundreds, 150},
        {0.25, nullptr, nullptr, 0.25},
        {m, &tens, nullptr, m},
        {kFailedValue, nullptr, &tens, kFailedValue},
        // A scale without width gives the start of the target, never an infinity.
        {7, &flat, nullptr, 0},
        {7, &flat, &hundreds, 100},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CjeCaption::Convert(c.value, c.source, c.target), c.result) << c.value;

    CjeCaption caption;
    caption.m_anchor = {0.5, 0.2};
    caption.m_box = {0.9, 1.0};
    // Attaching a channel converts the x coordinates in place: 0.5 and 0.9 become 5 and 9 on the
    // scale of 0 to 10. The y coordinates stay fractions, as no y channel is set.
    caption.SetXChannel(&tens);
    EXPECT_DOUBLE_EQ(caption.m_anchor.x, 5);
    EXPECT_DOUBLE_EQ(caption.m_box.x, 9);
    EXPECT_DOUBLE_EQ(caption.m_anchor.y, 0.2);
    // The stored values are read on the old channel's scale, so 5 becomes 150, and the caption
    // then lets go of the old channel.
    caption.SetXChannel(&hundreds);
    EXPECT_DOUBLE_EQ(caption.m_anchor.x, 150);
    EXPECT_TRUE(caption.UsesObject(&hundreds));
    EXPECT_FALSE(caption.UsesObject(&tens));

    CjeCaptionPoint anchor, box, size;
    // The last two arguments name the scales wanted for x and y. x goes from 150 back to 0.5, and
    // y from the fraction 0.2 to 2 on tens. The size is a fraction throughout and is not
    // converted.
    caption.GetPosition(anchor, box, size, nullptr, &tens);
    EXPECT_DOUBLE_EQ(anchor.x, 0.5);
    EXPECT_DOUBLE_EQ(anchor.y, 2);
    EXPECT_DOUBLE_EQ(box.x, 0.9);
    EXPECT_DOUBLE_EQ(size.x, 0.1);
    // The way back: the arguments are on the scales named here and the caption keeps them on its
    // own, so 2 and 4 on tens are stored as 120 and 140 on hundreds.
    caption.SetPosition({2, 0.5}, {4, 0.75}, {0.2, 0.3}, &tens, nullptr);
    EXPECT_DOUBLE_EQ(caption.m_anchor.x, 120);
    EXPECT_DOUBLE_EQ(caption.m_box.x, 140);
    EXPECT_DOUBLE_EQ(caption.m_box.y, 0.75);
    EXPECT_DOUBLE_EQ(caption.m_size.y, 0.3);
}

TEST(CjeCaption, LosingAChannelKeepsTheBoxOnTheWindow) {
    AxisChannel tens(0, 10);
    // The position first becomes a fraction and is then moved if the box would lie outside the
    // window: 1.5 goes to 0.9, which is 1 less the width, and -0.5 in y goes to 0.1, one height
    // above the lower border. A top edge at 1.05 stays, because with a height of 0.1 the box still
    // reaches into the window.
    struct Case {
        double boxX, boxY;
        bool dropX;
        double x, y;
    } cases[] = {
        {15, 0.5, true, 0.9, 0.5},  // right of the window: its right edge on the border
        {-3, 0.5, true, 0, 0.5},    // wholly left of it
        {5, 0.5, true, 0.5, 0.5},   // inside: as it was
        {0.5, 12, false, 0.5, 1},   // above
        {0.5, -5, false, 0.5, 0.1}, // below: its bottom edge on the border
        {0.5, 10.5, false, 0.5, 1.05},
    };
    for (const Case& c : cases) {
        CjeCaption caption;
        caption.m_size = {0.1, 0.1};
        if (c.dropX)
            caption.SetXChannel(&tens);
        else
            caption.SetYChannel(&tens);
        // Set after the channel, since attaching one converts the coordinates already there.
        caption.m_box = {c.boxX, c.boxY};
        caption.DropReference(&tens);
        EXPECT_EQ(caption.GetXChannel(), nullptr);
        EXPECT_EQ(caption.GetYChannel(), nullptr);
        EXPECT_DOUBLE_EQ(caption.m_box.x, c.x) << c.boxX << " " << c.boxY;
        EXPECT_DOUBLE_EQ(caption.m_box.y, c.y) << c.boxX << " " << c.boxY;
    }
}

TEST(CjeCaption, ACaptionOnTheTimeAxisFollowsTheTimeUnit) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    CjeChannel* time = sys.CreateTimeChannel();
    ASSERT_NE(time, nullptr);
    AxisChannel other(0, 10);
    auto* onTime = static_cast<CjeCaption*>(sys.CreateSOB(CjeSOBKind::GraphCaption));
    auto* offTime = static_cast<CjeCaption*>(sys.CreateSOB(CjeSOBKind::GraphCaption));
    auto* chart = static_cast<CjeCaption*>(sys.CreateSOB(CjeSOBKind::ChartCaption));
    // The expected 2 below rests on a start in seconds: 120 / 60.
    ASSERT_EQ(time->GetTimeUnit(), 1);
    onTime->SetXChannel(time);
    // The position is given on the caption's own x channel, so 120 is stored unchanged. The
    // missing box x has to stay missing through the change of unit.
    onTime->SetPosition({120, 0.5}, {m, 240}, {0.1, 0.1}, time, nullptr);
    offTime->SetXChannel(&other);
    offTime->SetPosition({120, 0.5}, {m, 240}, {0.1, 0.1}, &other, nullptr);
    chart->SetXChannel(time);
    chart->SetPosition({120, 0.5}, {m, 240}, {0.1, 0.1}, time, nullptr);
    ASSERT_TRUE(sys.SetTimeUnit(60));
    EXPECT_DOUBLE_EQ(onTime->m_anchor.x, 2);
    EXPECT_EQ(onTime->m_box.x, m);
    EXPECT_DOUBLE_EQ(onTime->m_box.y, 240) << "the y axis is no time axis";
    EXPECT_DOUBLE_EQ(offTime->m_anchor.x, 120);
    // Only the Graph window's captions sit on its time axis.
    EXPECT_DOUBLE_EQ(chart->m_anchor.x, 120);
    // 2 units of 60 are 120 seconds, and with -1000 they are counted in thousandths: 120000.
    sys.SetTimeUnit(-1000);
    EXPECT_DOUBLE_EQ(onTime->m_anchor.x, 120000);
}

TEST(CjeCaption, IsShownInPane) {
    AxisChannel a(0, 1), b(0, 1), c(0, 1);
    CjeChannel* X = &a;
    CjeChannel* Y = &b;
    CjeChannel* Z = &c;
    // With one pane the caption's pane number plays no part; the x channel counts, and whether the
    // y channel is displayed. With several, a caption with both channels goes where its y channel
    // is plotted, whatever its number, and paneY2 counts only if second is set. Otherwise the
    // numbers have to match, except that a caption with just a hidden y channel is found through
    // paneY2.
    struct Case {
        CjeSOBKind kind;
        CjeChannel* x;
        CjeChannel* y;
        bool yShown;
        int pane;
        bool single, second;
        int paneNumber;
        CjeChannel *paneY, *paneY2, *paneX;
        bool shown;
    } cases[] = {
        {CjeSOBKind::ChartCaption, nullptr, nullptr, true, 0, true, false, 0, nullptr, nullptr, nullptr,
         false},
        // single pane
        {CjeSOBKind::GraphCaption, X, Y, true, 0, true, false, 0, Y, nullptr, X, true},
        {CjeSOBKind::GraphCaption, X, Y, false, 0, true, false, 0, Y, nullptr, X, false},
        {CjeSOBKind::GraphCaption, X, Y, true, 0, true, false, 0, Y, nullptr, Z, false},
        {CjeSOBKind::GraphCaption, X, Y, true, 0, true, false, 0, Y, nullptr, Y, false},
        {CjeSOBKind::GraphCaption, X, nullptr, true, 5, true, false, 0, nullptr, nullptr, X, true},
        {CjeSOBKind::GraphCaption, X, nullptr, true, 5, true, false, 0, nullptr, nullptr, Z, false},
        {CjeSOBKind::GraphCaption, nullptr, Y, true, 5, true, false, 0, Z, nullptr, Z, true},
        {CjeSOBKind::GraphCaption, nullptr, Y, true, 5, true, false, 0, Z, nullptr, Y, false},
        {CjeSOBKind::GraphCaption, nullptr, Y, false, 5, true, false, 0, Z, nullptr, Z, false},
        {CjeSOBKind::GraphCaption, nullptr, nullptr, true, 5, true, false, 0, nullptr, nullptr, nullptr,
         true},
        // several panes, with an x channel
        {CjeSOBKind::GraphCaption, X, nullptr, true, 1, false, false, 1, Z, nullptr, X, true},
        {CjeSOBKind::GraphCaption, X, nullptr, true, 1, false, false, 2, Z, nullptr, X, false},
        {CjeSOBKind::GraphCaption, X, nullptr, true, 1, false, false, 1, Z, nullptr, Z, false},
        {CjeSOBKind::GraphCaption, X, Y, false, 1, false, false, 1, Y, nullptr, X, false},
        {CjeSOBKind::GraphCaption, X, Y, true, 1, false, false, 1, Z, nullptr, Z, false},
        {CjeSOBKind::GraphCaption, X, Y, true, 1, false, false, 7, Y, nullptr, X, true},
        {CjeSOBKind::GraphCaption, X, Y, true, 1, false, false, 1, Z, Y, X, false},
        {CjeSOBKind::GraphCaption, X, Y, true, 1, false, true, 1, Z, Y, X, true},
        // several panes, without an x channel
        {CjeSOBKind::GraphCaption, nullptr, nullptr, true, 2, false, false, 2, nullptr, nullptr, nullptr,
         true},
        {CjeSOBKind::GraphCaption, nullptr, nullptr, true, 2, false, false, 1, nullptr, nullptr, nullptr,
         false},
        {CjeSOBKind::GraphCaption, nullptr, Y, true, 2, false, false, 2, Y, nullptr, X, true},
        {CjeSOBKind::GraphCaption, nullptr, Y, false, 2, false, false, 2, Y, nullptr, X, false},
        {CjeSOBKind::GraphCaption, nullptr, Y, true, 2, false, false, 1, Y, nullptr, X, false},
        {CjeSOBKind::GraphCaption, nullptr, Y, false, 2, false, true, 1, Z, Y, X, true},
        {CjeSOBKind::GraphCaption, nullptr, Y, true, 2, false, false, 1, Z, Y, X, false},
    };
    int row = 0;
    for (const Case& t : cases) {
        CjeCaption caption;
        caption.SetKind(t.kind);
        caption.SetXChannel(t.x);
        caption.SetYChannel(t.y);
        // Y in the table is b, so this flag decides whether the caption's y channel is displayed.
        b.m_displayed = t.yShown;
        caption.m_pane = t.pane;
        EXPECT_EQ(caption.IsShownInPane(t.single, t.second, t.paneNumber, t.paneY, t.paneY2, t.paneX),
                  t.shown)
            << "row " << row;
        ++row;
    }
}

// --- editing ---

struct DialogAnswer {
    bool accept;
    bool deleted;
    bool deleteAll;
};
// The dialog function has no state of its own, so the answer goes in and the request comes out
// through these two globals.
DialogAnswer g_answer;
CjeCaptionEditRequest g_request;

bool CaptionDouble(CjeCaptionEditRequest& request) {
    // Copied before the answers are written, so it shows what the caption asked with.
    g_request = request;
    request.deleted = g_answer.deleted;
    request.deleteAll = g_answer.deleteAll;
    return g_answer.accept;
}

class CaptionEditTest : public testing::Test {
protected:
    CaptionEditTest() {
        seams.dialogs.caption = &CaptionDouble;
        doc.SetOwner(&owner);
    }
    int Captions() {
        int n = 0;
        for (CjeSOB* object : doc.GetSys()->GetAll())
            n += (object->GetKind() == CjeSOBKind::ModelCaption ||
                  object->GetKind() == CjeSOBKind::GraphCaption ||
                  object->GetKind() == CjeSOBKind::ChartCaption)
                     ? 1
                     : 0;
        return n;
    }
    // Members are built in this order and destroyed in reverse. doc is built from seams and so has
    // to follow it, and the owner it is given outlives it.
    HintOwner owner;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
};

TEST_F(CaptionEditTest, OutcomesOfTheDialog) {
    // A cancelled edit keeps an old caption but removes a new one. deleteAll takes the other two
    // captions as well and works without the deleted flag. Only an accepted edit without a
    // deletion returns true and sends CaptionEdited.
    struct Case {
        DialogAnswer answer;
        bool isNew;
        bool result;
        int captionsLeft; // of three
        bool accepted;    // modified and announced
    } cases[] = {
        {{false, false, false}, false, false, 3, false}, {{true, true, false}, false, false, 2, false},
        {{true, false, false}, false, true, 3, true},    {{true, true, true}, false, false, 0, false},
        {{true, false, true}, false, false, 0, false},   {{false, false, false}, true, false, 2, false},
        {{true, true, false}, true, false, 2, false},    {{true, false, false}, true, true, 3, true},
        {{true, true, true}, true, false, 0, false},
    };
    for (const Case& c : cases) {
        // Earlier rows leave between none and three captions behind, so each row starts again from
        // three of different kinds.
        doc.GetSys()->RemoveAllCaptions();
        doc.GetSys()->CreateSOB(CjeSOBKind::ModelCaption);
        doc.GetSys()->CreateSOB(CjeSOBKind::ChartCaption);
        auto* caption = static_cast<CjeCaption*>(doc.GetSys()->CreateSOB(CjeSOBKind::GraphCaption));
        doc.m_modified = false;
        owner.hints.clear();
        g_answer = c.answer;
        // The edit may destroy the caption, so its address is kept beforehand and is compared but
        // not followed.
        const void* asked = caption;
        EXPECT_EQ(c.isNew ? caption->EditNew() : caption->Edit(), c.result);
        EXPECT_EQ(Captions(), c.captionsLeft);
        EXPECT_EQ(owner.Sent(CjeHint::CaptionEdited), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(doc.IsModified());
        }
        EXPECT_EQ(static_cast<const void*>(g_request.caption), asked);
        EXPECT_EQ(g_request.channels, &doc.GetSys()->GetChannels());
    }
}

// --- constants ---

TEST(CjeConstant, NewConstantsTakeFreeSymbolsAndNames) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    auto* first = static_cast<CjeConstant*>(doc.GetSys()->CreateSOB(CjeSOBKind::Constant));
    auto* second = static_cast<CjeConstant*>(doc.GetSys()->CreateSOB(CjeSOBKind::Constant));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetSymbol(), u"a");
    EXPECT_EQ(first->GetName(), u"Constant");
    EXPECT_EQ(second->GetSymbol(), u"b");
    EXPECT_EQ(second->GetName(), u"Constant2");
    EXPECT_TRUE(doc.GetSys()->GetConstants().Contains(second));
    CxxTString text;
    EXPECT_EQ(first->GetValueText(text), u"0");
    EXPECT_EQ(first->GetConstantValue(), 0.0);

    // The arguments are name, units and symbol, while the label puts the symbol first.
    first->SetTexts(u"g", u"m/s", u"a");
    first->SetConstantValue(9.8, u"9.8");
    EXPECT_EQ(first->GetValueLabel(text), u"a : g = 9.8 m/s");
}

TEST(CjeConstant, TheStoredFormKeepsTextsAndValue) {
    CjeConstant stored;
    stored.SetKind(CjeSOBKind::Constant);
    stored.SetTexts(u"g", u"m/s", u"a");
    stored.SetConstantValue(9.81, u"9.81");
    CxxArchiveMem out;
    out.m_storing = true;
    stored.Serialize(out);
    CjeConstant back;
    CxxArchiveMem in;
    LoadInto(in, Stored(out));
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    CxxTString text;
    EXPECT_EQ(back.GetValueLabel(text), u"a : g = 9.81 m/s");
    EXPECT_EQ(back.GetConstantValue(), 9.81);
    EXPECT_EQ(back.GetUnits(), u"m/s");
}

DialogAnswer g_constantAnswer;

bool ConstantDouble(CjeConstantEditRequest& request) {
    request.deleted = g_constantAnswer.deleted;
    return g_constantAnswer.accept;
}

TEST(CjeConstant, EditingOutcomes) {
    HintOwner owner;
    DocDouble seams;
    seams.dialogs.constant = &ConstantDouble;
    CjeDoc doc{seams.services, seams.dialogs};
    doc.SetOwner(&owner);
    // Unlike a caption, an existing constant whose edit is cancelled returns true. Cancelling a
    // new one deletes it and counts as a modification, the same outcome as accepting with the
    // deleted flag.
    struct Case {
        DialogAnswer answer;
        bool isNew;
        bool result;
        bool kept;
        bool modified;
        CjeHint hint; // None: none
    } cases[] = {
        {{false, false, false}, false, true, true, false, CjeHint::None},
        {{true, false, false}, false, true, true, true, CjeHint::ConstantChanged},
        {{true, true, false}, false, false, false, true, CjeHint::ConstantDeleted},
        {{true, false, false}, true, true, true, true, CjeHint::ConstantChanged},
        {{false, false, false}, true, false, false, true, CjeHint::ConstantDeleted},
        {{true, true, false}, true, false, false, true, CjeHint::ConstantDeleted},
    };
    for (const Case& c : cases) {
        auto* constant = static_cast<CjeConstant*>(doc.GetSys()->CreateSOB(CjeSOBKind::Constant));
        doc.m_modified = false;
        // Set so that clearing it can be seen: EditNew has to clear it whatever the outcome. For
        // Edit it is not checked.
        doc.m_recalcPending = true;
        owner.hints.clear();
        g_constantAnswer = c.answer;
        EXPECT_EQ(c.isNew ? constant->EditNew() : constant->Edit(), c.result);
        EXPECT_EQ(doc.GetSys()->GetConstants().Contains(constant), c.kept);
        EXPECT_EQ(doc.IsModified(), c.modified);
        // Hints of other kinds may be sent; the row of the cancelled edit demands that neither of
        // these two is.
        const bool sentAny = std::any_of(owner.hints.begin(), owner.hints.end(), [](const auto& h) {
            return h.first == CjeHint::ConstantChanged || h.first == CjeHint::ConstantDeleted;
        });
        EXPECT_EQ(sentAny, c.hint != CjeHint::None);
        if (c.hint != CjeHint::None) {
            EXPECT_TRUE(owner.Sent(c.hint));
        }
        if (c.isNew) {
            EXPECT_FALSE(doc.m_recalcPending);
        }
    }
}

} // namespace
