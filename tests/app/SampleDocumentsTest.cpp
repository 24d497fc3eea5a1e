// The sample documents the program ships in its "Data" folder: one for each recording of
// the example driver, each opening through the document's open path with the recording's
// readings, its sensors' names and units, and a Graph window; the chooser's "Data" tab
// lists them. The "New" folder's set-ups open empty, in their modes, ready to record.
#include "core/CxxFileSpec.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/parts/CjeTable.h"
#include "media/CaaDirChooser.h"
#include "platform/system/Clock.h"
#include "tests/app/CommandTestSupport.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"
#include "views/movie/CjeMovie.h"
#include "views/window/CvMovie.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<double>>;

std::string DataFolder() {
    return Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder());
}

std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, ','))
            fields.push_back(field);
        if (!fields.empty())
            rows.push_back(fields);
    }
    return rows;
}

struct Recording {
    std::string title;
    Rows rows;
};

// The example driver's recordings as its list names them, from the build tree.
std::vector<Recording> Recordings() {
    const fs::path driverData = fs::path(DataFolder()) / "Drivers" / "Krevane" / "NULDEX";
    std::vector<Recording> out;
    for (const auto& entry : ReadCsv(driverData / "DATA.CSV")) {
        Recording r;
        r.title = entry.at(0);
        for (const auto& fields : ReadCsv(driverData / "Data" / entry.at(1))) {
            std::vector<double> values;
            for (const std::string& f : fields)
                values.push_back(TextToDouble(Utf8ToUtf16(f)));
            r.rows.push_back(values);
        }
        out.push_back(r);
    }
    return out;
}

// The file was written with the Model window's real layout part, and every object the
// Model window shows (one the document's mode uses) has its box in that part's drawing.
void ExpectModelLayout(const std::string& path, CjeDoc& engine) {
    const auto bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("CvModelDataSymbol"), std::string::npos) << "made again with the layout part";
    auto* model = dynamic_cast<CvModelData*>(&engine.GetModelData());
    ASSERT_NE(model, nullptr);
    for (CjeSOB* object : engine.GetSys()->GetAll()) {
        auto* box = dynamic_cast<CvModelVOB*>(object->GetVisual());
        if (box && box->IsShown() && object->m_inUse) {
            EXPECT_GE(model->IndexOfVOB(box), 0) << Utf16ToUtf8(object->GetName());
        }
    }
    EXPECT_FALSE(model->GetVOBs().empty());
    // A box that lies on another cannot be seen or double-clicked.
    std::vector<CvModelVOB*> shown;
    for (CvModelVOB* box : model->GetVOBs())
        if (box->IsShown())
            shown.push_back(box);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->Intersects(shown[j]->Rect()))
                << "kind " << StoredSOBKind(shown[i]->GetObject()->GetKind()) << " lies on kind "
                << StoredSOBKind(shown[j]->GetObject()->GetKind());
}

// The clock a settled test reads.
DWORD settledNow = 1000;

class SampleDocuments : public CommandTest {
protected:
    ~SampleDocuments() override {
        if (settledClock)
            SetMillisecondClock(nullptr);
    }
    CVexloraDoc* Open(const std::string& path) {
        boxAnswers = {IDNO};
        auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(Utf8ToUtf16(path).c_str()));
        boxAnswers.clear();
        return doc;
    }
    // What the program does before the user's next key, a few seconds on: the waiting
    // messages, then the idle passes that bring the bars' buttons up to date (the control
    // panel's once a second). The clock stands still meanwhile, so that what the windows
    // show does not hang on how fast the machine runs the test.
    void Settle() {
        settledClock = true;
        SetMillisecondClock([] { return settledNow; });
        settledNow += 5000;
        AfxPumpWaitingMessages();
        for (LONG pass = 0; pass < 10 && app.OnIdle(pass); ++pass)
            AfxPumpWaitingMessages();
        AfxPumpWaitingMessages();
    }
    bool settledClock = false;
};

