#include "engine/document/parts/CjeSave.h"

#include "core/CxxArchive.h"
#include "core/CxxFileSpec.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/GlobalMemory.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/document/CjeUnitTablesTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kMissing = -999999.0;

// A graph whose first x slot holds the channel the test sets.
class XGraph : public CjeGraphPart {
public:
    void GetAxes(CjeGraphAxes& axes) const override {
        if (x)
            axes.xChannels.push_back(x);
    }
    CxxTString GetTitle() const override {
        if (throwTitle)
            throw std::runtime_error("title");
        return u"Run 1";
    }
    CjeChannel* x = nullptr;
    bool throwTitle = false;
};

std::string Utf8(const CxxTString& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four items: time, two sensor channels (one with a missing value), a text channel whose
// texts need quoting and a channel whose name holds a comma.
class Export : public testing::Test {
protected:
    Export() : seams(Creators(m_graph)) {}

    static CjeDocPartCreators Creators(XGraph*& graph) {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        creators.graph = [&graph] {
            auto part = std::make_unique<XGraph>();
            graph = part.get();
            return part;
        };
        return creators;
    }

    void SetUp() override {
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        CjeSys& sys = *doc->GetSys();
        ASSERT_TRUE(sys.HasItemAndTime());
        time = static_cast<CjeChannelTime*>(sys.GetTimeChannel());
        items = static_cast<CjeChannelItem*>(sys.GetItemChannel());
        CjdTimespan t;
        t.m_block.itemUnit = 1;
        t.m_block.itemPeriod = 1;
        t.m_block.items = 4;
        t.m_block.duration = 3;
        t.m_block.axisUnit = 1;
        t.m_block.axisMax = 10;
        time->ApplyTimespan(t, false);
        ASSERT_TRUE(doc->SetItemCount(4));
        time->RecomputeValues();
        time->SetItemCount(4);
        items->SetItemCount(4);

        a = Real(u"Voltage", u"V", {1.5, kMissing, 3.25, 4});
        b = Real(u"Force, net", u"N", {-2, 0, 2, 4});
        text = static_cast<CjeChannelText*>(sys.CreateSOB(CjeSOBKind::TextChannel));
        ASSERT_NE(text, nullptr);
        text->SetName(u"Notes");
        const std::vector<CxxTString> notes = {u"a,b", u"say \"hi\"", u"two\r\nlines", u"plain"};
        for (int i = 0; i < 4; ++i) {
            text->SetLiveText(notes[static_cast<std::size_t>(i)]);
            text->AddItem(i);
        }
        m_graph->x = time;
        save = dynamic_cast<CjeSave*>(&doc->GetSave());
        ASSERT_NE(save, nullptr);
    }

    CjeChannelReal* Real(const CxxTString& name, const CxxTString& units, const std::vector<double>& values) {
        auto* channel = static_cast<CjeChannelReal*>(doc->GetSys()->CreateSOB(CjeSOBKind::AnalogChannel));
        EXPECT_NE(channel, nullptr);
        channel->SetName(name);
        channel->SetUnits(units);
        channel->m_decimals = 2;
        for (std::size_t i = 0; i < values.size(); ++i)
            channel->SetValue(static_cast<int>(i), values[i]);
        channel->SetItemCount(static_cast<int>(values.size()));
        return channel;
    }

    std::string Bytes(int kind) {
        std::string out;
        EXPECT_TRUE(save->BuildExportBytes(kind, out));
        return out;
    }

    XGraph* m_graph = nullptr;
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    CjeChannelTime* time = nullptr;
    CjeChannelItem* items = nullptr;
    CjeChannelReal* a = nullptr;
    CjeChannelReal* b = nullptr;
    CjeChannelText* text = nullptr;
    CjeSave* save = nullptr;
};

TEST(ComputeRowStep, KeepsAtMostTheLimitWithAnEvenStep) {
    struct Case {
        std::int32_t limit, count, step, rows;
    } cases[] = {
        {100, 1000, 10, 100}, {100, 1001, 11, 91}, {100, 100, 1, 100}, {2147483647, 5, 1, 5}, {1, 7, 7, 1}};
    for (const Case& c : cases) {
        std::int32_t rows = -1;
        EXPECT_EQ(ComputeRowStep(&rows, c.limit, c.count), c.step) << c.limit << " " << c.count;
        EXPECT_EQ(rows, c.rows) << c.limit << " " << c.count;
    }
    EXPECT_EQ(ComputeRowStep(nullptr, 10, 1000), 100);
}

TEST_F(Export, CsvAndTsvReadBackCellForCellUnderACommaLocale) {
    LocaleGuard locale("de_DE.UTF-8");
    UPEX_REQUIRE_PROGRAM(python, "python3");
    TempDir dir;
    for (const auto& [kind, delimiter] : {std::pair{5, std::string(",")}, std::pair{6, std::string("\t")}}) {
        SCOPED_TRACE(kind);
        const std::string bytes = Bytes(kind);
        ASSERT_FALSE(bytes.empty());
        // Every line ends CR LF and nothing follows the last one.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        EXPECT_EQ(bytes.find('\0'), std::string::npos);
        EXPECT_EQ(bytes.find("-999999"), std::string::npos);
        const std::string path = dir.file("out.txt");
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        // Python's reader gives each row as one line of cells joined by '|', line breaks in
        // a cell shown as '~'.
        std::string output;
        ASSERT_EQ(RunProgram({python, "-c",
                              "import csv,sys\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                              "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                              "        print('|'.join(c.replace('\\r\\n', '~') for c in row))\n",
                              path, delimiter},
                             &output),
                  0);
        EXPECT_EQ(output, "Time|Voltage|Force, net|Notes\n"
                          "seconds|V|N|\n"
                          "0|1.50|-2.00|a,b\n"
                          "1||0.00|say \"hi\"\n"
                          "2|3.25|2.00|two~lines\n"
                          "3|4.00|4.00|plain\n");
    }
}

TEST_F(Export, SidWritesKeysThenRowsQuotingTextOnlyWhereNeeded) {
    const std::string bytes = Bytes(4);
    EXPECT_EQ(bytes.rfind("%%identifier,SID\r\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("%%datasize,4,4\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("%%fieldname,2,Voltage\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(",plain\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(",\"a,b\"\r\n"), std::string::npos) << bytes;
}

TEST_F(Export, SelectionLeavesOutTheItemChannelHiddenChannelsAndUnusedTime) {
    CxxSID sid;
    auto names = [&] {
        save->FillSID(sid);
        std::vector<std::string> out;
        for (const CxxSIDCol& column : sid.m_columns)
            out.push_back(Utf8(column.m_name));
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"Time", "Voltage", "Force, net", "Notes"}));

    // Displayed only: hidden channels go, the x-axis channel stays even when hidden.
    save->m_selecting = true;
    save->m_displayedOnly = true;
    a->m_displayed = false;
    m_graph->x = b;
    b->m_displayed = false;
    EXPECT_EQ(names(), (Names{"Time", "Force, net", "Notes"}));

    time->m_inUse = false;
    EXPECT_EQ(names(), (Names{"Force, net", "Notes"}));
}

TEST_F(Export, ZoneOnlyKeepsTheItemsInsideTheZoneOrTheShownRange) {
    // The x-axis channel holds -2, 0, 2, 4; its shown range is 0 to 100 until a zone is set.
    m_graph->x = b;
    save->m_selecting = true;
    save->m_zoneOnly = true;
    using Items = std::vector<std::int32_t>;
    EXPECT_EQ(save->BuildSelectedItems(false, true), 3);
    EXPECT_EQ(save->m_selectedItems, (Items{1, 2, 3}));

    b->GetScale().SetLimitsFromItems(nullptr, b, 1, 0.0, 3, 3.0);
    ASSERT_TRUE(b->GetScale().HasItemRange());
    EXPECT_EQ(save->BuildSelectedItems(false, true), 2);
    EXPECT_EQ(save->m_selectedItems, (Items{1, 2}));
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(save->IsItemSaved(b, item), item == 1 || item == 2) << item;

    // Rows of the export follow the selection; an empty selection list counts instead.
    CxxSID sid;
    save->FillSID(sid);
    ASSERT_EQ(sid.GetRowCount(), 2);
    EXPECT_EQ(Utf8(sid.m_columns[2].m_values[0]), "0.00");
    save->ClearSelectedItems();
    EXPECT_EQ(save->ItemAtRow(1), 2);
}

TEST_F(Export, AZoneOnlySaveKeepsAValueOnlyWhereItsOwnChannelAndTheXChannelBothTakeIt) {
    // Time across (all four items inside its range); Voltage's zone is 1 to 2, so of its
    // 1.5, missing, 3.25 and 4 only the first lies inside; Force keeps its shown range of
    // 0 to 100, which takes 0, 2 and 4 but not -2. Another channel's item is no reason to
    // keep a value outside its own channel's zone.
    save->m_selecting = true;
    save->m_zoneOnly = true;
    a->GetScale().SetLimitsFromItems(nullptr, a, 0, 1.0, 3, 2.0);
    ASSERT_TRUE(a->GetScale().HasItemRange());
    const struct {
        CjeChannel* channel;
        std::vector<bool> kept;
    } cases[] = {
        {a, {true, false, false, false}}, {b, {false, true, true, true}}, {time, {true, true, true, true}}};
    for (const auto& c : cases)
        for (int item = 0; item < 4; ++item)
            EXPECT_EQ(save->IsItemSaved(c.channel, item), c.kept[static_cast<std::size_t>(item)])
                << Utf8(c.channel->GetName()) << " item " << item;

    // With the x-axis channel's own zone 1 to 2, nothing outside it is kept in any channel.
    time->GetScale().SetLimitsFromItems(nullptr, time, 0, 1.0, 3, 2.0);
    for (int item = 0; item < 4; ++item)
        EXPECT_EQ(save->IsItemSaved(b, item), item == 1 || item == 2) << item;

    // Outside a Save As run every value is written.
    save->m_selecting = false;
    for (int item = 0; item < 4; ++item)
        EXPECT_TRUE(save->IsItemSaved(a, item)) << item;
}

// The framework's side of a Save As, recorded: the document's owner, which does the plain
// and the selection's Save As, and the dialogs, which run the save dialog and ask for the
// export's file.
struct RecordedHost : public CjeDocOwner {
    RecordedHost(CjeDoc& doc, RecordingDocDialogs& dialogs) : m_doc(doc) {
        dialogs.saveAs = [this](CjeSave& part) {
            log.push_back("dialog");
            if (!answer)
                return false;
            answer(part);
            return true;
        };
        dialogs.exportFileName = [this](CjeDoc&, int kind, CxxFileSpec& file) {
            log.push_back("prompt " + std::to_string(kind));
            file.SetPath(target);
            return !target.empty();
        };
        doc.SetOwner(this);
    }
    ~RecordedHost() override { m_doc.SetOwner(nullptr); }
    void UpdateAllViews(const CjeHintNote& note) override { m_doc.DispatchHint(note); }
    void UpdateViews(const CjeHintNote&) override {}
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override {
        log.push_back("saveAs");
        if (duringSaveAs)
            duringSaveAs();
        return true;
    }
    bool SaveSelectionAs() override {
        log.push_back("saveSelectionAs");
        return true;
    }
    std::vector<std::string> log;
    std::function<void(CjeSave&)> answer;
    std::function<void()> duringSaveAs;
    CxxTString target;

private:
    CjeDoc& m_doc;
};

CxxTString Wide(const std::string& text) {
    return CxxTString(std::u16string(text.begin(), text.end()));
}

TEST_F(Export, SaveAsRunsThePlainSaveTheDialogOrTheExport) {
    RecordedHost host(*doc, seams.dialogs);
    TempDir dir;
    using Log = std::vector<std::string>;

    // A cancelled dialog writes nothing.
    save->RunSaveAs();
    EXPECT_EQ(host.log, (Log{"dialog"}));

    // The document format without a filter is the whole plain Save As, and the channels
    // are then asked about no item.
    host.log.clear();
    host.answer = [](CjeSave& part) { part.m_kind = CjeSave::kDocument; };
    bool zoneOnlyDuringSave = true;
    host.duringSaveAs = [&] { zoneOnlyDuringSave = save->IsSavingZoneOnly(); };
    save->RunSaveAs();
    EXPECT_EQ(host.log, (Log{"dialog", "saveAs"}));
    EXPECT_FALSE(zoneOnlyDuringSave);

    // A filter in the document format is the Save Selection As.
    host.log.clear();
    host.answer = [](CjeSave& part) { part.m_zoneOnly = true; };
    save->RunSaveAs();
    EXPECT_EQ(host.log, (Log{"dialog", "saveSelectionAs"}));
    EXPECT_FALSE(save->m_selecting);

    // An export writes the chosen file.
    host.log.clear();
    host.answer = [](CjeSave& part) { part.m_kind = CjeSave::kCsv; };
    host.target = Wide(dir.file("out.csv"));
    save->RunSaveAs();
    EXPECT_EQ(host.log, (Log{"dialog", "prompt 5"}));
    EXPECT_EQ(ReadFile(dir.file("out.csv")).rfind("\"Time\",\"Voltage\"", 0), 0u);

    // No item with a value in the x-axis channel and another: straight to the plain save.
    host.log.clear();
    m_graph->x = nullptr;
    save->RunSaveAs();
    EXPECT_EQ(host.log, (Log{"saveAs"}));
}

TEST_F(Export, AFailedWriteKeepsTheOldFileAndNamesIt) {
    RecordedHost host(*doc, seams.dialogs);
    host.answer = [](CjeSave& part) { part.m_kind = CjeSave::kCsv; };
    TempDir dir;
    const std::string folder = dir.file("locked");
    std::filesystem::create_directory(folder);
    const std::string target = folder + "/old.csv";
    WriteBytes(target, {'o', 'l', 'd'});
    host.target = Wide(target);

    struct Case {
        const char* what;
        std::function<void()> arrange, undo;
    } cases[] = {
        {"read-only folder", [&] { chmod(folder.c_str(), 0555); }, [&] { chmod(folder.c_str(), 0755); }},
        {"throwing writer", [&] { m_graph->throwTitle = true; }, [&] { m_graph->throwTitle = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "read-only folder" && geteuid() == 0)
            continue; // root writes anywhere
        RecordedBoxes boxes;
        c.arrange();
        save->RunSaveAs();
        c.undo();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(Utf8(boxes.boxes[0].text).find("old.csv"), std::string::npos) << Utf8(boxes.boxes[0].text);
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    }
}

TEST_F(Export, NothingToExportWritesNoFileAndSaysSo) {
    RecordedHost host(*doc, seams.dialogs);
    TempDir dir;
    host.target = Wide(dir.file("none.csv"));
    save->m_kind = CjeSave::kCsv;
    save->m_selecting = true;
    save->m_displayedOnly = true;
    for (CjeChannel* channel :
         {static_cast<CjeChannel*>(a), static_cast<CjeChannel*>(b), static_cast<CjeChannel*>(text)})
        channel->m_displayed = false;
    time->m_inUse = false;
    m_graph->x = nullptr;
    RecordedBoxes boxes;
    EXPECT_FALSE(save->Export());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.csv")));
}

TEST_F(Export, CopyDataIsTheTsvOfAllItems) {
    save->m_selecting = false;
    CxxTStringStream tsv;
    ASSERT_TRUE(save->WriteTSV(tsv));
    EXPECT_NE(Utf8(tsv.str()).find("\"Time\"\t\"Voltage\"\t\"Force, net\"\t\"Notes\"\r\n"),
              std::string::npos);
    EXPECT_NE(Utf8(tsv.str()).find("3\t4.00\t4.00\t\"plain\"\r\n"), std::string::npos) << Utf8(tsv.str());
}

TEST_F(Export, CopyDataGivesUnicodeAndEightBitTextOfTheTsv) {
    a->SetUnits(u"\u03a9");
    CxxTStringStream tsv;
    ASSERT_TRUE(save->WriteTSV(tsv));
    HGLOBAL unicode = nullptr, narrow = nullptr;
    ASSERT_TRUE(save->BuildClipboardText(unicode, narrow));
    const auto* wide = static_cast<const char16_t*>(GlobalLock(unicode));
    EXPECT_EQ(CxxTString(wide), tsv.str());
    GlobalUnlock(unicode);
    const auto* bytes = static_cast<const char*>(GlobalLock(narrow));
    const std::string eight(bytes);
    EXPECT_EQ(eight.rfind("\"Time\"\t\"Voltage\"", 0), 0u);
    EXPECT_NE(eight.find("3\t4.00\t4.00\t\"plain\"\r\n"), std::string::npos);
    EXPECT_EQ(GlobalSize(narrow), eight.size() + 1);
    GlobalUnlock(narrow);
    GlobalFree(unicode);
    GlobalFree(narrow);
}

TEST_F(Export, ADocumentSavedWithoutAFilterKeepsValuesBeyondTheXAxisItems) {
    // The x-axis channel holds two items; the saved channel four.
    CjeChannelReal* x = Real(u"Short", u"s", {0, 1});
    m_graph->x = x;
    save->m_selecting = true;
    save->m_kind = CjeSave::kDocument;
    for (const bool zoneOnly : {false, true}) {
        SCOPED_TRACE(zoneOnly ? "zone" : "whole");
        save->m_zoneOnly = zoneOnly;
        CxxArchiveMem out;
        out.m_storing = true;
        ArchiveRegisterObject(out, doc.get());
        ArchiveWriteObjectPtr(out, a);
        CjeDoc::ReadingScope reading(doc.get());
        CxxArchiveMem in;
        channel_bytes::LoadInto(in, channel_bytes::Stored(out));
        ArchiveRegisterObject(in, doc.get());
        CjeChannelReal* loaded = nullptr;
        ArchiveReadObjectPtr(in, loaded);
        std::unique_ptr<CjeChannelReal> back(loaded);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetValue(0), 1.5);
        EXPECT_EQ(back->GetValue(3), zoneOnly ? kMissing : 4.0);
    }
}

} // namespace

