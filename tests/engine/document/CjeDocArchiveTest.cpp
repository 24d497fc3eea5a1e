/*
 * Checks how a document is read from and written to its archive across the layouts of versions 6
 * to 14, and how it is repaired afterwards. In most tests each part is a double that stores one
 * number and logs its calls, so hand-built bytes show which part reads where. Header, Parts,
 * OwnFields and Document put such bytes together. The last tests use real parts to check
 * references between objects, damaged input and a long recording. Loading sets a version class
 * shared by the whole program, so the tests that depend on it restore it.
 */
#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "tests/common/LittleEndian.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cje_doc_archive_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every part of these documents stores one number of its own, so that a fixture shows
// which part reads where, and a part read out of turn fails on the wrong number.
template <class Base>
class Marked : public Base {
public:
    Marked(std::string name, std::int32_t tag) : m_name(std::move(name)), m_tag(tag) {}
    // Storing writes the tag; loading reads over it and fails on a different number. The log says
    // "read" in both directions, so a test that stores sees the same words.
    void Serialize(CxxArchive& ar) override {
        Log("read " + m_name);
        std::int32_t tag = m_tag;
        ar.Exchange(tag);
        if (tag != m_tag)
            ar.Fail(CxxArchive::kErrorFormat);
    }
    // `kind` is the number at the head of the trailer, logged to show that it is passed on to the
    // part.
    void LoadTrailer(CxxArchive&, int kind) override {
        Log("trailer " + m_name + " " + std::to_string(kind));
    }
    std::string m_name;
    std::int32_t m_tag;
};

class MarkedMedia : public CjeMediaPart {
public:
    // The same scheme as in Marked, with the number 90 written out. It has to equal kMedia, which
    // the byte builders use.
    void Serialize(CxxArchive& ar) override {
        Log("read media");
        std::int32_t tag = 90;
        ar.Exchange(tag);
        if (tag != 90)
            ar.Fail(CxxArchive::kErrorFormat);
    }
    void AfterLoad() override { Log("media after load"); }
};

class MarkedLogger : public Marked<CjeLoggerPart> {
public:
    using Marked::Marked;
    void FixAfterLoad() override { Log("fix " + m_name); }
    void FillLabelsFromInputs() override { Log("labels " + m_name); }
};

class MarkedScope : public Marked<CjeScopePart> {
public:
    using Marked::Marked;
    void ClearRememberedChoices() override { Log("scope choices cleared"); }
    void AfterSerialize(CxxArchive&) override { Log("scope after"); }
};

class MarkedCursor : public Marked<CjeCursorPart> {
public:
    using Marked::Marked;
    void Serialize(CxxArchive& ar) override {
        // Logged before the cursor's own part is handled, so a test can see whether a mode was
        // ended in time.
        Log("cursor mode " + std::to_string(m_toolMode));
        Marked::Serialize(ar);
    }
    void AfterArchive(CxxArchive&) override { Log("cursor after"); }
};

class MarkedMonitor : public Marked<CjeMonitorPart> {
public:
    using Marked::Marked;
    int GetSource() override { return m_source; }
    bool ResetRate() override {
        Log("reset rate");
        return true;
    }
    // Zero unless a test changes it; the test of the reading order sets 1 and expects a reset of
    // the rate.
    int m_source = 0;
};

class MarkedTable : public Marked<CjeTablePart> {
public:
    using Marked::Marked;
    bool IsCompact() const override { return m_compact; }
    void SetCompact(bool compact) override { m_compact = compact; }
    // Starts out compact, so the repair after loading finds nothing to change here unless a test
    // clears it.
    bool m_compact = true;
};

class MarkedMovie : public Marked<CjeMoviePart> {
public:
    using Marked::Marked;
    void CheckAfterLoad() override { Log("movie check"); }
};

class MarkedSys : public Marked<CjeSys> {
public:
    // The 6 has to equal kSys in the enumeration below, as the hand-built documents write that
    // one.
    MarkedSys() : Marked("sys", 6) {}
};

// The tags the parts store, in the order of the current layout.
enum Tag : std::int32_t {
    // The values count up from 1, so kSys is 6 and kNotes is 18. The last three are set by hand,
    // as those parts came with later layouts.
    kOptions = 1,
    kFace,
    kTimer,
    kSenser,
    kModeller,
    kSys,
    kMonitor,
    kCursor,
    kGraph,
    kTable,
    kChart,
    kPanel,
    kBars,
    kDigits,
    kModelData,
    kDialog,
    kSave,
    kNotes,
    kMedia = 90,
    kMovie = 20,
    kScope = 21
};