TEST_F(SampleDocuments, EachRecordingOpensWithItsReadingsSensorsAndGraph) {
    const std::vector<Recording> recordings = Recordings();
    ASSERT_EQ(recordings.size(), 6u);
    for (const Recording& recording : recordings) {
        SCOPED_TRACE(recording.title);
        const std::string path = DataFolder() + "Samples/Data/" + recording.title + ".jsm";
        ASSERT_TRUE(fs::is_regular_file(path));
        messages.clear();
        CVexloraDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(doc->IsGraphVisible());

        CjeDoc& engine = doc->GetEngineDoc();
        EXPECT_EQ(engine.GetMode(), CjeDocMode::Sensing);
        const int items = static_cast<int>(recording.rows.size());
        EXPECT_EQ(engine.GetItemCount(), items);
        EXPECT_EQ(engine.GetItemsRecorded(), items);
        CjeSys& sys = *engine.GetSys();

        // Time runs on a regular grid from zero, and the Graph plots against it.
        CjeChannel* time = sys.GetTimeChannel();
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->GetItemsState(), 2);
        const double step = time->GetValue(1) - time->GetValue(0);
        EXPECT_GT(step, 0);
        EXPECT_DOUBLE_EQ(time->GetValue(0), 0);
        EXPECT_NEAR(time->GetValue(items - 1), step * (items - 1), step * 1e-6);
        CjeGraphAxes axes;
        engine.GetGraph().GetAxes(axes);
        ASSERT_FALSE(axes.xChannels.empty());
        EXPECT_EQ(axes.xChannels.front(), time);
        EXPECT_EQ(axes.firstY, sys.FindAnalogByInput(0));

        // One sensor channel per column, holding the column's readings.
        const std::size_t columns = recording.rows.front().size();
        std::set<std::int32_t> colours;
        std::set<std::u16string> names;
        for (std::size_t c = 0; c < columns; ++c) {
            CjeChannel* channel = sys.FindAnalogByInput(static_cast<int>(c));
            ASSERT_NE(channel, nullptr) << "column " << c;
            EXPECT_FALSE(channel->GetName().empty());
            EXPECT_FALSE(channel->GetUnits().empty());
            EXPECT_TRUE(channel->m_displayed);
            names.insert(channel->GetName());
            colours.insert(channel->m_colour);
            for (int i = 0; i < items; ++i)
                ASSERT_DOUBLE_EQ(channel->GetValue(i), recording.rows[static_cast<std::size_t>(i)][c])
                    << "item " << i << " column " << c;
            // The axis shows every reading.
            const CjeMinMaxReal shown = channel->GetScale().GetAscendingShown();
            for (const auto& row : recording.rows) {
                EXPECT_LE(shown.min, row[c]);
                EXPECT_GE(shown.max, row[c]);
            }
        }
        EXPECT_EQ(sys.FindAnalogByInput(static_cast<int>(columns)), nullptr);
        ExpectModelLayout(path, engine);

        // Nothing but the recording: the channels a sensing document uses (the lists, the
        // panel, the Table, a merge) all hold values, each channel's in-use mark is what the
        // sensing logger answers for it, and the Chart opens on the first two sensors.
        for (CjeSOB* object : sys.GetAll())
            if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
                SCOPED_TRACE(Utf16ToUtf8(channel->GetName()));
                EXPECT_EQ(channel->m_inUse, engine.GetActiveLogger()->IsChannelUsable(channel));
                if (channel->m_inUse) {
                    EXPECT_TRUE(channel->HasItems()) << "a channel in use holds no values";
                }
            }
        auto* chart = dynamic_cast<CjeChart*>(&engine.GetChart());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetParams().GetChannelA(), sys.FindAnalogByInput(0));
        EXPECT_EQ(chart->GetParams().GetChannelB(), sys.FindAnalogByInput(1));
        EXPECT_EQ(names.size(), columns);
        EXPECT_EQ(colours.size(), columns);

        // The Table's part is the real one, a row for every item and a column for every
        // sensor, even where the file holds the record of the neutral part it replaced.
        auto* table = dynamic_cast<CjeTable*>(&engine.GetTable());
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->GetItemData(), nullptr);
        EXPECT_EQ(table->GetItemData()->RowCount(), items);
        for (std::size_t c = 0; c < columns; ++c)
            EXPECT_GE(table->GetColumns().IndexOfColumn(sys.FindAnalogByInput(static_cast<int>(c))), 0) << c;
        app.CloseAllDocuments(true);
    }
}