namespace {

// The export text as the writers build it, in the file's encoding: the reference the file's
// bytes must equal.
std::string TextPathBytes(CjeSave& save, int kind) {
    CxxTStringStream text;
    const bool built = kind == CjeSave::kSid   ? save.WriteSID(text)
                       : kind == CjeSave::kCsv ? save.WriteCSV(text)
                                               : save.WriteTSV(text);
    EXPECT_TRUE(built);
    CxxStringStream bytes;
    EXPECT_TRUE(WideStreamToNarrowStream(bytes, text, CP_UTF8));
    std::string out = bytes.str();
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

} // namespace

// The file's bytes are written straight from the values; they must be the writers' text to
// the byte, for every value a channel can hold and every number of decimals, whatever the
// process locale says about decimal separators.
TEST_F(Export, FileBytesEqualTheWritersTextForEveryKindOfValue) {
    LocaleGuard locale("de_DE.UTF-8");
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        1.5,
                                        -2.25,
                                        0.0005,
                                        0.125,
                                        2.5,
                                        -0.0004,
                                        123456789.123456,
                                        1e15,
                                        -1e199,
                                        1e200,
                                        1e300,
                                        -1e300,
                                        1e-300,
                                        5e-324,
                                        1.7976931348623157e308,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        kMissing,
                                        -999999.9,
                                        -999999.0000001};
    const int items = static_cast<int>(values.size());
    ASSERT_TRUE(doc->SetItemCount(items));
    time->SetItemCount(items);
    for (int decimals : {0, 1, 3, 6, 17, 50, 51, 300, -1}) {
        CjeChannelReal* channel =
            Real(u"Places " + CxxTString(1, static_cast<char16_t>(u'A' + decimals % 26)), u"Ω", values);
        channel->m_decimals = decimals;
    }
    // Whole, and every third selected item of a selection that keeps at most eight rows.
    for (bool selecting : {false, true}) {
        save->m_selecting = selecting;
        save->m_allItems = !selecting;
        save->m_maximumItems = 8;
        if (selecting)
            save->BuildSelectedItems(false, false);
        for (int kind : {CjeSave::kSid, CjeSave::kCsv, CjeSave::kTsv}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (selecting ? " selecting" : ""));
            std::string bytes;
            ASSERT_TRUE(save->BuildExportBytes(kind, bytes));
            EXPECT_EQ(bytes, TextPathBytes(*save, kind));
            EXPECT_NE(bytes.find("Ω"), std::string::npos);
        }
    }
    save->m_selecting = false;
    save->ClearSelectedItems();
}