CjeDocPartCreators MarkedCreators() {
    CjeDocPartCreators make = CjeDocPartCreators::StandIns();
    make.options = [] { return std::make_unique<Marked<CjeDocRoot>>("options", kOptions); };
    make.face = [] { return std::make_unique<Marked<CjeDocRoot>>("face", kFace); };
    make.timer = [] { return std::make_unique<MarkedLogger>("timer", kTimer); };
    make.senser = [] { return std::make_unique<MarkedLogger>("senser", kSenser); };
    make.modeller = [] { return std::make_unique<MarkedLogger>("modeller", kModeller); };
    make.sys = [] { return std::make_unique<MarkedSys>(); };
    make.monitor = [] { return std::make_unique<MarkedMonitor>("monitor", kMonitor); };
    make.cursor = [] { return std::make_unique<MarkedCursor>("cursor", kCursor); };
    make.graph = [] { return std::make_unique<Marked<CjeGraphPart>>("graph", kGraph); };
    make.table = [] { return std::make_unique<MarkedTable>("table", kTable); };
    make.chart = [] { return std::make_unique<Marked<CjeChartPart>>("chart", kChart); };
    make.panel = [] { return std::make_unique<Marked<CjeDocRoot>>("panel", kPanel); };
    make.bars = [] { return std::make_unique<Marked<CjeDocRoot>>("bars", kBars); };
    make.digits = [] { return std::make_unique<Marked<CjeDocRoot>>("digits", kDigits); };
    make.modelData = [] { return std::make_unique<Marked<CjeModelDataPart>>("modeldata", kModelData); };
    make.dialog = [] { return std::make_unique<Marked<CjeDialogPart>>("dialog", kDialog); };
    make.save = [] { return std::make_unique<Marked<CjeSavePart>>("save", kSave); };
    make.notes = [] { return std::make_unique<Marked<CjeDocRoot>>("notes", kNotes); };
    make.media = [] { return std::make_unique<MarkedMedia>(); };
    make.movie = [] { return std::make_unique<MarkedMovie>("movie", kMovie); };
    make.scope = [] { return std::make_unique<MarkedScope>("scope", kScope); };
    return make;
}

// A logger object of its own, as the oldest layout could hold in its logger reference.
class StrayLogger : public CjeLoggerPart {
public:
    // Counts its live objects, so that a test can tell whether the document destroyed the one it
    // met in the archive.
    StrayLogger() { ++s_alive; }
    ~StrayLogger() override { --s_alive; }
    // Takes the one number that the fixture writes for this logger and ignores its value; leaving
    // it unread would shift all that follows.
    void Serialize(CxxArchive& ar) override { ar.ReadInt32(); }
    static int s_alive;
};
int StrayLogger::s_alive = 0;

// Writes what a class header holds: the version and the name's length in two bytes each, then the
// name without a closing zero.
void Header(Bytes& b, int version, const char* name) {
    Put16(b, static_cast<unsigned>(version));
    Put16(b, static_cast<unsigned>(std::strlen(name)));
    b.insert(b.end(), name, name + std::strlen(name));
}

// Each part double stores nothing but its four-byte tag, so a row of parts is simply a row of
// numbers, and the order of the list is the order of reading.
void Parts(Bytes& b, std::initializer_list<std::int32_t> tags) {
    for (std::int32_t tag : tags)
        Put32(b, static_cast<std::uint32_t>(tag));
}

// Values for the fields that the document stores itself. Mode 1 is timing and 0 is sensing; the
// two recalculation flags are the opposite of what a document must show after a load.
struct Own {
    std::int32_t mode = 1;
    std::int32_t itemCount = 0;
    bool pause = true;
    bool hide = false;
    bool recalcDone = false;
    bool recalcAsk = true;
    std::int32_t wizardPage = 7;
    bool wizardOption = true;
    std::int32_t ruleChoice = 0;
};

