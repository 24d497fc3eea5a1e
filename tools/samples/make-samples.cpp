// Records the example driver's recordings into documents of the program, as a user would
// have recorded them with the example interface: the sensors the recordings were made for,
// the recording's interval, the readings handed to the document item by item as a timed
// sensing run does, a Graph window showing them, saved through the document's own save.
// With a third folder it also makes the chooser's "New" documents there: the set-ups a
// user starts from (sensing over a timespan, snapshots, light-gate timing, the scope and a
// model), made as a user makes them, with the shipped example interface connected.
//
//     make-samples <example data folder> <output folder> [<New folder>]
//
// The example data folder holds DATA.CSV (title, file), sensors.csv and Data/. Each
// document is named after the recording's title. Beside the output folder, in Movies/, it
// also makes a recording with a movie that plays along with it in a Movie window.
// scripts/make-samples.sh runs it.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/driver/CjeInterface.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "core/CxxMemFile.h"
#include "media/CaaPicDIB.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"
#include "views/movie/CjeMovie.h"
#include "views/window/CvGraph.h"
#include "views/window/CvMovie.h"
#include "platform/system/Clock.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/UpexResources.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// How each recording was made: the sensor on each column and the interval between rows,
// as the driver's recording script describes them. The interval is a count of a time unit:
// a positive unit is that many seconds, -n one n-th of a second.
struct Recording {
    const char* file;
    std::vector<std::u16string> sensors;
    int unit;
    int period;
};

const Recording kRecordings[] = {
    {"Cooling.csv", {u"Temperature probe", u"Temperature probe"}, 1, 5},
    {"Capacitor.csv", {u"Voltage", u"Current"}, -10, 1},
    {"Pendulum.csv", {u"Distance", u"Force"}, -100, 5},
    {"Titration.csv", {u"pH", u"Temperature probe"}, 1, 1},
    {"Outdoors.csv", {u"Light (outdoor)", u"Temperature probe"}, 60, 1},
    {"HeartRate.csv", {u"Heart rate", u"Sound level"}, 1, 1},
};

// A fixed recording date and millisecond clock, so that documents made again are the same.
std::int64_t RecordingDate() {
    return 1735725600; // 2025-01-01 10:00 UTC
}

DWORD FixedTicks() {
    return 1000;
}

// The inputs of the recording being made, as the document's services list them.
std::vector<CjeInputInfo> g_inputs;
bool g_recording = false;

// The program's services with the fixed recording date; while the recordings are made, the
// recording's inputs in place of the interface's.
class SampleServices : public CVexloraDocServices {
public:
    std::int64_t CalendarNow() override { return RecordingDate(); }
    bool FindInput(int index, CjeInputInfo& info) override {
        if (!g_recording)
            return CVexloraDocServices::FindInput(index, info);
        if (index < 0 || static_cast<std::size_t>(index) >= g_inputs.size())
            return false;
        info = g_inputs[static_cast<std::size_t>(index)];
        return true;
    }
};

// The program as it makes the samples: its own dialogs, the fixed date.
class SampleApp : public CVexloraApp {
public:
    SampleServices services;
    CjeDocServices& DocServices() override { return services; }
};

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

std::vector<std::vector<std::string>> ReadTable(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            rows.push_back(SplitFields(line));
    }
    return rows;
}

std::u16string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::u16string() : Utf8ToUtf16(text.substr(first, last - first + 1));
}

// The sensor table's name, units, range and class of every sensor.
std::map<std::u16string, CjeInputInfo> ReadSensors(const fs::path& file) {
    std::map<std::u16string, CjeInputInfo> sensors;
    for (const auto& row : ReadTable(file)) {
        if (row.size() < 9)
            continue;
        CjeInputInfo info;
        info.sensorName = Trimmed(row[0]);
        info.units = Trimmed(row[2]);
        info.low = TextToDouble(Trimmed(row[3]));
        info.high = TextToDouble(Trimmed(row[4]));
        info.sensorClass = Trimmed(row[8]);
        sensors[info.sensorName] = info;
    }
    return sensors;
}

