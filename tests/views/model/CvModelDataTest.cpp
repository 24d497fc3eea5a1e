// The Model window's layout part: the box factory, placing, what the engine calls, the
// run's refresh, deleting the selection, and the stored layout with hostile input.
#include "tests/views/model/ModelFixture.h"
#include "views/model/CvModelBoxes.h"
#include "engine/document/channels/CjeChannel.h"
#include "views/model/CvModelKinds.h"

#include <climits>
#include <cstring>
#include <typeinfo>

namespace {

// A monitor whose throttle is not forced, so that a redraw waits for every fourth refresh.
class UnforcedMonitor : public CjeMonitorPart {
public:
    // Answering false here is what lets the run test find m_force false after the start hint, so
    // its first three ticks can pass without a repaint.
    bool GetDisplayFlag() override { return false; }
};

// A box whose value text is scripted, counting its repaints through the Model view.
class ScriptedChannel : public CvModelChannel {
public:
    // The flag is raised only on a differing text and is not lowered here, so a change seen on a
    // refresh that is not due stays pending until a repaint clears it.
    void RefreshValue() override {
        if (text != LastValueText()) {
            m_valueText = text;
            m_changed = true;
        }
    }
    // Scripted text, taken over by the next RefreshValue; setting it alone does not mark the box
    // as changed.
    CxxTString text;
};

// Copies the integer's bytes in the host's own order, so the streams built here fit the archive on
// a little-endian host. AppendClass, in contrast, splits its 16-bit numbers by hand, low byte
// first.
void AppendInt(std::vector<unsigned char>& out, std::int32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// A class header as a class's serialise operation writes it the first time: the schema,
// the name's length and the name.
void AppendClass(std::vector<unsigned char>& out, const char* name, std::uint16_t schema) {
    // Low byte first: schema 4 becomes 04 00. The old-layout test relies on this when it reads the
    // schema back from a single byte.
    out.push_back(static_cast<unsigned char>(schema & 0xFF));
    out.push_back(static_cast<unsigned char>(schema >> 8));
    // The length is stored in 16 bits and the name follows without a terminating zero, so the
    // reader depends on this count alone to find the name's end.
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    out.push_back(static_cast<unsigned char>(length & 0xFF));
    out.push_back(static_cast<unsigned char>(length >> 8));
    out.insert(out.end(), name, name + length);
}

// A new object of a class met for the first time: the new-class tag, then the header.
void AppendNewObject(std::vector<unsigned char>& out, const char* name, std::uint16_t schema) {
    // This form is for the first object of a class in a stream. The hand-written layout below uses
    // two boxes of different classes, so both of them may start this way.
    out.push_back(0xFF);
    out.push_back(0xFF);
    AppendClass(out, name, schema);
}

} // namespace

// The table pairs a kind with the exact class of its box. Several kinds share one class, for
// example the four calculated channel kinds, so a wrong pairing shows up only by comparing types.
TEST(ModelFactory, KindsMakeTheirBoxes) {
    struct Case {
        CjeSOBKind kind;
        const std::type_info* type;
    } cases[] = {
        {CjeSOBKind::ItemChannel, &typeid(CvModelInput)},
        {CjeSOBKind::TimeChannel, &typeid(CvModelInput)},
        {CjeSOBKind::OldTimeChannel, &typeid(CvModelInput)},
        {CjeSOBKind::AnalogChannel, &typeid(CvModelInput)},
        {CjeSOBKind::TimingResult, &typeid(CvModelInput)},
        {CjeSOBKind::TimingTime, &typeid(CvModelInput)},
        {CjeSOBKind::CalcChannel, &typeid(CvModelChannel)},
        {CjeSOBKind::CalcChannel7, &typeid(CvModelChannel)},
        {CjeSOBKind::CalcChannel8, &typeid(CvModelChannel)},
        {CjeSOBKind::CalcChannel9, &typeid(CvModelChannel)},
        {CjeSOBKind::Variable, &typeid(CvModelVariable)},
        {CjeSOBKind::Constant, &typeid(CvModelConstant)},
        {CjeSOBKind::Formula, &typeid(CvModelFormula)},
        {CjeSOBKind::RangeMean, &typeid(CvModelRange)},
        {CjeSOBKind::RangeTotal, &typeid(CvModelRange)},
        {CjeSOBKind::ModelCaption, &typeid(CvModelCaption)},
        {CjeSOBKind::Group, &typeid(CvModelGroup)},
        {CjeSOBKind::Rule, &typeid(CvModelRule)},
    };
    for (const Case& c : cases) {
        // The factory returns a raw pointer that the caller owns; the unique_ptr frees each box at
        // the end of its round.
        std::unique_ptr<CvModelVOB> box(CvMakeModelVOB(c.kind));
        ASSERT_TRUE(box) << StoredSOBKind(c.kind);
        // typeid on the dereferenced box gives its dynamic class and demands an exact match. A
        // dynamic_cast would be too lenient, since an input box also passes as a CvModelChannel.
        // The null check must come first, because typeid throws on a dereferenced null pointer.
        EXPECT_EQ(typeid(*box), *c.type) << StoredSOBKind(c.kind);
    }
    // Numbers a file may hold that name no boxed kind.
    for (int stored : {11, 19, 21, 22, 24, 25, 26, 27, 0, 1, 28, -1})
        EXPECT_EQ(CvMakeModelVOB(SOBKindFromStored(stored)), nullptr) << stored;
}

// New boxes go into a column chosen by kind and stack downwards with a gap of 12. The first
// channel takes 12 to 60, so the second starts at 60 + 12 = 72 and ends at 72 + 48 = 120.
TEST(ModelPlacing, NewBoxesFindTheirColumnsFirstFreePlace) {
    ModelDoc m;
    CjeSOB* first = m.Make(CjeSOBKind::ItemChannel);
    CjeSOB* second = m.Make(CjeSOBKind::ItemChannel);
    ASSERT_TRUE(ModelDoc::Box(first) && ModelDoc::Box(second));
    EXPECT_TRUE(RectIs(ModelDoc::Box(first)->Rect(), 12, 12, 44, 60));
    EXPECT_TRUE(RectIs(ModelDoc::Box(second)->Rect(), 12, 72, 44, 120));
    CjeSOB* variable = m.Make(CjeSOBKind::Variable);
    CjeSOB* formula = m.Make(CjeSOBKind::Formula);
    CjeSOB* constant = m.Make(CjeSOBKind::Constant);
    ASSERT_TRUE(ModelDoc::Box(variable) && ModelDoc::Box(formula) && ModelDoc::Box(constant));
    EXPECT_EQ(ModelDoc::Box(variable)->Rect().left, 204);
    EXPECT_EQ(ModelDoc::Box(formula)->Rect().left, 108);
    // A constant is 64 wide instead of 32 but shares the channels' column, so it lands below both
    // of them: 120 + 12 = 132, and 132 + 48 = 180.
    EXPECT_TRUE(RectIs(ModelDoc::Box(constant)->Rect(), 12, 132, 76, 180));
    // Every shown box is in the drawing, in the order the objects were made.
    EXPECT_EQ(m.Data().IndexOfVOB(ModelDoc::Box(first)), 0);
    // Five objects were made, so the last has index 4: the drawing order ignores the columns.
    EXPECT_EQ(m.Data().IndexOfVOB(ModelDoc::Box(constant)), 4);
}

TEST(ModelPlacing, AFullColumnSendsTheNewBoxToTheTop) {
    ModelDoc m;
    CjeSOB* tall = m.Make(CjeSOBKind::Constant);
    // The tall box covers x from 0 to 90 and so the whole width of the column at 12 to 76, down to
    // 4096, which leaves no free place under it.
    ModelDoc::Box(tall)->SetRectNormalized(RECT{0, 0, 90, 4096});
    CjeSOB* next = m.Make(CjeSOBKind::Constant);
    // The fallback keeps the column's left edge and the usual 64 by 48 size but uses top 0 instead
    // of 12, and accepts that the new box overlaps the tall one.
    EXPECT_TRUE(RectIs(ModelDoc::Box(next)->Rect(), 12, 0, 76, 48));
}

TEST(ModelPlacing, ARefiledBoxKeepsItsSize) {
    ModelDoc m;
    CjeSOB* a = m.Make(CjeSOBKind::Constant);
    CjeSOB* b = m.Make(CjeSOBKind::Constant);
    // 100 by 30 differs from a new constant's 64 by 48, so the expected rect proves the size was
    // kept: 12 + 100 = 112 and 72 + 30 = 102.
    ModelDoc::Box(b)->SetRectNormalized(RECT{300, 300, 400, 330});
    // The box is already in the drawing; adding its object again moves it to a free place, where
    // its former position at 300, 300 plays no part.
    m.Data().AddObject(b, -1);
    // Column 0's first free place below a, with b's own size.
    EXPECT_TRUE(RectIs(ModelDoc::Box(b)->Rect(), 12, 72, 112, 102));
    (void)a;
}

TEST(ModelEngineCalls, MadeFiledAndRemovedThroughThePart) {
    ModelDoc m;
    CjeSOB* variable = m.Make(CjeSOBKind::Variable);
    CvModelVOB* box = ModelDoc::Box(variable);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetObject(), variable);
    EXPECT_EQ(m.Data().GetDrawing().size(), 1u);
    // Selected first, so that removing the object has to take its box out of the selection as well
    // as out of the drawing. An entry left behind in either would outlive the object's place in
    // the model.
    m.Data().Select(box);
    variable->Remove();
    EXPECT_TRUE(m.Data().GetDrawing().empty());
    EXPECT_TRUE(m.Data().IsSelectionEmpty());
}

