/*
 * Merges one CjeDoc into another with MergeDataFile and checks both outcomes: a complete, rebound
 * copy or a document left exactly as it was. The Merge fixture builds an open document and a
 * source holding several kinds of object, with Drawing and Box in place of the model drawing, so
 * that positions and stacking can be read back. Formula and rule copies are completed through
 * g_completion, which a test fills with its own functions. Failures are provoked through switches
 * on the timer, the drawing, the variable creator and these functions, and the stored bytes before
 * and after are then compared.
 */
#include "engine/document/parts/CjeDocMerge.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/objects/CjeGroup.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A model-drawing box that the archive stores, so that a moved box shows in the bytes.
class Box : public CjeVisualObject {
public:
    // One creator is shared by all boxes. The fixture's constructor calls this once, so it exists
    // before any document is stored.
    static CxxDynamic& Creator() {
        static CxxDynamicCreator<Box> creator("TestMergeBox", 1, 1);
        return creator;
    }
    void Serialize(CxxArchive& ar) override {
        ar.SerializeClass(Creator());
        for (RECT* rect : {&first, &second})
            for (LONG* v : {&rect->left, &rect->top, &rect->right, &rect->bottom}) {
                // The same code stores and loads: Exchange works on a fixed-width copy, and the
                // copy is then written back to the edge. When storing, the write-back changes
                // nothing.
                std::int32_t n = *v;
                ar.Exchange(n);
                *v = n;
            }
    }
    bool GetRects(RECT& a, RECT& b) const override {
        a = first;
        b = second;
        return true;
    }
    void SetRects(const RECT& a, const RECT& b) override {
        first = a;
        second = b;
    }
    RECT first{};
    RECT second{};
};

// Gives null for a null object, for an object without a visual and for a visual of another type.
// The set-up uses the result unchecked, so it relies on the drawing having made a Box.
Box* BoxOf(CjeSOB* object) {
    return object ? dynamic_cast<Box*>(object->GetVisual()) : nullptr;
}

// The model drawing: a box for every object, stacked in the order the objects are shown.
class Drawing : public CjeModelDataPart {
public:
    // The object owns its box, while m_boxes keeps bare pointers that say nothing about lifetime.
    void CreateVOB(CjeSOB* object) override { object->SetVisual(std::make_unique<Box>()); }
    // A box shown again keeps its place in the stack and is not added twice. The flag is ignored.
    void ShowVOB(CjeSOB* object, bool) override {
        if (object->GetVisual() &&
            std::find(m_boxes.begin(), m_boxes.end(), object->GetVisual()) == m_boxes.end())
            m_boxes.push_back(object->GetVisual());
    }
    RECT GetExtent() override {
        RECT extent{};
        bool any = false;
        for (CjeVisualObject* visual : m_boxes) {
            RECT a;
            RECT b;
            if (!visual->GetRects(a, b))
                continue;
            // The first box replaces the zero rectangle, which would otherwise pull the extent to
            // the origin: a single box from 10 to 20 gives 10..20, not 0..20. An empty drawing
            // gives all zeros.
            if (!any)
                extent = a;
            extent.left = std::min(extent.left, a.left);
            extent.top = std::min(extent.top, a.top);
            extent.right = std::max(extent.right, a.right);
            extent.bottom = std::max(extent.bottom, a.bottom);
            any = true;
        }
        return extent;
    }
    std::vector<CjeVisualObject*> GetDrawing() override { return m_boxes; }
    void SetDrawing(const std::vector<CjeVisualObject*>& drawing) override {
        // Fails once, and before m_boxes is touched. The switch is cleared before the throw, so a
        // later call that restores the old order goes through.
        if (m_failNextSet) {
            m_failNextSet = false;
            throw std::bad_alloc();
        }
        m_boxes = drawing;
    }
    std::vector<CjeVisualObject*> m_boxes;
    bool m_failNextSet = false;
};