// The text conversion ends the whole text at a zero character: a text cell holding one
// would cut the file short. The file keeps every row; only that cell ends at its zero.
TEST_F(Export, AZeroInsideATextCellEndsOnlyThatCell) {
    text->SetLiveText(CxxTString(u"cut") + u'\0' + u"away");
    text->AddItem(1);
    std::string bytes;
    ASSERT_TRUE(save->BuildExportBytes(CjeSave::kCsv, bytes));
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_NE(bytes.find(",\"cut\"\r\n2,"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("3,4.00,4.00,\"plain\"\r\n"), std::string::npos) << bytes;
}

// Constants are model values, not channels: an export lists channels only, so a constant
// never becomes a column, nor moves the others.
TEST_F(Export, AConstantStaysOutOfTheExportedFiles) {
    std::vector<std::string> before;
    for (int kind : {CjeSave::kSid, CjeSave::kCsv, CjeSave::kTsv})
        before.push_back(Bytes(kind));
    CjeSOB* constant = doc->GetSys()->CreateSOB(CjeSOBKind::Constant);
    ASSERT_NE(constant, nullptr);
    constant->SetTexts(u"Gravity", u"m/s²", u"g");
    constant->SetConstantValue(9.81, u"9.81");
    std::size_t i = 0;
    for (int kind : {CjeSave::kSid, CjeSave::kCsv, CjeSave::kTsv}) {
        SCOPED_TRACE(kind);
        const std::string bytes = Bytes(kind);
        EXPECT_EQ(bytes, before[i++]);
        EXPECT_EQ(bytes.find("Gravity"), std::string::npos);
    }
}

// The export file is written through one buffer handed over a mebibyte at a time: a long
// recording's file holds exactly the bytes the whole text would, for every kind, and a
// file that cannot be written is reported and leaves the old one as it was.
TEST_F(Export, ALongExportWrittenInBlocksIsTheWholeText) {
    const int n = 150000;
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = i % 11 == 0 ? kMissing : i * 0.37 - 5000;
    ASSERT_TRUE(doc->SetItemCount(n));
    Real(u"Long", u"V", values);
    Real(u"Longer, too", u"Ω", values);
    TempDir dir;
    for (int kind : {CjeSave::kSid, CjeSave::kCsv, CjeSave::kTsv}) {
        SCOPED_TRACE(kind);
        std::string whole;
        ASSERT_TRUE(save->BuildExportBytes(kind, whole));
        ASSERT_GT(whole.size(), std::size_t{3} << 20) << "more than a few blocks";
        const std::string path = dir.file("export.txt");
        ASSERT_TRUE(save->WriteExportFile(kind, path));
        EXPECT_TRUE(ReadFile(path) == whole);
    }
    // A folder that does not exist: nothing is written, and the caller hears of it.
    EXPECT_FALSE(save->WriteExportFile(CjeSave::kCsv, dir.file("missing/export.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}