TEST(ModelEngineCalls, TheDataCommandFlipsTheMonitorFlag) {
    ModelDoc m;
    EXPECT_TRUE(m.Data().GetDataFlag()) << "channel boxes show monitor readings by default";
    m.doc.ToggleModelData();
    EXPECT_FALSE(m.Data().GetDataFlag());
    // One toggle sends exactly one hint, which is how the views learn that they must show other
    // readings.
    EXPECT_EQ(m.owner.Count(CjeHint::ModelDataFlag), 1);
    m.doc.ToggleModelData();
    EXPECT_TRUE(m.Data().GetDataFlag());
}

TEST(ModelEngineCalls, AMergePlacesTheMergedBoxesBelowTheModel) {
    ModelDoc target;
    CjeSOB* own = target.Make(CjeSOBKind::Constant);
    // With a single box the extent equals that box's rect, so stretching it to 160 fixes the line
    // that the merged box must clear.
    ModelDoc::Box(own)->SetRectNormalized(RECT{12, 12, 76, 160});
    ModelDoc source;
    source.Make(CjeSOBKind::Constant);
    // Taken before the merge, because afterwards the extent would cover the merged box too and the
    // comparison at the end would mean nothing.
    const RECT extent = target.Data().GetExtent();
    EXPECT_TRUE(RectIs(extent, 12, 12, 76, 160));
    ASSERT_TRUE(target.doc.MergeDataFile(&source.doc));
    const auto drawing = target.Data().GetDrawing();
    ASSERT_EQ(drawing.size(), 2u);
    // The target's own box keeps its index and the merged one is appended after it, which is why
    // index 1 below is the box to check.
    EXPECT_EQ(drawing[0], own->GetVisual());
    RECT merged{}, requested{};
    ASSERT_TRUE(drawing[1]->GetRects(merged, requested));
    // In its own document the constant stood at top 12, so it has to move down by at least 160 -
    // 12 = 148.
    EXPECT_GE(merged.top, extent.bottom) << "below the model";
}