// The document's own fields as the layout of `level` holds them; the logger reference is
// written by the caller when it is not null.
void OwnFields(Bytes& b, int level, const Own& own, const Bytes& loggerReference = {0, 0}) {
    // The fields up to the overlay take 25 bytes with an empty logger reference. Level 7 adds two
    // bytes, level 8 two more, and level 11 another nine, for 38 in all.
    Put16(b, 0); // no framework document
    Put32(b, static_cast<std::uint32_t>(own.mode));
    b.push_back(0);
    b.push_back(0);
    b.insert(b.end(), loggerReference.begin(), loggerReference.end());
    Put16(b, 0); // no context channel
    // The layout has three counts here, and the fixture gives them all the same value.
    Put32(b, static_cast<std::uint32_t>(own.itemCount));
    Put32(b, static_cast<std::uint32_t>(own.itemCount));
    Put32(b, static_cast<std::uint32_t>(own.itemCount));
    b.push_back(1); // overlay
    if (level >= 7) {
        b.push_back(own.pause);
        b.push_back(own.hide);
    }
    if (level >= 8) {
        b.push_back(own.recalcDone);
        b.push_back(own.recalcAsk);
    }
    if (level >= 11) {
        Put32(b, static_cast<std::uint32_t>(own.wizardPage));
        b.push_back(own.wizardOption);
        Put32(b, static_cast<std::uint32_t>(own.ruleChoice));
    }
}

// A document of versions 7 to 14 with every part that its layout holds.
Bytes Document(int version, std::int32_t versionClass, const Own& own, bool withScope) {
    Bytes b;
    Header(b, version, "CjeDoc");
    // Only version 14 stores the version class, directly after the header; for the others the
    // reader has to derive it from the version.
    if (version == 14)
        Put32(b, static_cast<std::uint32_t>(versionClass));
    Parts(b, {kOptions, kFace, kTimer, kSenser, kModeller, kSys});
    // The own fields changed at fewer points than the document's version did: 9 and 10 use level
    // 8, and 12 to 14 use level 11.
    OwnFields(b, version >= 11 ? 11 : version >= 8 ? 8 : 7, own);
    Parts(b, {kMonitor, kCursor, kGraph, kTable, kChart, kPanel, kBars, kDigits, kModelData, kDialog, kSave,
              kNotes});
    if (version >= 9)
        Parts(b, {kMedia, kMovie});
    if (withScope)
        Parts(b, {kScope});
    return b;
}

class DocArchive : public ::testing::Test {
protected:
    DocArchive() : seams(MarkedCreators()) {
        EventLog().clear();
        // Each load changes the version class for the whole program, so the value found here is
        // put back by the destructor.
        m_previousClass = GetVersionClass();
    }
    ~DocArchive() override { SetVersionClass(m_previousClass); }

    void Load(CjeDoc& doc, const Bytes& bytes) {
        VectorArchive in(bytes);
        doc.Serialize(in);
        // Bytes left over would mean that the reader skipped a field which the layout holds.
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
    bool Logged(const std::string& event) const {
        return std::find(EventLog().begin(), EventLog().end(), event) != EventLog().end();
    }

    DocDouble seams;
    std::int32_t m_previousClass = 1;
};

} // namespace