// The decimals the recording writes a column with.
int ColumnDecimals(const std::vector<std::vector<std::string>>& rows, std::size_t column) {
    int decimals = 0;
    for (const auto& row : rows) {
        const std::string& text = row[column];
        const auto point = text.find('.');
        if (point != std::string::npos)
            decimals = std::max(decimals, static_cast<int>(text.size() - point - 1));
    }
    return decimals;
}

// A new document comes with a column to type into and rows for it, with the sensor
// channels of the interface's inputs and with the light gates' channel of timing, whatever
// its mode; a set-up starts with the channels of its own mode only.
void KeepOnlyRecordedChannels(CjeDoc& engine, CjeDocMode mode) {
    CjeSys& sys = *engine.GetSys();
    for (CjeSOB* object : std::vector<CjeSOB*>(sys.GetAll().begin(), sys.GetAll().end())) {
        const CjeSOBKind kind = object->GetKind();
        if (kind == CjeSOBKind::Variable ||
            (kind == CjeSOBKind::AnalogChannel && mode != CjeDocMode::Sensing) ||
            (kind == CjeSOBKind::TimingResult && mode != CjeDocMode::Timing))
            object->Remove();
    }
    engine.ClearData();
}

bool MakeDocument(SampleApp& app, const Recording& recording, const std::u16string& title,
                  const std::map<std::u16string, CjeInputInfo>& sensors, const fs::path& source,
                  const fs::path& target, const std::function<bool(CVexloraDoc&)>& extra = {}) {
    const auto rows = ReadTable(source);
    const std::size_t columns = recording.sensors.size();
    if (rows.size() < 2 || rows.front().size() != columns) {
        std::fprintf(stderr, "%s: not a recording of %zu columns\n", source.c_str(), columns);
        return false;
    }
    g_inputs.clear();
    for (std::size_t c = 0; c < columns; ++c) {
        auto found = sensors.find(recording.sensors[c]);
        if (found == sensors.end()) {
            std::fprintf(stderr, "%s: no sensor \"%s\"\n", source.c_str(),
                         Utf16ToUtf8(recording.sensors[c]).c_str());
            return false;
        }
        CjeInputInfo info = found->second;
        info.number = static_cast<int>(c);
        info.selected = true;
        info.decimals = ColumnDecimals(rows, c);
        g_inputs.push_back(info);
    }

    app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
    app.OnFileNew();
    // The new document's windows settle before anything is recorded, whichever document
    // of the run it is.
    AfxPumpWaitingMessages();
    auto* doc = GetCurrentDocument();
    if (!doc) {
        std::fprintf(stderr, "no new document\n");
        return false;
    }
    CjeDoc& engine = doc->GetEngineDoc();
    CjeSys& sys = *engine.GetSys();
    // A recording holds what its sensors gave, as one made from the Sensing set-up does: no
    // empty column to type into, no idle channel of another mode.
    KeepOnlyRecordedChannels(engine, CjeDocMode::Sensing);

    std::vector<CjeChannelAnalog*> channels;
    for (std::size_t c = 0; c < columns; ++c) {
        auto* channel = dynamic_cast<CjeChannelAnalog*>(sys.CreateSOB(CjeSOBKind::AnalogChannel));
        if (!channel)
            return false;
        channel->SetFromInput(static_cast<int>(c), g_inputs[c]);
        channels.push_back(channel);
    }
    // Two inputs with the same sensor are told apart by their input numbers, as the
    // program does when it binds them.
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t d = 0; d < columns; ++d)
            if (c != d && recording.sensors[c] == recording.sensors[d]) {
                channels[c]->AppendInputNumber();
                channels[c]->SetSymbol(channels[c]->GetSymbol() + CxxFormat(u"%d", static_cast<int>(c) + 1));
                break;
            }

    auto* time = dynamic_cast<CjeChannelTime*>(sys.GetTimeChannel());
    CjdTimespan timespan;
    if (!time || !timespan.SetByItemPeriod(recording.unit, recording.period, static_cast<int>(rows.size())))
        return false;
    time->ApplyTimespan(timespan, true);
    // Time across, the first sensor on the left axis and the second on the right. The item
    // numbers would only draw a diagonal over the readings: hidden, as a user tidies them.
    if (CjeChannel* items = sys.GetItemChannel())
        items->m_shown = false;
    if (auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph())) {
        graph->SetXChannel(0, time);
        graph->SetLeftChannel(0, channels[0]);
        graph->SetRightChannel(0, channels.size() > 1 ? channels[1] : channels[0]);
    }

    // A timed sensing run: every channel begins, then each row is read and recorded.
    CjeSOBList& evaluation = sys.GetEvaluation();
    const std::vector<CjeSOB*> members(evaluation.begin(), evaluation.end());
    for (CjeSOB* member : members)
        member->BeginSensingTimed(0);
    for (std::size_t item = 0; item < rows.size(); ++item) {
        if (rows[item].size() != columns) {
            std::fprintf(stderr, "%s: row %zu is not of %zu columns\n", source.c_str(), item + 1, columns);
            return false;
        }
        // The row's readings go down to the channels as the sensing logger's frame would.
        CjeReadings frame;
        for (const std::string& field : rows[item])
            frame.values.push_back(TextToDouble(Utf8ToUtf16(field)));
        evaluation.NotifySampleBegin();
        evaluation.NotifySensingItem(static_cast<int>(item), frame);
        evaluation.NotifySampleEnd();
        if (!engine.RecordItem(static_cast<int>(item)))
            return false;
        evaluation.NotifyMonitorStart();
    }
    evaluation.NotifyLoggingEnd(engine.GetItemsRecorded());
    // Which objects the sensing logger uses, and which changes the windows have drawn,
    // otherwise depend on whichever idle work and paints happened to run first; settled
    // here, the files come out the same every time. The program redraws everything on
    // opening anyway.
    for (CjeSOB* object : std::vector<CjeSOB*>(sys.GetAll().begin(), sys.GetAll().end())) {
        object->RefreshActive();
        object->m_changed = false;
    }
    if (extra && !extra(*doc))
        return false;
    engine.m_modified = true;
    engine.m_hasData = true;
    doc->UpdateAllViews(nullptr, CjeHint::DocumentLoaded, nullptr);
    AfxPumpWaitingMessages();

    const fs::path file = target / (Utf16ToUtf8(title) + ".jsm");
    if (!doc->OnSaveDocument(Utf8ToUtf16(file.string()).c_str())) {
        std::fprintf(stderr, "%s: not saved\n", file.c_str());
        return false;
    }
    doc->SetModifiedFlag(FALSE);
    engine.m_modified = false;
    app.CloseAllDocuments(true);
    AfxPumpWaitingMessages();
    std::printf("%s: %zu items\n", file.filename().c_str(), rows.size());
    return true;
}