TEST(ModelRun, BeginSetsTheThrottleAndRefreshRepaintsOnlyChangedBoxes) {
    CjeDocPartCreators creators = ModelCreators();
    // The creators must be changed before DocDouble receives them, since the document below is
    // built from its services.
    creators.monitor = [] { return std::make_unique<UnforcedMonitor>(); };
    DocDouble seams(creators);
    seams.services.faceStreaming = true;
    CjeDoc doc{seams.services, seams.dialogs};
    ModelOwner owner(doc);
    doc.SetOwner(&owner);
    auto& data = static_cast<CvModelDataSymbol&>(doc.GetModelData());
    CjeSOB* a = doc.GetSys()->CreateSOB(CjeSOBKind::Constant);
    CjeSOB* b = doc.GetSys()->CreateSOB(CjeSOBKind::Constant);
    auto* boxA = new ScriptedChannel();
    auto* boxB = new ScriptedChannel();
    boxA->SetObject(a);
    boxB->SetObject(b);
    // The object takes ownership of its box here. boxA and boxB remain borrowed pointers, usable
    // as long as a and b keep these visuals.
    a->SetVisual(std::unique_ptr<CjeVisualObject>(boxA));
    b->SetVisual(std::unique_ptr<CjeVisualObject>(boxB));
    // The scripted boxes are put in the drawing by hand, so that the refresh reaches them.
    data.Append(a);
    data.Append(b);

    // The start hint sets up the throttle: a period of 100 and a repaint on every fourth refresh.
    // It has to come before the ticks, whose count depends on it.
    doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted);
    EXPECT_EQ(data.m_throttle.m_period, 100);
    EXPECT_EQ(data.m_throttle.m_everyN, 4);
    EXPECT_FALSE(data.m_throttle.m_force);

    boxA->text = u"1.0";
    // Drops whatever was passed during the set-up and the start, so the list holds repaints caused
    // by the ticks alone.
    owner.passed.clear();
    // The first three refreshes are not due: nothing is repainted, the change waits.
    for (int i = 0; i < 3; ++i)
        doc.UpdateAllViews(nullptr, CjeHint::RunningTick);
    EXPECT_TRUE(owner.passed.empty());
    doc.UpdateAllViews(nullptr, CjeHint::RunningTick);
    // The fourth tick is due and passes one box, although two are in the drawing: boxB's text has
    // not changed, so it is left out.
    ASSERT_EQ(owner.passed.size(), 1u);
    EXPECT_EQ(owner.passed[0], static_cast<CjeVisualObject*>(boxA));
    // The due refresh also clears the flag; otherwise the same box would be repainted on each
    // later due tick.
    EXPECT_FALSE(boxA->IsChanged());
    // owner is declared after doc and is therefore destroyed first, so the document has to let go
    // of it before the scope ends.
    doc.SetOwner(nullptr);
}