TEST_F(SampleDocuments, TheNewSetUpsOpenEmptyInTheirModesReadyToRecord) {
    struct Case {
        const char* name;
        int mode;
        // The sensor channels bound to the example interface's inputs 0 and 1.
        bool sensors;
        int timespanItems;
    } cases[] = {
        {"Sensing", 0, true, 101}, {"Snapshot", 0, true, 0},
        {"Scope", 0, true, 0},     {"Timing with light gates", 1, false, 0},
        {"Model", 2, false, 101},
    };
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(DataFolder() + "New"))
        files.insert(entry.path().filename().string());
    std::set<std::string> named;
    for (const Case& c : cases)
        named.insert(std::string(c.name) + ".jsm");
    EXPECT_EQ(files, named);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        CVexloraDoc* doc = Open(DataFolder() + "New/" + c.name + ".jsm");
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(doc->GetPathName().empty()) << "a shipped file is saved under a name of the user's";
        CjeDoc& engine = doc->GetEngineDoc();
        EXPECT_EQ(DocModeNumber(engine.GetMode()), c.mode);
        EXPECT_EQ(engine.GetItemsRecorded(), 0);
        EXPECT_FALSE(engine.HasData());
        ExpectModelLayout(DataFolder() + "New/" + c.name + ".jsm", engine);
        CjeSys& sys = *engine.GetSys();
        if (c.sensors) {
            EXPECT_NE(sys.FindAnalogByInput(0), nullptr);
            EXPECT_NE(sys.FindAnalogByInput(1), nullptr);
        }
        if (c.timespanItems > 0) {
            auto* time = dynamic_cast<CjeChannelTime*>(sys.GetTimeChannel());
            ASSERT_NE(time, nullptr);
            // Ten seconds, a reading every tenth of a second.
            EXPECT_EQ(time->GetTimespan().m_block.items, c.timespanItems);
            EXPECT_EQ(time->GetTimespan().m_block.itemUnit, -10);
            EXPECT_EQ(time->GetTimespan().m_block.itemPeriod, 1);
        }
        if (c.mode == 2) {
            // One model variable, defined by its formula.
            int variables = 0;
            for (CjeSOB* object : sys.GetAll())
                if (dynamic_cast<CjeChannelVariable*>(object) && object->GetSymbol() == u"y") {
                    ++variables;
                    EXPECT_TRUE(object->HasEditor());
                }
            EXPECT_EQ(variables, 1);
        }
        app.CloseAllDocuments(true);
    }
}

// The Analysis menu ticks the one tool the control panel is headed with: zoom and zone read
// out the readings, whatever tool was on before them and whatever bits their modes carry.
TEST_F(SampleDocuments, TheAnalysisMenuTicksTheToolThePanelIsHeadedWith) {
    const std::string sample = DataFolder() + "Samples/Data/Cooling of hot water.jsm";
    const struct {
        UINT command;
        const char* name;
    } tools[] = {{32854, "Readings"}, {32856, "Change"},     {32862, "Rate"},
                 {32855, "Gradient"}, {32863, "Average"},    {32857, "Ratio"},
                 {32858, "Area"},     {32864, "Difference"}, {33507, "Steps"}};
    const std::vector<UINT> paths[] = {
        {33508}, {32855, 33508}, {32855, 33501}, {32855}, {32856, 33508, 32854}};
    for (const std::vector<UINT>& path : paths) {
        SCOPED_TRACE(testing::Message()
                     << "commands from " << path.front() << ", " << path.size() << " in all");
        CVexloraDoc* doc = Open(sample);
        ASSERT_NE(doc, nullptr);
        for (const UINT command : path)
            Command(command);
        AfxPumpWaitingMessages();
        const std::string heading = Utf16ToUtf8(CjeFrameBarsOf(&doc->GetEngineDoc()).GetCtrlBar().m_heading);
        std::vector<std::string> ticked;
        for (const auto& tool : tools)
            if (Shown(tool.command).checked)
                ticked.push_back(tool.name);
        EXPECT_EQ(ticked, std::vector<std::string>{heading});
        app.CloseAllDocuments(true);
    }
}