// What the formulas and rules of the language do to complete their merged copies; here each
// step is the test's to script, and an empty one leaves the copy as it is.
struct MergeCompletion {
    using Complete =
        std::function<bool(CjeDoc& doc, CjeSOB* source, CjeSOB* target, const CjeSobSobMap& map)>;
    Complete formula;
    Complete rule;
};
// Global because the objects that use it come from registered creators and know nothing of the
// fixture. Test functions may capture locals by reference, so it is emptied before and after each
// test.
MergeCompletion g_completion;

// Formulas and rules are the language's; here they are plain objects of their kinds that
// complete their copies as the test scripts it.
class PlainObject : public TestSOB {
public:
    explicit PlainObject(CjeSOBKind kind) : TestSOB({kind}) {}
    // Runs on the source object, with its copy as target. False reports a failure to the merge,
    // and with no function set the copy counts as complete.
    bool CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map) override {
        const MergeCompletion::Complete& complete =
            GetKind() == CjeSOBKind::Formula ? g_completion.formula : g_completion.rule;
        return !complete || complete(doc, this, target, map);
    }
};

std::unique_ptr<CjeSOB> MakePlain(CjeSOBKind kind) {
    return std::make_unique<PlainObject>(kind);
}

RECT Rect(LONG left, LONG top, LONG right, LONG bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Merge : public testing::Test {
protected:
    // Creators that have to be replaced save their predecessors in the m_previous members. Only
    // the documents are missing afterwards; SetUp builds them, because ASSERT macros cannot be
    // used in a constructor.
    Merge() : m_seams(Creators()) {
        g_completion = MergeCompletion();
        Box::Creator();
        CjeRegisterSOBKind(
            CjeSOBKind::Variable,
            [this]() -> std::unique_ptr<CjeSOB> {
                // The count is raised first and so starts at 1, which means that m_failVariable at
                // 0 never matches. A value of 2 lets one variable through and throws on the
                // second.
                if (++m_variablesMade == m_failVariable)
                    throw std::bad_alloc();
                return std::make_unique<CjeChannelVariable>();
            },
            &m_previous10);
        CjeRegisterSOBKind(
            CjeSOBKind::Formula, [] { return MakePlain(CjeSOBKind::Formula); }, &m_previous15);
        CjeRegisterSOBKind(
            CjeSOBKind::Rule, [] { return MakePlain(CjeSOBKind::Rule); }, &m_previous23);
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            m_shown.push_back(r.text);
            return IDOK;
        });
    }
    ~Merge() override {
        // The documents go first, while the creators, the completion functions and the message
        // hook are still in place.
        m_source.reset();
        m_doc.reset();
        g_completion = MergeCompletion();
        SetMessageBoxHook(m_previousBox);
        CjeRegisterSOBKind(CjeSOBKind::Variable, m_previous10);
        CjeRegisterSOBKind(CjeSOBKind::Formula, m_previous15);
        CjeRegisterSOBKind(CjeSOBKind::Rule, m_previous23);
    }

    CjeDocPartCreators Creators() {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        creators.modelData = [this] {
            auto part = std::make_unique<Drawing>();
            // The document gets the part itself; the pointer kept here is good as long as that
            // document lives.
            m_drawings.push_back(part.get());
            return part;
        };
        creators.timer = [this] {
            auto part = std::make_unique<TestLogger>("timer");
            m_timers.push_back(part.get());
            return part;
        };
        return creators;
    }

    void SetUp() override {
        // The open document: three items, a sensor channel and a box drawn 0..100 x 0..50.
        m_doc = std::make_unique<CjeDoc>(m_seams.services, m_seams.dialogs);
        // The last entries belong to the document just built, so they have to be picked up before
        // the next document adds its own.
        m_drawing = m_drawings.back();
        m_timer = m_timers.back();
        ASSERT_TRUE(m_doc->GetSys()->HasItemAndTime());
        ASSERT_TRUE(m_doc->SetItemCount(3));
        m_own = Sensor(*m_doc, u"Light", u"L", {1, 2, 3});
        BoxOf(m_own)->SetRects(Rect(0, 0, 100, 50), Rect(0, 0, 100, 50));
        BoxOf(m_doc->GetSys()->GetTimeChannel())->SetRects(Rect(10, 10, 20, 20), Rect(10, 10, 20, 20));
        // Building the document may have marked it as changed. Cleared here, the flag later tells
        // whether the merge changed it.
        m_doc->m_modified = false;

        // The other document: five items, sensors, a timing channel its logger does not use,
        // a text channel, a constant, a range over the first sensor, a formula, a rule and a
        // closed group holding the constant.
        m_source = std::make_unique<CjeDoc>(m_seams.services, m_seams.dialogs);
        m_sourceDrawing = m_drawings.back();
        CjeSys& sys = *m_source->GetSys();
        ASSERT_TRUE(sys.HasItemAndTime());
        ASSERT_TRUE(m_source->SetItemCount(5));
        m_force = Sensor(*m_source, u"Force", u"F", {0.5, 1.5, 2.5, 3.5, 4.5});
        // A colour easy to recognise, so the test can tell that the copy did not simply take it
        // over.
        m_force->m_colour = 0x123456;
        m_force->m_decimals = 3;
        m_position = Sensor(*m_source, u"Position", u"x", {5, 4, 3, 2, 1});
        m_unused = static_cast<CjeChannel*>(sys.CreateSOB(CjeSOBKind::TimingResult));
        ASSERT_NE(m_unused, nullptr);
        // Marks the channel as one the merge has to leave out.
        m_unused->m_inUse = false;
        auto* notes = static_cast<CjeChannelText*>(sys.CreateSOB(CjeSOBKind::TextChannel));
        ASSERT_NE(notes, nullptr);
        notes->SetName(u"Notes");
        notes->SetLiveText(u"spring 2");
        // Puts the live text at item 2, where the merged copy must show it again.
        notes->AddItem(2);
        m_constant = static_cast<CjeConstant*>(sys.CreateSOB(CjeSOBKind::Constant));
        ASSERT_NE(m_constant, nullptr);
        m_constant->SetTexts(u"k", u"N/m", u"k");
        m_constant->SetConstantValue(9.5, u"9.5");
        m_range = static_cast<CjeChannelRange*>(sys.CreateSOB(CjeSOBKind::RangeMean));
        ASSERT_NE(m_range, nullptr);
        // The range points at an object of the source, so its copy must be turned to the merged
        // variable instead.
        m_range->SetSource(m_force);
        m_formula = sys.CreateSOB(CjeSOBKind::Formula);
        m_rule = sys.CreateSOB(CjeSOBKind::Rule);
        m_group = static_cast<CjeGroup*>(sys.CreateSOB(CjeSOBKind::Group));
        ASSERT_TRUE(m_formula && m_rule && m_group);
        ASSERT_TRUE(m_group->AddMember(m_constant));
        m_group->SetName(u"Springs");
        m_group->m_open = false;
        // The two rectangles differ, so a merge that moved one of them or mixed them up would
        // show.
        BoxOf(m_force)->SetRects(Rect(10, 10, 60, 40), Rect(12, 12, 58, 38));
        BoxOf(m_constant)->SetRects(Rect(0, 100, 30, 120), Rect(0, 100, 30, 120));
        // The source stacks the constant's box under the force's.
        auto& boxes = m_sourceDrawing->m_boxes;
        // Both boxes must be in the list already. The force's place is looked up after the erase,
        // since erasing shifts the entries behind it.
        boxes.erase(std::find(boxes.begin(), boxes.end(), m_constant->GetVisual()));
        boxes.insert(std::find(boxes.begin(), boxes.end(), m_force->GetVisual()), m_constant->GetVisual());
    }

    static CjeChannel* Sensor(CjeDoc& doc, const CxxTString& name, const CxxTString& symbol,
                              const std::vector<double>& values) {
        auto* channel = static_cast<CjeChannelReal*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(channel, nullptr);
        channel->SetName(name);
        channel->SetSymbol(symbol);
        channel->SetUnits(u"N");
        for (std::size_t i = 0; i < values.size(); ++i)
            channel->SetValue(static_cast<int>(i), values[i]);
        channel->SetItemCount(static_cast<int>(values.size()));
        return channel;
    }

    // Writes the whole open document into memory, so that two states can be compared byte for
    // byte.
    std::vector<std::uint8_t> Stored() {
        VectorArchive out(true);
        m_doc->Serialize(out);
        return out.bytes;
    }

    // The kind is part of the search because a merged sensor changes its kind: "Force" is an
    // analog channel in the source and a variable here.
    CjeSOB* Find(const CxxTString& name, CjeSOBKind kind) {
        for (CjeSOB* object : m_doc->GetSys()->GetAll())
            if (object->GetKind() == kind && object->GetName() == name)
                return object;
        return nullptr;
    }

    // Declared ahead of m_seams, so both lists exist when the initializer list calls Creators().
    std::vector<Drawing*> m_drawings;
    std::vector<TestLogger*> m_timers;
    DocDouble m_seams;
    std::unique_ptr<CjeDoc> m_doc;
    std::unique_ptr<CjeDoc> m_source;
    Drawing* m_drawing = nullptr;
    Drawing* m_sourceDrawing = nullptr;
    TestLogger* m_timer = nullptr;
    CjeChannel* m_own = nullptr;
    CjeChannel* m_force = nullptr;
    CjeChannel* m_position = nullptr;
    CjeChannel* m_unused = nullptr;
    CjeConstant* m_constant = nullptr;
    CjeChannelRange* m_range = nullptr;
    CjeSOB* m_formula = nullptr;
    CjeSOB* m_rule = nullptr;
    CjeGroup* m_group = nullptr;
    int m_variablesMade = 0;
    int m_failVariable = 0;
    std::vector<std::u16string> m_shown;
    CjeSOBCreator m_previous10;
    CjeSOBCreator m_previous15;
    CjeSOBCreator m_previous23;
    MessageBoxHook m_previousBox;
};

} // namespace