TEST(ModelDeleting, RefusingObjectsEndTheLoop) {
    ModelDoc m;
    m.doc.m_mode = CjeDocMode::Sensing; // the time channel refuses deletion outside a model
    CjeSOB* time = m.doc.GetSys()->CreateTimeChannel();
    ASSERT_TRUE(ModelDoc::Box(time));
    m.Data().Select(ModelDoc::Box(time));
    EXPECT_FALSE(m.Data().CanDeleteSelection());
    // Called in spite of the refusal just checked. The call has to return with the object still in
    // place, where a loop that waits for the selection to empty by deletion would not end.
    m.Data().DeleteSelection();
    EXPECT_EQ(m.doc.GetSys()->GetAll().Count(), 1);
}

// Deletes two objects that react differently: the constant leaves the system, while the time
// channel only leaves the model and stays in the list of objects.
TEST(ModelDeleting, TheTimeVariableLeavesTheModelAndTheConstantGoes) {
    ModelDoc m;
    CjeSOB* time = m.doc.GetSys()->CreateTimeChannel();
    CjeSOB* constant = m.Make(CjeSOBKind::Constant);
    ASSERT_TRUE(time->CanRemove());
    m.Data().Select(ModelDoc::Box(time));
    m.Data().Select(ModelDoc::Box(constant));
    ASSERT_TRUE(m.Data().CanDeleteSelection());
    m.Data().DeleteSelection();
    // Two objects before, one after. The one left is the time channel, which is why time may still
    // be used below, while constant must not be.
    EXPECT_EQ(m.doc.GetSys()->GetAll().Count(), 1);
    EXPECT_FALSE(time->m_inUse);
    EXPECT_TRUE(m.Data().IsSelectionEmpty());
    // The time channel still has its box, but the box is no longer in the drawing, so its index is
    // -1.
    EXPECT_EQ(m.Data().IndexOfVOB(ModelDoc::Box(time)), -1);
}