// --- the movie sample ------------------------------------------------------------------------

// A picture painted pixel by pixel, its bytes kept in the document.
CaaPicDIB* PaintedPicture(int width, int height, const std::function<COLORREF(int, int)>& paint) {
    const std::uint32_t stride = ((static_cast<std::uint32_t>(width) * 24 + 31) / 32) * 4;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
    std::vector<unsigned char> b(54 + image, 0);
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, image);
    put32(38, 3780);
    put32(42, 3780);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = paint(x, y);
            const std::size_t at = 54 + stride * static_cast<std::uint32_t>(height - 1 - y) + 3 * x;
            b[at] = GetBValue(c);
            b[at + 1] = GetGValue(c);
            b[at + 2] = GetRValue(c);
        }
    auto* picture = new CaaPicDIB;
    CxxMemFile file;
    file.Write(b.data(), static_cast<UINT>(b.size()));
    file.Seek(0);
    if (!picture->LoadFromMemFile(file)) {
        delete picture;
        return nullptr;
    }
    picture->m_storage = kStorageInDocument;
    return picture;
}

// A pendulum's bob that swings over a beam as the distance reading moves it (input 0, the
// first channel), glowing through three colours as it plays, and a bar beside it whose
// height follows the force (input 1).
bool AddPendulumMovie(SampleApp& app, CVexloraDoc& doc) {
    CjeDoc& engine = doc.GetEngineDoc();
    auto* movie = dynamic_cast<CjeMovie*>(&engine.GetMovie());
    if (!movie)
        return false;
    auto* item = new CjeMMovie;
    item->m_storage = kStorageInDocument;
    CjeMovieMgr& m = item->m_movie;
    m.m_title = u"Pendulum";
    m.m_inputCount = 2;
    m.m_backdrop.SetPicture(PaintedPicture(320, 200, [](int x, int y) -> COLORREF {
        if (y >= 8 && y < 16 && x >= 10 && x < 260)
            return RGB(90, 90, 100); // the beam
        if (y >= 180)
            return RGB(120, 170, 90); // the floor
        if (x >= 264 && x < 316 && y >= 36 && y < 176)
            return RGB(250, 250, 240); // the force gauge
        return RGB(215, 230, 250);
    }));
    auto* bob = new CjrMovieAnim;
    const RECT home{20, 90, 60, 130};
    bob->SetHomeRect(home);
    bob->m_movement.m_path.m_pathRect = home;
    for (int i = 1; i <= 10; ++i)
        bob->m_movement.m_path.m_stations.push_back(RECT{20 + 20 * i, 90, 60 + 20 * i, 130});
    // The swing's readings fill a tenth of the distance axis: from its lower tenth, one
    // station a unit.
    bob->m_movement.m_change.m_mode = 1;
    bob->m_movement.m_change.m_lower = 10;
    bob->m_movement.m_change.m_scale = 1;
    bob->m_movement.m_change.m_stepToTarget = 0;
    const COLORREF glow[3] = {RGB(220, 40, 40), RGB(240, 140, 20), RGB(240, 210, 30)};
    std::vector<CaaMedia*> frames{nullptr, nullptr};
    for (COLORREF colour : glow)
        frames.push_back(PaintedPicture(40, 40, [colour](int x, int y) -> COLORREF {
            const int dx = x - 20, dy = y - 20;
            return dx * dx + dy * dy <= 18 * 18 ? colour : RGB(215, 230, 250);
        }));
    bob->m_frames.m_media.m_media.assign(frames.begin(), frames.end());
    bob->m_frames.m_media.m_cacheFrames = 0;
    bob->m_frames.m_change.m_mode = 0;
    bob->m_frames.m_change.m_endBehaviour = 2;
    bob->m_frames.m_change.m_periodMs = 150;
    m.AddObject(bob);

    auto* gauge = new CjrMovieAnim;
    gauge->SetHomeRect(RECT{270, 40, 310, 172});
    std::vector<CaaMedia*> bars{nullptr, nullptr};
    for (int level = 1; level <= 5; ++level)
        bars.push_back(PaintedPicture(40, 132, [level](int, int y) -> COLORREF {
            return 132 - y <= level * 26 ? RGB(60, 90, 200) : RGB(250, 250, 240);
        }));
    gauge->m_frames.m_media.m_media.assign(bars.begin(), bars.end());
    gauge->m_frames.m_media.m_cacheFrames = 0;
    gauge->m_frames.m_change.m_mode = 1;
    gauge->m_frames.m_change.m_inputIndex = 1;
    gauge->m_frames.m_change.m_scale = 20;
    gauge->m_frames.m_change.m_stepToTarget = 0;
    m.AddObject(gauge);

    m.SetObjectsContext(&item->m_movieMedia);
    engine.GetMedia().Add(item);
    movie->SetMovie(item);
    std::fill(std::begin(movie->m_channels), std::end(movie->m_channels), nullptr);
    movie->PickChannels(nullptr);
    if (!doc.OpenWindowOfTemplate(app.GetTemplate(144)))
        return false;
    AfxPumpWaitingMessages();
    // The Graph on the left and the Movie window beside it, so that moving the Graph's
    // cursor shows the swing at once; the document's layout keeps them there.
    for (CView* view : doc.GetViews()) {
        CWnd* frame = view->GetParentFrame();
        if (!frame)
            continue;
        if (dynamic_cast<CvMovie*>(view)) {
            frame->MoveWindow(CRect(600, 0, 600 + 410, 330));
            frame->BringWindowToTop();
        } else if (dynamic_cast<CvGraph*>(view)) {
            frame->MoveWindow(CRect(0, 0, 600, 780));
        }
    }
    AfxPumpWaitingMessages();
    return true;
}