TEST_F(DocArchive, EachVersionSetsTheVersionClassScopeAndRememberedChoices) {
    struct Case {
        int version;
        std::int32_t storedClass;
        bool withScope;
        std::int32_t expectedClass;
        std::int32_t page;
        bool option;
        std::int32_t rule;
    };
    Own own;
    own.wizardPage = 7;
    own.wizardOption = true;
    own.ruleChoice = 0;
    // The order of the cases matters. Version 11 leaves the shared class at 9, so the 1 expected
    // for version 12 shows that the load sets the class anew and does not inherit it.
    const Case cases[] = {
        // The current layout with the scope keeps what it read.
        {14, 1, true, 1, 7, true, 0},
        // Without the scope part a forgotten editor choice is brought back to 2.
        {14, 9, false, 9, 7, true, 2},
        // Version 11 is always of the older class and its stored choices are not trusted.
        {11, 0, false, 9, 2, false, 1},
        {12, 0, true, 1, 7, true, 0},
        {13, 0, true, 1, 7, true, 0},
        // Older ones start at class 1 whatever was read before them.
        {10, 0, false, 1, 2, false, 1},
        {9, 0, false, 1, 2, false, 1},
        {8, 0, false, 1, 2, false, 1},
        {7, 0, false, 1, 2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        EventLog().clear();
        CjeDoc doc{seams.services, seams.dialogs};
        // Both flags start opposite to what is expected below, and versions 8 and up also store
        // them that way, so only the load itself can make the checks pass.
        doc.m_recalcDone = false;
        doc.m_recalcAsk = true;
        Load(doc, Document(c.version, c.storedClass, own, c.withScope));
        EXPECT_EQ(GetVersionClass(), c.expectedClass);
        EXPECT_EQ(doc.m_variableWizardPage, c.page);
        EXPECT_EQ(doc.m_variableWizardOption, c.option);
        EXPECT_EQ(doc.m_ruleEditorChoice, c.rule);
        EXPECT_EQ(Logged("read scope"), c.withScope);
        EXPECT_EQ(Logged("scope choices cleared"), !c.withScope);
        EXPECT_EQ(Logged("read media"), c.version >= 9);
        // Whatever the file held, nothing is pending after a load.
        EXPECT_FALSE(doc.m_recalcAsk);
        EXPECT_TRUE(doc.m_recalcDone);
        EXPECT_EQ(doc.GetMode(), CjeDocMode::Timing);
        // The logger reference in the bytes is empty, so the active logger has to follow from the
        // mode, here timing.
        EXPECT_EQ(doc.GetActiveLogger(), &doc.GetTimer());
        EXPECT_TRUE(doc.m_overlay);
        EXPECT_EQ(doc.m_pauseLogging, true);
    }
}

// The first document leaves the class at 9 for the whole program. The second stores no class of
// its own and must still end up with 1.
TEST_F(DocArchive, AnOlderDocumentAfterAVersionElevenOneReadsWithClassOne) {
    DocDouble firstSeams{MarkedCreators()};
    CjeDoc first{firstSeams.services, firstSeams.dialogs};
    Load(first, Document(11, 0, Own(), false));
    ASSERT_EQ(GetVersionClass(), kOlderVersionClass);
    DocDouble secondSeams{MarkedCreators()};
    CjeDoc second{secondSeams.services, secondSeams.dialogs};
    Load(second, Document(8, 0, Own(), false));
    EXPECT_EQ(GetVersionClass(), kCurrentVersionClass);
}

TEST_F(DocArchive, PartsAreReadInTheOrderOfTheirLayout) {
    CjeDoc doc{seams.services, seams.dialogs};
    // The rate reset expected here between the chart and the panel is asked for with the monitor's
    // source at 1.
    static_cast<MarkedMonitor&>(doc.GetMonitor()).m_source = 1;
    Load(doc, Document(14, 1, Own(), true));
    const std::vector<std::string> expected = {
        "read options", "read face",     "read timer",  "read senser", "read modeller",  "read sys",
        "read monitor", "cursor mode 0", "read cursor", "read graph",  "read table",     "read chart",
        "reset rate",   "read panel",    "read bars",   "read digits", "read modeldata", "read dialog",
        "read save",    "read notes",    "read media",  "read movie",  "read scope"};
    EXPECT_EQ(EventLog(), expected);
}

TEST_F(DocArchive, VersionSixReadsTheLoggerReferenceBeforeTheLoggers) {
    // Under this name the archive makes a StrayLogger when it meets a "CjeLogger" in the bytes.
    CxxDynamicCreator<StrayLogger>::Instance("CjeLogger");
    Own own;
    own.mode = 0;
    // A reference that brings a logger object of its own.
    Bytes logger;
    // 0xFFFF announces an object written in place: its class header follows, then its own data,
    // here the 55 that StrayLogger reads.
    Put16(logger, 0xFFFF);
    Header(logger, 1, "CjeLogger");
    Put32(logger, 55);

    Bytes b;
    // Version 6 has no options and no notes, and its own fields stand before the loggers, where
    // later versions put them after the system.
    Header(b, 6, "CjeDoc");
    Parts(b, {kFace});
    OwnFields(b, 6, own, logger);
    Parts(b, {kTimer, kSenser, kModeller, kSys, kMonitor, kCursor, kGraph, kTable, kChart, kPanel, kBars,
              kDigits, kModelData, kDialog, kSave});
    CjeDoc doc{seams.services, seams.dialogs};
    Load(doc, b);
    // The document is still alive here, so the foreign logger was destroyed by the load itself.
    // The active one is the document's own, chosen by mode 0.
    EXPECT_EQ(StrayLogger::s_alive, 0);
    EXPECT_EQ(doc.GetActiveLogger(), &doc.GetSenser());
    EXPECT_FALSE(Logged("read notes"));
    // Own asks for a pause by default, but level 6 has no field for it, so the flag stays off.
    EXPECT_FALSE(doc.m_pauseLogging);
    EXPECT_TRUE(Logged("reset rate"));
}

TEST_F(DocArchive, AReferenceToTheDocumentInTheLoggerSlotIsRefused) {
    // Index 2 is the document itself: its class header is entry 1.
    Bytes self;
    Put16(self, 2);
    Bytes b;
    Header(b, 6, "CjeDoc");
    Parts(b, {kFace});
    OwnFields(b, 6, Own(), self);
    Parts(b, {kTimer, kSenser, kModeller, kSys});
    auto doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
    VectorArchive in(b);
    EXPECT_THROW(doc->Serialize(in), ArchiveRaised);
    // The half-read document must still be destroyed once and without trouble, which would fail if
    // it had taken itself from the slot as an object to delete.
    doc.reset();
}

TEST_F(DocArchive, DamagedOwnFieldsAreRefused) {
    // One wrong field at a time, in bytes that are otherwise a full version 14 document: a mode of
    // 7, and then counts of -3.
    Own badMode;
    badMode.mode = 7;
    Own badCount;
    badCount.itemCount = -3;
    for (const Own& own : {badMode, badCount}) {
        CjeDoc doc{seams.services, seams.dialogs};
        VectorArchive in(Document(14, 1, own, true));
        EXPECT_THROW(doc.Serialize(in), ArchiveRaised);
    }
}

TEST_F(DocArchive, StoringWhileAVariableIsAdjustedEndsTheAdjustmentFirst) {
    CjeDoc doc{seams.services, seams.dialogs};
    // Mode 10 is the adjustment. The log must show mode 0 at the moment the cursor is stored, so
    // the document left the mode before it reached that part.
    doc.GetCursor().SetMode(10, -1);
    VectorArchive out(true);
    doc.Serialize(out);
    EXPECT_TRUE(Logged("cursor mode 0"));
    EXPECT_FALSE(Logged("cursor mode 10"));
}

TEST_F(DocArchive, TheCurrentLayoutReadsBackToTheSameBytes) {
    CjeDoc doc{seams.services, seams.dialogs};
    doc.m_mode = CjeDocMode::Sensing;
    // The active logger is chosen from the mode, so this comes after the mode is set. The expected
    // bytes still hold an empty reference for it.
    doc.SelectLogger();
    // OwnFields writes the overlay as 1 without asking, so the document must have it on for the
    // bytes to match.
    doc.m_overlay = true;
    doc.m_hideLogging = true;
    doc.m_variableWizardPage = 4;
    doc.m_ruleEditorChoice = 3;
    VectorArchive out(true);
    doc.Serialize(out);
    EXPECT_EQ(out.bytes, Bytes(Document(
                             14, 1,
                             [] {
                                 Own own;
                                 own.mode = 0;
                                 own.pause = false;
                                 own.hide = true;
                                 own.recalcDone = true;
                                 own.recalcAsk = false;
                                 own.wizardPage = 4;
                                 own.wizardOption = false;
                                 own.ruleChoice = 3;
                                 return own;
                             }(),
                             true)));
    DocDouble backSeams{MarkedCreators()};
    CjeDoc back{backSeams.services, backSeams.dialogs};
    Load(back, out.bytes);
    // Storing what was just loaded shows that the read lost nothing; comparing single fields would
    // miss those that nobody thought to check.
    VectorArchive again(true);
    back.Serialize(again);
    EXPECT_EQ(again.bytes, out.bytes);
}

TEST_F(DocArchive, TheTrailerIsOptionalAndReadOnlyForOldLayouts) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t versionClass;
        std::vector<std::string> expected;
    };
    // The parts that read the trailer, in the order they are called, each with the kind 1 from its
    // head.
    const std::vector<std::string> readers = {"trailer options 1", "trailer sys 1", "trailer chart 1",
                                              "trailer digits 1", "trailer cursor 1"};
    Bytes v8;
    Put32(v8, 1);
    Header(v8, 8, "CjeDoc");
    // The version 8 layout ends before the media and movie parts, which joined it in version 9, so
    // its trailer brings them. The version 10 trailer below has none.
    Parts(v8, {kMedia, kMovie});
    std::vector<std::string> v8Expected = {"read media", "read movie"};
    v8Expected.insert(v8Expected.end(), readers.begin(), readers.end());
    Bytes v10;
    Put32(v10, 1);
    Header(v10, 10, "CjeDoc");
    Bytes otherKind;
    // The header is the same as in the version 8 case and only the kind differs, so the 3 alone
    // must make the trailer be passed over without an error.
    Put32(otherKind, 3);
    Header(otherKind, 8, "CjeDoc");
    const Case cases[] = {
        {"ends after the layout", {}, 1, {}},
        {"version 8", v8, 1, v8Expected},
        {"version 10 of the older class", v10, 9, readers},
        {"version 10 of the current class", v10, 1, {}},
        {"another kind", otherKind, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog().clear();
        CjeDoc doc{seams.services, seams.dialogs};
        // The same version 10 bytes are read under class 9 and ignored under class 1, so the class
        // must be set before the trailer is read.
        SetVersionClass(c.versionClass);
        VectorArchive in(c.bytes);
        EXPECT_NO_THROW(doc.LoadTrailer(in));
        EXPECT_EQ(in.GetError(), 0);
        EXPECT_EQ(EventLog(), c.expected);
    }
}