// A document saved with an analysis tool on opens with that tool on again, its cursor shown
// and the control panel headed and filled as that tool's read-out: the tool's title, each row a
// channel's symbol in its colour, the cursor's headings on the y and x rows. Saved at rest, it
// opens with the panel's channel list, each row a channel's name.
TEST_F(SampleDocuments, ADocumentSavedWithAnAnalysisToolReopensWithThatToolsPanel) {
    const std::string sample = DataFolder() + "Samples/Data/Cooling of hot water.jsm";
    struct Case {
        UINT command; // 0: no tool
        const char* title;
    } cases[] = {{32855, "Gradient"}, {32854, "Readings"}, {32856, "Change"}, {0, "Channels"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CVexloraDoc* doc = Open(sample);
        ASSERT_NE(doc, nullptr);
        if (c.command)
            Command(c.command);
        const std::u16string path = File(std::string(c.title) + ".jsm");
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
        app.CloseAllDocuments(true);

        doc = Open(Utf16ToUtf8(path));
        ASSERT_NE(doc, nullptr);
        AfxPumpWaitingMessages();
        CjeDoc& engine = doc->GetEngineDoc();
        auto* cursor = dynamic_cast<CjeCursor*>(&engine.GetCursor());
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->shown, c.command != 0);
        EXPECT_EQ(engine.GetMonitor().GetSource(), c.command ? 2 : 0);
        cjebars::CbarCtrl& panel = CjeFrameBarsOf(&engine).GetCtrlBar();
        EXPECT_EQ(Utf16ToUtf8(panel.m_heading), c.title);
        // At rest the rows are the Table's columns by name; a tool reads out every listed
        // channel by its symbol.
        std::vector<CjeChannel*> rows;
        CjeChannelList& channels = c.command ? engine.GetSys()->GetChannels() : engine.GetSys()->GetColumns();
        for (int i = 0; i < channels.Count(); ++i)
            if (CjeChannel* channel = channels.ChannelAt(i); channel && (!c.command || channel->m_displayed))
                rows.push_back(channel);
        ASSERT_GE(rows.size(), 3u);
        for (std::size_t row = 0; row < std::min<std::size_t>(rows.size(), 8); ++row) {
            CjeChannel* channel = rows[row];
            const cjebars::CbarCtrlSlot& slot = panel.GetSlot(static_cast<int>(row));
            SCOPED_TRACE(Utf16ToUtf8(channel->GetName()));
            EXPECT_EQ(slot.m_colour, channel->m_colour);
            if (c.command) {
                EXPECT_EQ(slot.m_symbol, channel->GetSymbol());
            } else {
                EXPECT_EQ(slot.m_value, channel->GetName());
            }
        }
        EXPECT_EQ(Utf16ToUtf8(panel.GetYSlot().m_symbol), c.command ? "Y cursor" : "Y reading");
        EXPECT_EQ(Utf16ToUtf8(panel.GetXSlot().m_symbol), "Time");
        app.CloseAllDocuments(true);
    }
}

TEST_F(SampleDocuments, TheChoosersDataTabListsThemAll) {
    // The folders the program's chooser finds, the user's own documents aside.
    CaaDirChooser chooser;
    chooser.InitFolders();
    chooser.m_userFolder = CxxFileSpec(File("user"));
    chooser.m_tabTexts = CVexloraApp::ChooserTabTable();
    // As the program asks for it: no "(Blank)" cell.
    chooser.m_options[5] = false;
    chooser.m_reader = [](const CxxTString& path, CaaPic*& picture, bool web) {
        return CVexloraDoc::ReadThumbnailFromFile(path, picture, web);
    };
    DWORD now = 0;
    chooser.m_clock = [&now] { return now += 1; };
    chooser.m_currentKind = CaaDirChooser::kSamples;
    chooser.m_currentFolderName = u"Data";
    chooser.BuildTabs();
    CxxFileSpec folder;
    ASSERT_EQ(chooser.TabKind(chooser.m_currentTab, &folder), CaaDirChooser::kSamples);
    EXPECT_EQ(chooser.m_currentFolderName, u"Data");

    chooser.FillEntries();
    chooser.ResetIcons();
    for (int tick = 0; chooser.m_thumbnailsPending && tick < 100; ++tick)
        chooser.LoadThumbnails();
    // Every cell read as a document, with the picture of its main window.
    std::set<std::string> shown;
    for (const CaaDirObj* entry : chooser.m_entries) {
        shown.insert(Utf16ToUtf8(entry->m_caption));
        EXPECT_TRUE(entry->HasPicture() && entry->m_picture != &chooser.m_defaultIcon)
            << Utf16ToUtf8(entry->m_caption);
    }
    std::set<std::string> expected;
    for (const Recording& recording : Recordings())
        expected.insert(recording.title + ".jsm");
    EXPECT_EQ(shown, expected);
}

} // namespace