// --- the chooser's "New" documents ------------------------------------------------------------

// What a template sets up beyond the new document of its mode.
enum class Setup { Sensing, Snapshot, Timing, Scope, Model };

struct Template {
    const char* name;
    CjeDocMode mode;
    Setup setup;
};

const Template kTemplates[] = {
    {"Sensing", CjeDocMode::Sensing, Setup::Sensing},
    {"Snapshot", CjeDocMode::Sensing, Setup::Snapshot},
    {"Timing with light gates", CjeDocMode::Timing, Setup::Timing},
    {"Scope", CjeDocMode::Sensing, Setup::Scope},
    {"Model", CjeDocMode::Modelling, Setup::Model},
};

// Ten seconds, ten readings a second: the first timespan of the list that a class run
// by hand fits into.
bool ApplyDefaultTimespan(CjeSys& sys) {
    auto* time = dynamic_cast<CjeChannelTime*>(sys.GetTimeChannel());
    CjdTimespan timespan;
    if (!time || !timespan.SetByItemPeriod(-10, 1, 101))
        return false;
    time->ApplyTimespan(timespan, true);
    return true;
}

// Time across, the first two sensors up the left and right axes.
void ShowSensorsOverTime(CjeDoc& engine) {
    CjeSys& sys = *engine.GetSys();
    auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph());
    CjeChannel* first = sys.FindAnalogByInput(0);
    CjeChannel* second = sys.FindAnalogByInput(1);
    if (CjeChannel* items = sys.GetItemChannel())
        items->m_shown = false;
    if (!graph || !first)
        return;
    graph->SetXChannel(0, sys.GetTimeChannel());
    graph->SetLeftChannel(0, first);
    graph->SetRightChannel(0, second ? second : first);
}

