// Records the example driver's recordings into documents of the program, as a user would
// have recorded them with the example interface: the sensors the recordings were made for,
// the recording's interval, the readings handed to the document item by item as a timed
// sensing run does, a Graph window showing them, saved through the document's own save.
//
//     make-samples <example data folder> <output folder>
//
// The example data folder holds DATA.CSV (title, file), sensors.csv and Data/. Each
// document is named after the recording's title. scripts/make-samples.sh runs it.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocHooks.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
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

// What the recording's channels read, for the document's sensing items.
std::vector<CjeInputInfo> g_inputs;
std::vector<double> g_row;

bool FindInput(int index, CjeInputInfo& info) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_inputs.size())
        return false;
    info = g_inputs[static_cast<std::size_t>(index)];
    return true;
}

bool CurrentValue(int index, double& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_row.size())
        return false;
    value = g_row[static_cast<std::size_t>(index)];
    return true;
}

bool MakeDocument(CVexloraApp& app, const Recording& recording, const std::u16string& title,
                  const std::map<std::u16string, CjeInputInfo>& sensors, const fs::path& source,
                  const fs::path& target) {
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

    CjeSetDocumentMode(0);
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

    std::vector<CjeChannelAnalog*> channels;
    for (std::size_t c = 0; c < columns; ++c) {
        auto* channel = dynamic_cast<CjeChannelAnalog*>(sys.CreateSOB(5, true));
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
        g_row.clear();
        for (const std::string& field : rows[item])
            g_row.push_back(TextToDouble(Utf8ToUtf16(field)));
        evaluation.NotifySampleBegin();
        evaluation.NotifySensingItem(static_cast<int>(item));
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-samples <example data folder> <output folder>\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    const fs::path examples(argv[1]);
    const fs::path target(argv[2]);
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    RegisterAppClasses();

    CVexloraApp app;
    CjeDocPartCreators parts = CjeGetDocPartCreators();
    InstallAnalysisParts(parts);
    InstallAcquisitionParts(parts);
    CjeSetDocPartCreators(parts);
    CjeSetCalendarClock(&RecordingDate);
    SetMillisecondClock(&FixedTicks);
    const CjeInputAccess previous = CjeSetInputAccess({&FindInput, &CurrentValue});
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

    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    AfxPumpWaitingMessages();
    CjeSetInputAccess(previous);
    return ok ? 0 : 1;
}