TEST_F(DocArchive, TheTailRunsItsStepsInOrder) {
    CjeDoc doc{seams.services, seams.dialogs};
    // These doubles store nothing in the tail, so an empty archive is enough and only the order of
    // the calls counts.
    VectorArchive in(Bytes{});
    EventLog().clear();
    doc.SerializeTail(in);
    const std::vector<std::string> expected = {"fix modeller",     "labels senser", "movie check",
                                               "media after load", "cursor after",  "scope after"};
    EXPECT_EQ(EventLog(), expected);
    EXPECT_FALSE(doc.IsModified());

    EventLog().clear();
    VectorArchive out(true);
    doc.SerializeTail(out);
    // Storing runs just the two steps that take the archive; the repairs belong to loading.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"cursor after", "scope after"}));
}

TEST_F(DocArchive, RepairAfterLoadingMarksTheDocumentOnlyWhenItChangedSomething) {
    {
        // A chart caption tool is not offered on a freshly opened document.
        CjeDoc doc{seams.services, seams.dialogs};
        doc.GetCursor().SetToolMode(11);
        // A second mode that must survive: the repair resets the unsuitable first mode to 0 and
        // leaves this one at 9.
        doc.GetCursor().SetToolMode2(9);
        doc.ValidateAfterLoad();
        EXPECT_EQ(doc.GetCursor().GetToolMode(), 0);
        EXPECT_EQ(doc.GetCursor().GetToolMode2(), 9);
        EXPECT_TRUE(doc.IsModified());
    }
    {
        CjeDoc doc{seams.services, seams.dialogs};
        auto& table = static_cast<MarkedTable&>(doc.GetTable());
        table.m_compact = false;
        doc.ValidateAfterLoad();
        EXPECT_TRUE(table.m_compact);
        EXPECT_TRUE(doc.IsModified());
    }
    {
        CjeDoc doc{seams.services, seams.dialogs};
        // A mode the repair accepts. Nothing is changed, so a document that was merely opened does
        // not ask to be saved.
        doc.GetCursor().SetToolMode(4112);
        doc.ValidateAfterLoad();
        EXPECT_EQ(doc.GetCursor().GetToolMode(), 4112);
        EXPECT_FALSE(doc.IsModified());
    }
}