// One model variable, y, defined by a formula of time, run over the default timespan.
bool AddModelVariable(CjeDoc& engine) {
    CjeSys& sys = *engine.GetSys();
    if (!ApplyDefaultTimespan(sys))
        return false;
    auto* variable = dynamic_cast<CjeChannelVariable*>(sys.CreateSOB(CjeSOBKind::Variable));
    auto* formula = dynamic_cast<CjeFormula*>(sys.CreateSOB(CjeSOBKind::Formula));
    if (!variable || !formula)
        return false;
    variable->SetName(u"Height");
    variable->SetSymbol(u"y");
    variable->SetUnits(u"m");
    variable->m_decimals = 2;
    formula->SetOutput(variable);
    variable->AttachDefinition(formula);
    formula->GetEvaluator()->SetText(u"5*sin(t)");
    if (!formula->GetEvaluator()->ParseText())
        return false;
    formula->CheckValid();
    // The whole swing of the sine in view.
    const CjeMinMaxReal swing{-6.0, 6.0};
    variable->GetScale().SetDefaultRange(swing);
    variable->GetScale().SetNormalRange(swing);
    variable->GetScale().SetRange(swing);
    // A run stores its items, paced by the clock, rather than only showing them.
    if (auto* modeller = dynamic_cast<CjeModeller*>(&engine.GetModeller()))
        modeller->m_runKind = 1;
    // The model runs against time, as its Graph shows it: time is the model's time variable
    // (as "Create a Time Variable" makes it), so that it stays in the model and every run
    // keeps its times when the user's formula no longer uses t.
    if (auto* time = dynamic_cast<CjeChannelTime*>(sys.GetTimeChannel()))
        time->m_isTimeVariable = true;
    if (auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph())) {
        if (CjeChannel* items = sys.GetItemChannel())
            items->m_shown = false;
        graph->SetXChannel(0, sys.GetTimeChannel());
        graph->SetLeftChannel(0, variable);
        graph->HideRightAxis();
    }
    return true;
}