TEST_F(Merge, CopiesTheModelObjectsAndRebindsThemIntoTheOpenDocument) {
    std::vector<std::pair<CjeSOB*, CjeSOB*>> formulas;
    std::vector<CjeSOB*> formulaVariables;
    MergeCompletion hooks;
    hooks.formula = [&](CjeDoc& doc, CjeSOB* source, CjeSOB* target, const CjeSobSobMap& map) {
        EXPECT_EQ(&doc, m_doc.get());
        formulas.emplace_back(source, target);
        // Looked up during the call, which also shows that the sensors already have their copies
        // when a formula is completed.
        formulaVariables.push_back(map.TargetOf(m_force));
        return true;
    };
    g_completion = std::move(hooks);
    // A copy, not a reference, because the merge changes the list it is compared with.
    const std::vector<CjeVisualObject*> existing = m_drawing->m_boxes;
    // Eight more are expected: two sensors, the notes, the constant, the range, the formula, the
    // rule and the group. The source's item and time channels are not added a second time.
    const int objects = m_doc->GetSys()->GetAll().Count();

    ASSERT_TRUE(m_doc->MergeDataFile(m_source.get()));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(m_doc->GetItemCount(), 5);
    EXPECT_TRUE(m_doc->IsModified());

    // Sensors arrive as variables with their texts and values, in a colour of this document.
    auto* force = dynamic_cast<CjeChannel*>(Find(u"Force", CjeSOBKind::Variable));
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(force->GetSymbol(), u"F");
    EXPECT_EQ(force->GetUnits(), u"N");
    EXPECT_EQ(force->m_decimals, 3);
    EXPECT_NE(force->m_colour, 0x123456);
    EXPECT_EQ(force->GetItemCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(force->GetValue(i), 0.5 + i);
    EXPECT_NE(Find(u"Position", CjeSOBKind::Variable), nullptr);

    // The unused timing channel stays behind; everything else in use came over once.
    EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), objects + 8);
    EXPECT_EQ(m_doc->GetSys()->GetTiming().Count(), 0);

    auto* notes = dynamic_cast<CjeChannel*>(Find(u"Notes", CjeSOBKind::TextChannel));
    ASSERT_NE(notes, nullptr);
    CxxTString text;
    EXPECT_EQ(notes->GetExportValue(2, text), u"spring 2");

    auto* constant = Find(u"k", CjeSOBKind::Constant);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetConstantValue(), 9.5);

    auto* group = dynamic_cast<CjeGroup*>(Find(u"Springs", CjeSOBKind::Group));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->m_open);
    ASSERT_EQ(group->GetMembers().Count(), 1);
    // Compared by address: the group must hold this document's constant, not the one in the
    // source.
    EXPECT_EQ(group->GetMembers().First(), constant);

    CjeChannelRange* range = nullptr;
    for (CjeSOB* object : m_doc->GetSys()->GetAll())
        if (object->GetKind() == CjeSOBKind::RangeMean)
            range = dynamic_cast<CjeChannelRange*>(object);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetSource(), force);

    // The formula was handed over with its target and a map that knows the variables.
    ASSERT_EQ(formulas.size(), 1u);
    EXPECT_EQ(formulas[0].first, m_formula);
    EXPECT_EQ(formulas[0].second->GetKind(), CjeSOBKind::Formula);
    EXPECT_EQ(formulaVariables[0], force);

    // Below the existing drawing (0..50 high) by its height plus 24.
    RECT a;
    RECT b;
    ASSERT_TRUE(force->GetVisual()->GetRects(a, b));
    // The shift is 50 + 24 = 74, so the top edge goes from 10 to 84 and the bottom from 40 to 114.
    // Left and right stay as they were.
    EXPECT_TRUE(SameRect(a, Rect(10, 84, 60, 114)));
    EXPECT_TRUE(SameRect(b, Rect(12, 86, 58, 112)));
    // The existing boxes keep their places in the stack; the new ones follow in the source's
    // order, the constant's under the force's as there.
    const std::vector<CjeVisualObject*>& boxes = m_drawing->m_boxes;
    ASSERT_GE(boxes.size(), existing.size());
    EXPECT_TRUE(std::equal(existing.begin(), existing.end(), boxes.begin()));
    // Position in the stack; a box that is not in it gets the position after the last one.
    const auto at = [&boxes](CjeSOB* object) {
        return std::find(boxes.begin(), boxes.end(), object->GetVisual()) - boxes.begin();
    };
    EXPECT_LT(at(constant), at(force));
    EXPECT_GE(at(constant), static_cast<std::ptrdiff_t>(existing.size()));
    EXPECT_EQ(boxes.size(), existing.size() + 8);
}