TEST_F(SampleDocuments, TheSampleModelOpensInTheModelWindowWithItsBoxes) {
    const std::string path = DataFolder() + "Samples/Models/Going round a circle.jsm";
    ASSERT_TRUE(fs::is_regular_file(path));
    messages.clear();
    CVexloraDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
    EXPECT_EQ(doc->GetEngineDoc().GetMode(), CjeDocMode::Modelling);
    ExpectModelLayout(path, doc->GetEngineDoc());
    // The radius, the three variables and the caption each have a box.
    auto* model = dynamic_cast<CvModelData*>(&doc->GetEngineDoc().GetModelData());
    ASSERT_NE(model, nullptr);
    int shown = 0;
    for (CvModelVOB* box : model->GetVOBs())
        shown += box->IsShown() ? 1 : 0;
    EXPECT_GE(shown, 5);
    app.CloseAllDocuments(true);
}

TEST_F(SampleDocuments, EverySampleOpensWithTheMediaListAndMoviePartAndTheMovieOnePlays) {
    for (const char* folder : {"Samples/Data", "Samples/Models", "Samples/Movies"}) {
        for (const auto& entry : fs::directory_iterator(DataFolder() + folder)) {
            if (entry.path().extension() != ".jsm")
                continue;
            const std::string path = entry.path().string();
            // Written with the real parts, not their stand-ins' records.
            const auto bytes = ReadBytes(path);
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_NE(text.find("CjeMedia"), std::string::npos) << path;
            EXPECT_NE(text.find("CjeMovie"), std::string::npos) << path;
            messages.clear();
            CVexloraDoc* doc = Open(path);
            ASSERT_NE(doc, nullptr) << path;
            EXPECT_TRUE(messages.empty()) << path;
            CjeDoc& engine = doc->GetEngineDoc();
            EXPECT_NE(dynamic_cast<CjeMedia*>(&engine.GetMedia()), nullptr) << path;
            auto* part = dynamic_cast<CjeMovie*>(&engine.GetMovie());
            ASSERT_NE(part, nullptr) << path;
            if (std::string(folder) == "Samples/Movies") {
                // Its movie, with a backdrop and objects, shown in a Movie window of its own.
                ASSERT_NE(part->m_currentMovie, nullptr) << path;
                EXPECT_NE(part->m_currentMovie->m_backdrop.GetPicture(), nullptr) << path;
                EXPECT_FALSE(part->m_currentMovie->m_objects.empty()) << path;
                const auto& views = doc->GetViews();
                EXPECT_TRUE(std::any_of(views.begin(), views.end(), [](CView* v) {
                    return dynamic_cast<CvMovie*>(v) != nullptr;
                })) << path;
            }
            app.CloseAllDocuments(true);
        }
    }
}

// Every document the program ships, opened from a folder of the user's as File Open opens it
// and saved with Save, then opened again and saved, three times over, writes the same bytes
// each time: a document that nobody changed must not change on disk (its windows' places and
// their order included), or every save of it shows as a change to whoever keeps it.
TEST_F(SampleDocuments, EveryShippedDocumentOpenedAndSavedAgainWritesTheSameBytes) {
    std::vector<fs::path> shipped;
    for (const char* folder : {"Samples/Data", "Samples/Models", "Samples/Movies", "New"})
        for (const auto& entry : fs::directory_iterator(DataFolder() + folder))
            if (entry.path().extension() == ".jsm")
                shipped.push_back(entry.path());
    std::sort(shipped.begin(), shipped.end());
    ASSERT_GE(shipped.size(), 13u);
    for (const fs::path& source : shipped) {
        SCOPED_TRACE(source.string());
        const std::string copy = dir.file(source.filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        std::vector<Bytes> saves;
        for (int round = 0; round < 3; ++round) {
            messages.clear();
            CVexloraDoc* doc = Open(copy);
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(Utf16ToUtf8(doc->GetPathName()), copy);
            Settle();
            // Nothing the user did: a replay or a new run must not ask about losing data.
            EXPECT_FALSE(doc->IsModified() || doc->GetEngineDoc().IsModified()) << "round " << round + 1;
            Command(ID_FILE_SAVE);
            EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
            saves.push_back(ReadBytes(copy));
            app.CloseAllDocuments(true);
        }
        for (std::size_t i = 1; i < saves.size(); ++i) {
            const Bytes& before = saves[i - 1];
            const Bytes& after = saves[i];
            const auto differs = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
            EXPECT_TRUE(before == after) << "save " << i + 1 << " differs from save " << i << " at byte "
                                         << (differs.first - before.begin()) << " of " << before.size();
        }
    }
}