bool MakeTemplate(CVexloraApp& app, const Template& t, const fs::path& target) {
    app.DocServices().SetDocumentMode(t.mode);
    app.OnFileNew();
    AfxPumpWaitingMessages();
    auto* doc = GetCurrentDocument();
    if (!doc) {
        std::fprintf(stderr, "%s: no new document\n", t.name);
        return false;
    }
    CjeDoc& engine = doc->GetEngineDoc();
    KeepOnlyRecordedChannels(engine, t.mode);
    bool ok = true;
    switch (t.setup) {
    case Setup::Sensing:
        ok = ApplyDefaultTimespan(*engine.GetSys());
        ShowSensorsOverTime(engine);
        break;
    case Setup::Snapshot:
        // Each press of Snapshot adds the readings of that moment: the Table lists them.
        ShowSensorsOverTime(engine);
        ok = doc->OpenKindAt(WindowKind::Table, true);
        break;
    case Setup::Timing:
        // The time an object takes through gate A: the set-up that needs no object length,
        // so that it starts without asking for one.
        if (auto* timer = dynamic_cast<CjeTimer*>(&engine.GetTimer())) {
            timer->SetSetupType(0);
            timer->ChangeSetting(0);
        }
        break;
    case Setup::Scope:
        ok = doc->OpenKindAt(WindowKind::Scope, true);
        break;
    case Setup::Model:
        ok = AddModelVariable(engine) && doc->OpenKindAt(WindowKind::Graph, false);
        break;
    }
    if (!ok) {
        std::fprintf(stderr, "%s: not set up\n", t.name);
        return false;
    }
    if (CMainFrame* main = app.GetMainFrame())
        main->TileViewWindows(nullptr);
    for (CjeSOB* object :
         std::vector<CjeSOB*>(engine.GetSys()->GetAll().begin(), engine.GetSys()->GetAll().end())) {
        object->RefreshActive();
        object->m_changed = false;
    }
    doc->UpdateAllViews(nullptr, CjeHint::DocumentLoaded, nullptr);
    AfxPumpWaitingMessages();
    const fs::path file = target / (std::string(t.name) + ".jsm");
    if (!doc->OnSaveDocument(Utf8ToUtf16(file.string()).c_str())) {
        std::fprintf(stderr, "%s: not saved\n", file.c_str());
        return false;
    }
    doc->SetModifiedFlag(FALSE);
    app.CloseAllDocuments(true);
    AfxPumpWaitingMessages();
    std::printf("%s: mode %d\n", file.filename().c_str(), static_cast<int>(DocModeNumber(t.mode)));
    return true;
}