TEST(ModelArchive, AProgramDocumentKeepsItsBoxes) {
    ModelDoc m;
    CjeSOB* constant = m.Make(CjeSOBKind::Constant);
    CjeSOB* calculated = m.Make(CjeSOBKind::CalcChannel);
    CjeSOB* input = m.Make(CjeSOBKind::AnalogChannel);
    // 80 by 60 instead of the usual 64 by 48, so the rect checked after loading can only come from
    // the stored bytes.
    ModelDoc::Box(constant)->SetRectNormalized(RECT{300, 400, 380, 460});
    m.Data().SetZoom(2.0, false);
    const auto bytes = m.Store();

    ModelDoc back;
    back.Load(bytes);
    auto& data = back.Data();
    ASSERT_EQ(data.GetDrawing().size(), 3u);
    EXPECT_EQ(data.GetZoom(), 2.0);
    // Every box comes back as its own kind: an input box is no other class of that name.
    EXPECT_EQ(typeid(*data.GetVOB(2)), typeid(CvModelInput));
    CvModelVOB* first = data.GetVOB(0);
    ASSERT_TRUE(first && first->GetObject());
    EXPECT_EQ(first->GetObject()->GetKind(), CjeSOBKind::Constant);
    EXPECT_TRUE(RectIs(first->Rect(), 300, 400, 380, 460));
    EXPECT_EQ(data.GetVOB(1)->GetObject()->GetKind(), CjeSOBKind::CalcChannel);
    // Box and object must point at each other after loading. If the object had been given a second
    // box, repaints and removal through it would miss the one in the drawing.
    EXPECT_EQ(data.GetVOB(1)->GetObject()->GetVisual(), data.GetVOB(1));
    // Written again, byte for byte the same.
    EXPECT_EQ(back.Store(), bytes);
    (void)calculated;
    (void)input;
}

TEST(ModelArchive, AnOldLayoutReadsTheDefaultsAndIsStoredInTheNewest) {
    // The part alone, schema 1 of the layout: no zoom, fit or monitor flag stored.
    std::vector<unsigned char> bytes;
    // The headers nest from the outside in: the symbol, the layout data, the document root with a
    // null document, then the array of boxes with its count.
    AppendClass(bytes, "CvModelDataSymbol", 1);
    AppendClass(bytes, "CvModelData", 1);
    AppendClass(bytes, "CjeDocRoot", 1);
    bytes.push_back(0); // no document
    bytes.push_back(0);
    AppendClass(bytes, "CvModelVOBArray", 1);
    AppendInt(bytes, 0);
    CvModelDataSymbol part;
    // All three settings start away from their defaults, so the checks show that reading schema 1
    // resets them instead of leaving the old values: 3.0 becomes 1.0, fit goes off and the monitor
    // flag goes on.
    part.SetZoom(3.0, true);
    part.SetDataFlag(false);
    VectorArchive in(bytes);
    part.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(part.GetZoom(), 1.0);
    EXPECT_FALSE(part.GetZoomToFit());
    EXPECT_TRUE(part.GetDataFlag());

    VectorArchive out(true);
    part.Serialize(out);
    // The data class header names schema 4.
    const std::string text(out.bytes.begin(), out.bytes.end());
    // The symbol's name begins with the name searched for, so the search starts 17 characters
    // further on, just past the longer name, and finds the data class's own header.
    const auto at = text.find("CvModelData", text.find("CvModelDataSymbol") + 17);
    ASSERT_NE(at, std::string::npos);
    // Two bytes of schema and two of length stand before the name, so four bytes back is the
    // schema's low byte.
    EXPECT_EQ(out.bytes[at - 4], 4);
}