// The document written and read into `back`, which must take every byte; the bytes written.
std::vector<unsigned char> WriteAndReadBack(CjeDoc& doc, CjeDoc& back) {
    VectorArchive out(true);
    doc.Serialize(out);
    VectorArchive in(out.bytes);
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    return out.bytes;
}

TEST(DocArchiveRealParts, ADocumentWithChannelsNotesAndRememberedChannelsReadsBackToTheSameBytes) {
    EventLog().clear();
    const std::int32_t previousClass = GetVersionClass();
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.InitNewDocument());
    CjeChannel* time = doc.GetSys()->GetTimeChannel();
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(doc.SetItemCount(3));
    // The time channel is now named in three places: the system's list, the context channel and
    // the smoothing channel. After reading, all three must be one object again and not copies.
    doc.SetContextChannel(time);
    auto& dialog = static_cast<CjeDialog&>(doc.GetDialog());
    dialog.m_smoothChannel = time;
    auto& notes = static_cast<CjeNotes&>(doc.GetNotes());
    ASSERT_TRUE(notes.m_pages.SetPageFromPlainText(0, u"first note"));

    DocDouble backSeams;
    CjeDoc back{backSeams.services, backSeams.dialogs};
    const std::vector<unsigned char> written = WriteAndReadBack(doc, back);
    EXPECT_EQ(back.GetItemCount(), 3);
    ASSERT_NE(back.GetContextChannel(), nullptr);
    EXPECT_EQ(back.GetContextChannel(), back.GetSys()->GetTimeChannel());
    EXPECT_EQ(static_cast<CjeDialog&>(back.GetDialog()).m_smoothChannel, back.GetSys()->GetTimeChannel());
    VectorArchive again(true);
    back.Serialize(again);
    EXPECT_EQ(again.bytes, written);
    // Without the fixture this test has to put the shared version class back itself.
    SetVersionClass(previousClass);
}