// A formula that defines a new variable; null when its text does not parse.
CjeChannelVariable* DefinedVariable(CjeSys& sys, const char16_t* name, const char16_t* symbol,
                                    const char16_t* units, const char16_t* text) {
    auto* variable = dynamic_cast<CjeChannelVariable*>(sys.CreateSOB(CjeSOBKind::Variable));
    auto* formula = dynamic_cast<CjeFormula*>(sys.CreateSOB(CjeSOBKind::Formula));
    if (!variable || !formula)
        return nullptr;
    variable->SetName(name);
    variable->SetSymbol(symbol);
    variable->SetUnits(units);
    variable->m_decimals = 2;
    formula->SetOutput(variable);
    variable->AttachDefinition(formula);
    formula->GetEvaluator()->SetText(text);
    if (!formula->GetEvaluator()->ParseText()) {
        std::fprintf(stderr, "%s: the formula does not parse\n", Utf16ToUtf8(text).c_str());
        return nullptr;
    }
    formula->CheckValid();
    const CjeMinMaxReal range{-6.0, 6.0};
    variable->GetScale().SetDefaultRange(range);
    variable->GetScale().SetNormalRange(range);
    variable->GetScale().SetRange(range);
    return variable;
}

// The chooser's sample model: a point going round a circle, its two coordinates worked out
// from a constant radius and the time, and its distance from the centre from both, opened in
// the Model window with its boxes laid out in columns and joined by their lines.
bool MakeSampleModel(CVexloraApp& app, const fs::path& target) {
    app.DocServices().SetDocumentMode(CjeDocMode::Modelling);
    app.OnFileNew();
    AfxPumpWaitingMessages();
    auto* doc = GetCurrentDocument();
    if (!doc)
        return false;
    CjeDoc& engine = doc->GetEngineDoc();
    KeepOnlyRecordedChannels(engine, CjeDocMode::Modelling);
    CjeSys& sys = *engine.GetSys();
    if (!ApplyDefaultTimespan(sys))
        return false;
    CjeSOB* radius = sys.CreateSOB(CjeSOBKind::Constant);
    if (!radius)
        return false;
    radius->SetTexts(u"Radius", u"m", u"r");
    radius->SetConstantValue(5.0, u"5");
    CjeChannelVariable* x = DefinedVariable(sys, u"Across", u"x", u"m", u"r*cos(t)");
    CjeChannelVariable* y = DefinedVariable(sys, u"Up", u"y", u"m", u"r*sin(t)");
    CjeChannelVariable* d =
        x && y ? DefinedVariable(sys, u"Distance", u"d", u"m", u"sqrt(x*x+y*y)") : nullptr;
    if (!d)
        return false;
    auto* caption = dynamic_cast<CjeCaption*>(sys.CreateSOB(CjeSOBKind::ModelCaption));
    if (caption)
        caption->m_text = u"A point going round a circle";
    if (auto* modeller = dynamic_cast<CjeModeller*>(&engine.GetModeller()))
        modeller->m_runKind = 1;
    if (auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph())) {
        if (CjeChannel* items = sys.GetItemChannel())
            items->m_shown = false;
        graph->SetXChannel(0, x);
        graph->SetLeftChannel(0, y);
        graph->HideRightAxis();
    }
    if (!doc->OpenKindAt(WindowKind::Model, false))
        return false;
    // The Radius box was placed before the Model window brought the time box in on the same
    // spot. It takes the caption's place, in sight below the time box where it can be
    // double-clicked, and the caption goes down to the next free place.
    auto* boxes = dynamic_cast<CvModelData*>(&engine.GetModelData());
    auto* radiusBox = dynamic_cast<CvModelVOB*>(radius->GetVisual());
    auto* captionBox = caption ? dynamic_cast<CvModelVOB*>(caption->GetVisual()) : nullptr;
    if (boxes && radiusBox && captionBox) {
        radiusBox->SetRectNormalized(captionBox->Rect());
        boxes->RefitVOB(caption);
    } else if (boxes) {
        boxes->RefitVOB(radius);
    }
    if (CMainFrame* main = app.GetMainFrame())
        main->TileViewWindows(nullptr);
    for (CjeSOB* object : std::vector<CjeSOB*>(sys.GetAll().begin(), sys.GetAll().end())) {
        object->RefreshActive();
        object->m_changed = false;
    }
    doc->UpdateAllViews(nullptr, CjeHint::DocumentLoaded, nullptr);
    AfxPumpWaitingMessages();
    std::error_code error;
    fs::create_directories(target, error);
    const fs::path file = target / "Going round a circle.jsm";
    if (!doc->OnSaveDocument(Utf8ToUtf16(file.string()).c_str())) {
        std::fprintf(stderr, "%s: not saved\n", file.c_str());
        return false;
    }
    doc->SetModifiedFlag(FALSE);
    app.CloseAllDocuments(true);
    AfxPumpWaitingMessages();
    std::printf("%s: model\n", file.filename().c_str());
    return true;
}