TEST(ModelArchive, AHandWrittenLayoutWithTwoBoxesReadsAndWritesBack) {
    std::vector<unsigned char> bytes;
    AppendClass(bytes, "CvModelDataSymbol", 1);
    // Schema 4 is the one the part writes, which the byte-for-byte comparison at the end needs; an
    // older schema would be read but written back differently.
    AppendClass(bytes, "CvModelData", 4);
    AppendClass(bytes, "CjeDocRoot", 1);
    bytes.insert(bytes.end(), {0, 0});
    AppendClass(bytes, "CvModelVOBArray", 1);
    AppendInt(bytes, 2);
    // Box one: a constant box, its own class header then the base's; no object.
    AppendNewObject(bytes, "CvModelConstant", 1);
    AppendClass(bytes, "CvModelVOB", 1);
    bytes.insert(bytes.end(), {0, 0});
    // Eight numbers make two rects, equal here: the box's rect and a second one stored beside it.
    for (int v : {12, 12, 76, 60, 12, 12, 76, 60})
        AppendInt(bytes, v);
    // Box two: a caption; the base's header is known by now (an empty header).
    AppendNewObject(bytes, "CvModelCaption", 1);
    bytes.insert(bytes.end(), {0, 0});
    for (int v : {100, 200, 180, 260, 100, 200, 180, 260})
        AppendInt(bytes, v);
    // The boxes are followed by the fit flag, the zoom, the last area and the monitor flag, in
    // that order. Schema 3, used in the next test, ends before the monitor flag.
    bytes.push_back(1); // zoom to fit
    const double zoom = 0.5;
    const auto* z = reinterpret_cast<const unsigned char*>(&zoom);
    bytes.insert(bytes.end(), z, z + 8);
    for (int v : {0, 0, 800, 600})
        AppendInt(bytes, v);
    bytes.push_back(0); // monitor flag off

    CvModelDataSymbol part;
    VectorArchive in(bytes);
    part.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(part.GetVOBs().size(), 2u);
    EXPECT_EQ(typeid(*part.GetVOB(0)), typeid(CvModelConstant));
    EXPECT_EQ(typeid(*part.GetVOB(1)), typeid(CvModelCaption));
    EXPECT_TRUE(RectIs(part.GetVOB(1)->Rect(), 100, 200, 180, 260));
    EXPECT_TRUE(part.GetZoomToFit());
    EXPECT_EQ(part.GetZoom(), 0.5);
    EXPECT_TRUE(RectIs(part.GetLastArea(), 0, 0, 800, 600));
    EXPECT_FALSE(part.GetDataFlag());

    VectorArchive out(true);
    part.Serialize(out);
    // Compares the whole stream, so a changed field order, a repeated base header or a lost null
    // reference would show here even where the getters agree.
    EXPECT_EQ(out.bytes, bytes);
}

TEST(ModelArchive, HostileCountsAndZoomsAreRefusedOrMended) {
    // Builds a schema 3 layout without boxes, in which only the count and the zoom vary. The count
    // comes before the zoom, so a refused count stops the reading before the zoom is reached.
    auto layout = [](std::int32_t count, double zoom) {
        std::vector<unsigned char> bytes;
        AppendClass(bytes, "CvModelDataSymbol", 1);
        AppendClass(bytes, "CvModelData", 3);
        AppendClass(bytes, "CjeDocRoot", 1);
        bytes.insert(bytes.end(), {0, 0});
        AppendClass(bytes, "CvModelVOBArray", 1);
        AppendInt(bytes, count);
        bytes.push_back(0);
        const auto* z = reinterpret_cast<const unsigned char*>(&zoom);
        bytes.insert(bytes.end(), z, z + 8);
        // The widest area the integers can describe. Its width, INT_MAX - INT_MIN, does not fit in
        // an int, so reading must cope with it without relying on that difference.
        for (int v : {INT_MIN, INT_MIN, INT_MAX, INT_MAX})
            AppendInt(bytes, v);
        return bytes;
    };
    // Two negative counts and two far larger than the 25 bytes that follow could supply. Each must
    // raise an exception, of whatever type, and leave the part without boxes.
    for (std::int32_t count : {-1, INT_MIN, 1 << 30, INT_MAX}) {
        CvModelDataSymbol part;
        VectorArchive in(layout(count, 1.0));
        EXPECT_ANY_THROW(part.Serialize(in)) << count;
        EXPECT_TRUE(part.GetVOBs().empty());
    }
    // Pairs of stored and expected zoom. Finite positive values are held between 0.125 and 4.0, so
    // 1e300 gives 4.0 and 0.001 gives 0.125. Zero, negative, NaN and infinite values become 1.0.
    // NaN needs its own test, because ordered comparisons with it are false.
    const double zooms[][2] = {{0.0, 1.0},
                               {-2.0, 1.0},
                               {1e300, 4.0},
                               {0.001, 0.125},
                               {std::numeric_limits<double>::quiet_NaN(), 1.0},
                               {std::numeric_limits<double>::infinity(), 1.0},
                               {2.5, 2.5}};
    for (const auto& z : zooms) {
        CvModelDataSymbol part;
        VectorArchive in(layout(0, z[0]));
        part.Serialize(in);
        EXPECT_EQ(part.GetZoom(), z[1]) << z[0];
    }
}