TEST_F(DocArchive, TheOldestLayoutsJoinEveryNumericChannelAsTheGraphSays) {
    FactoryDoubles factory;
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        CjeDoc doc{seams.services, seams.dialogs};
        auto* channel = static_cast<CjeChannel*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(doc.GetSys()->GetNumeric().Contains(channel));
        channel->GetLine(1).function.lineKind = smooth ? 0 : 4;
        doc.GetGraph().SetSmoothFlag(smooth);
        // The system double reads only its number, so the channel made above is still in the
        // document when the load sets the lines. The graph double leaves the smooth flag alone in
        // the same way.
        Load(doc, Document(7, 0, Own(), false));
        EXPECT_EQ(channel->GetLine(1).function.lineKind, smooth ? 4 : 0);
        EXPECT_EQ(channel->GetLine(2).function.lineKind, smooth ? 4 : 0);
    }
}

// An object a damaged file holds where only a reference belongs, and that no owner reads
// after it, belongs to nobody: the read is refused and the object goes with it. One that
// its owner reads further on (a Table sorted by a later column) is the document's.
TEST(DocArchiveRealParts, AnObjectMetOnlyAtAReferenceIsRefusedAndNothingOfItStays) {
    for (bool stray : {false, true}) {
        SCOPED_TRACE(stray ? "a channel of no list" : "a later column");
        DocDouble seams;
        CjeDoc doc{seams.services, seams.dialogs};
        ASSERT_TRUE(doc.InitNewDocument());
        ASSERT_TRUE(doc.SetItemCount(3));
        CjeChannel* column = doc.AddColumn(CjeSOBKind::TextChannel);
        ASSERT_NE(column, nullptr);
        // Of the document, as any channel is, but in none of its lists.
        CjeChannelText strayChannel;
        strayChannel.SetDoc(&doc);
        CjeItemData& items = dynamic_cast<CjeItemDataOwner&>(*doc.GetSys()->GetItemChannel()).GetItemData();
        // The item channel refers to a column that the list holds further on, so the reader meets
        // the reference first. The stray channel is in no list, so nothing later claims it.
        items.sortChannel = stray ? &strayChannel : column;
        VectorArchive out(true);
        doc.Serialize(out);
        // The stray channel is destroyed before the document, so the document must not go on
        // pointing to it.
        items.sortChannel = nullptr;

        // Counted while the source document and the stray channel are alive. The inner block ends
        // before the second count, so any difference was left by the read.
        const int live = CjeSOB::LiveCount();
        {
            CjeDoc back{seams.services, seams.dialogs};
            VectorArchive in(out.bytes);
            if (stray) {
                EXPECT_THROW(back.Serialize(in), ArchiveRaised);
            } else {
                back.Serialize(in);
                CjeItemData& read =
                    dynamic_cast<CjeItemDataOwner&>(*back.GetSys()->GetItemChannel()).GetItemData();
                ASSERT_NE(read.sortChannel, nullptr);
                // The object made at the reference must be the very one that the list then took
                // in, not a second copy of the column.
                EXPECT_TRUE(back.GetSys()->GetAll().Contains(read.sortChannel));
                EXPECT_EQ(read.sortChannel->GetName(), column->GetName());
            }
        }
        EXPECT_EQ(CjeSOB::LiveCount(), live);
    }
}