TEST_F(Merge, ASourceWithFewerItemsKeepsTheItemCountAndFormulasStayEmptyWithoutTheLanguage) {
    // More than the source's 5, so the count must not shrink. With g_completion empty, the copied
    // formula is accepted without references.
    ASSERT_TRUE(m_doc->SetItemCount(8));
    ASSERT_TRUE(m_doc->MergeDataFile(m_source.get()));
    EXPECT_EQ(m_doc->GetItemCount(), 8);
    auto* formula = dynamic_cast<TestSOB*>(m_doc->GetSys()->GetFormulae().First());
    ASSERT_NE(formula, nullptr);
    EXPECT_NE(formula, m_formula);
    EXPECT_TRUE(formula->m_refs.empty());
}

// A failure at any step leaves the open document as it was, byte for byte, and names its
// cause: "Not enough memory" only where memory ran out.
TEST_F(Merge, AFailureAtAnyStepLeavesTheDocumentAsItWas) {
    // Enough items to make the merge ask for more room than the open document has, which the first
    // case then refuses.
    ASSERT_TRUE(m_source->SetItemCount(250));
    const CxxTString memory = CxxMessages().GetText(IDS_OUT_OF_MEMORY);
    const CxxTString other = CxxMessages().GetText(IDS_MERGE_FAILED);
    ASSERT_FALSE(memory.empty());
    ASSERT_FALSE(other.empty());
    struct Case {
        const char* step;
        std::function<void()> arm;
        bool outOfMemory;
    };
    // The steps are armed inside the loop, so m_variablesMade + 2 counts from the total at that
    // moment: Force gets its copy, Position fails, and one finished variable has to be undone.
    const std::vector<Case> cases = {
        {"room for the items", [this] { m_timer->m_reserveLimit = m_doc->GetCapacity(); }, true},
        {"second variable", [this] { m_failVariable = m_variablesMade + 2; }, true},
        {"formula",
         [] {
             MergeCompletion hooks;
             // The return type is spelled out because a body that just throws would be deduced as
             // void and would not fit a function returning bool.
             hooks.formula = [](CjeDoc&, CjeSOB*, CjeSOB*, const CjeSobSobMap&) -> bool {
                 throw std::bad_alloc();
             };
             g_completion = std::move(hooks);
         },
         true},
        {"rule",
         [] {
             MergeCompletion hooks;
             // Fails without an exception, so the message must be the general one and not the one
             // about memory.
             hooks.rule = [](CjeDoc&, CjeSOB*, CjeSOB*, const CjeSobSobMap&) { return false; };
             g_completion = std::move(hooks);
         },
         false},
        {"drawing order", [this] { m_drawing->m_failNextSet = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        m_shown.clear();
        // Undoes the previous case before the state is recorded, so that each pass has one cause
        // of failure. The limit is high enough to refuse nothing.
        m_timer->m_reserveLimit = 1 << 30;
        m_failVariable = 0;
        g_completion = MergeCompletion();
        const std::vector<std::uint8_t> before = Stored();
        const int items = m_doc->GetItemCount();
        const int capacity = m_doc->GetCapacity();
        const int recorded = m_doc->GetItemsRecorded();
        const int objects = m_doc->GetSys()->GetAll().Count();
        const std::vector<CjeVisualObject*> drawing = m_drawing->m_boxes;
        RECT timeBox;
        RECT timeSecond;
        ASSERT_TRUE(m_doc->GetSys()->GetTimeChannel()->GetVisual()->GetRects(timeBox, timeSecond));

        c.arm();
        EXPECT_FALSE(m_doc->MergeDataFile(m_source.get()));

        EXPECT_EQ(m_doc->GetItemCount(), items);
        EXPECT_EQ(m_doc->GetCapacity(), capacity);
        EXPECT_EQ(m_doc->GetItemsRecorded(), recorded);
        EXPECT_EQ(m_doc->GetSys()->GetAll().Count(), objects);
        EXPECT_EQ(m_drawing->m_boxes, drawing);
        // The flag was cleared in SetUp and is not cleared again between cases, so a single failed
        // merge that set it would show here.
        EXPECT_FALSE(m_doc->IsModified());
        RECT box;
        RECT second;
        ASSERT_TRUE(m_doc->GetSys()->GetTimeChannel()->GetVisual()->GetRects(box, second));
        EXPECT_TRUE(SameRect(box, timeBox));
        const std::vector<std::uint8_t> after = Stored();
        EXPECT_EQ(after.size(), before.size());
        // Given both ends, mismatch copes with different lengths. Reaching both ends at once means
        // that the bytes are equal.
        const auto differ = std::mismatch(after.begin(), after.end(), before.begin(), before.end());
        EXPECT_TRUE(differ.first == after.end() && differ.second == before.end())
            << "first difference at byte " << (differ.first - after.begin());
        // Fatal, because the next line reads the first text. Exactly one box may appear for each
        // failure.
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_EQ(m_shown[0], c.outOfMemory ? memory : other);
    }
    // With nothing in the way the same merge goes through.
    m_timer->m_reserveLimit = 1 << 30;
    m_failVariable = 0;
    g_completion = MergeCompletion();
    m_shown.clear();
    // The same two documents have been through all the failed attempts, so success here shows that
    // both are still fit for use.
    EXPECT_TRUE(m_doc->MergeDataFile(m_source.get()));
    EXPECT_EQ(m_doc->GetItemCount(), 250);
    EXPECT_TRUE(m_shown.empty());
}