// The templates are made with the example interface connected, as the program connects it
// on a fresh profile, so that their sensor channels are the ones its inputs give.
bool MakeTemplates(CVexloraApp& app, const fs::path& target) {
    if (!app.m_engineGlobal.Init()) {
        std::fprintf(stderr, "no engine globals\n");
        return false;
    }
    CjeInterface layer;
    layer.SetApp(&app, nullptr);
    if (!layer.m_drivers.Discover() || !layer.m_face.ConnectAtStart(false) || !layer.m_face.IsConnected()) {
        std::fprintf(stderr, "the example interface did not connect\n");
        return false;
    }
    std::error_code error;
    fs::create_directories(target, error);
    bool ok = true;
    for (const Template& t : kTemplates)
        ok = MakeTemplate(app, t, target) && ok;
    layer.m_face.Disconnect();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make-samples <example data folder> <output folder> [<New folder>]\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    const fs::path examples(argv[1]);
    const fs::path target(argv[2]);
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    RegisterAppClasses();

    SampleApp app;
    app.services.SetPartCreators(CVexloraApp::ProgramDocumentParts());
    SetMillisecondClock(&FixedTicks);
    // Nothing here asks a person: every question takes its default.
    SetMessageBoxHook([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", Utf16ToUtf8(r.text).c_str());
        return DefaultMessageBoxAnswer(r.type);
    });
    app.CreateTemplates();
    auto* frame = new CMainFrame;
    frame->m_bAutoDelete = TRUE;
    if (!frame->LoadFrame(128)) {
        std::fprintf(stderr, "no main frame\n");
        return 1;
    }
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    AfxPumpWaitingMessages();

    g_recording = true;
    const auto sensors = ReadSensors(examples / "sensors.csv");
    std::error_code error;
    fs::create_directories(target, error);
    bool ok = true;
    for (const auto& row : ReadTable(examples / "DATA.CSV")) {
        if (row.size() != 2)
            continue;
        const Recording* recording = nullptr;
        for (const Recording& r : kRecordings)
            if (row[1] == r.file)
                recording = &r;
        if (!recording) {
            std::fprintf(stderr, "%s: not known here; add how it was recorded\n", row[1].c_str());
            ok = false;
            continue;
        }
        ok =
            MakeDocument(app, *recording, Utf8ToUtf16(row[0]), sensors, examples / "Data" / row[1], target) &&
            ok;
    }

    for (const Recording& r : kRecordings)
        if (std::string(r.file) == "Pendulum.csv") {
            const fs::path movies = target.parent_path() / "Movies";
            fs::create_directories(movies, error);
            ok = MakeDocument(app, r, u"Swinging pendulum", sensors, examples / "Data" / r.file, movies,
                              [&app](CVexloraDoc& doc) { return AddPendulumMovie(app, doc); }) &&
                 ok;
        }

    g_recording = false;
    if (argc == 4) {
        ok = MakeTemplates(app, fs::path(argv[3])) && ok;
        // The Models folder stands beside the Data folder.
        ok = MakeSampleModel(app, target.parent_path() / "Models") && ok;
    }

    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    AfxPumpWaitingMessages();
    return ok ? 0 : 1;
}