// A document cut short anywhere is refused, and every object its read made, whether a list
// read it whole or a reference met it first (the Table sorted by a later column), is
// destroyed exactly once: with the failed object that met it, or with the half-read
// document that keeps it.
TEST(DocArchiveRealParts, ADocumentCutAnywhereDestroysEachObjectItReadOnce) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.InitNewDocument());
    ASSERT_TRUE(doc.SetItemCount(3));
    CjeChannel* column = doc.AddColumn(CjeSOBKind::TextChannel);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(doc.GetSys()->CreateSOB(CjeSOBKind::Constant), nullptr);
    // Makes the item channel refer to the later column, so that some cuts fall after the reference
    // has made it but before its own place in the list.
    dynamic_cast<CjeItemDataOwner&>(*doc.GetSys()->GetItemChannel()).GetItemData().sortChannel = column;
    VectorArchive out(true);
    doc.Serialize(out);
    const Bytes whole = out.bytes;

    const int live = CjeSOB::LiveCount();
    int refused = 0;
    // The last cut leaves out just one byte. The complete document is never tried, so the number
    // of refusals must equal the number of bytes.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        {
            CjeDoc back{seams.services, seams.dialogs};
            VectorArchive in(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            try {
                back.Serialize(in);
            } catch (const ArchiveRaised&) {
                ++refused;
            }
            // What the refused document kept, its reset deletes, as the open path does.
            back.ResetContents();
        }
        // Checked after each cut, with the half-read document already gone, so a failure names the
        // exact byte at which an object was lost or destroyed twice.
        ASSERT_EQ(CjeSOB::LiveCount(), live) << "cut at " << cut << " of " << whole.size();
    }
    EXPECT_EQ(refused, static_cast<int>(whole.size()));
}

// A long recording whose Table was sorted reads through the paths a large document takes:
// values straight into their room, the rows in blocks of huge pages, a sort order that is
// not the identity checked item by item. It comes back to the same bytes with its rows in
// the stored order, and a recording goes on from it.
TEST(DocArchiveRealParts, ALongSortedRecordingReadsBackToTheSameBytes) {
    const std::int32_t previousClass = GetVersionClass();
    constexpr int kItems = 600000; // stores of several huge pages each
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    ASSERT_TRUE(doc.InitNewDocument());
    ASSERT_TRUE(doc.SetItemCount(kItems));
    auto* channel = static_cast<CjeChannelAnalog*>(doc.GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
    ASSERT_NE(channel, nullptr);
    // 7919 shares no factor with 600000, so each item gets a different value and the sort has no
    // ties. Item 1 gets 3959.5. The product passes 4.7 billion, beyond a 32-bit int, hence the LL.
    for (int i = 0; i < kItems; ++i)
        channel->SetValue(i, static_cast<double>(i * 7919LL % kItems) * 0.5);
    channel->SetItemCount(kItems);
    auto* items = dynamic_cast<CjeChannelItem*>(doc.GetSys()->GetItemChannel());
    ASSERT_NE(items, nullptr);
    items->GetItemData().Sort(channel, false);
    const CjeTableOrder::Entries sorted = items->GetItemData().sortOrder.entries;
    // Item 0 holds 0, the smallest value, so an ascending sort would leave it first and this check
    // would stop the test.
    ASSERT_NE(sorted[0], 0) << "the fixture's order is not the identity";

    DocDouble backSeams;
    CjeDoc back{backSeams.services, backSeams.dialogs};
    const std::vector<unsigned char> written = WriteAndReadBack(doc, back);
    ASSERT_EQ(back.GetItemCount(), kItems);
    // The growth step at the end counts from this capacity, so the load must make the same room as
    // the source document has.
    EXPECT_EQ(back.GetCapacity(), doc.GetCapacity());
    auto* backItems = dynamic_cast<CjeChannelItem*>(back.GetSys()->GetItemChannel());
    ASSERT_NE(backItems, nullptr);
    CjeItemData& rows = backItems->GetItemData();
    EXPECT_TRUE(rows.sortOrder.entries == sorted);
    // The order of the last sort and the order of the rows are kept apart, and both must come
    // back.
    EXPECT_TRUE(rows.rowOrder.entries == sorted);
    ASSERT_NE(rows.sortChannel, nullptr);
    // The last item is 599999 * 7919 mod 600000 = 592081, halved to 296040.5; the wrong channel or
    // a shifted value would hardly match it.
    EXPECT_EQ(rows.sortChannel->GetValue(kItems - 1), channel->GetValue(kItems - 1));
    VectorArchive again(true);
    back.Serialize(again);
    EXPECT_TRUE(again.bytes == written);

    // Past the room the load set, the rows grow by the new item and keep the order read.
    ASSERT_TRUE(back.SetItemCount(back.GetCapacity() + 1));
    // Only the stored part is compared, as the order is now longer. The check after it expects the
    // newest item in the last row under its own index.
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), rows.rowOrder.entries.begin()));
    EXPECT_EQ(rows.rowOrder.entries.back(), back.GetItemCount() - 1);
    SetVersionClass(previousClass);
}

} // namespace cje_doc_archive_test
