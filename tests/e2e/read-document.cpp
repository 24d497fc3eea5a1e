// Opens a saved document with the program's own document code, as the program opens it, and
// prints what a user would check in it: the logging mode, the number of items and every
// channel's values. The end-to-end tests read what the running program saved with it, in a
// process of its own, so that nothing but the file passes between the two.
//
//     read-document <file.jsm> [analysis]
//
// Output, one line each:
//     mode <n>
//     items <count>
//     channel <symbol>|<name>|<units>|<decimals>|<value> <value> ...
//     unused <symbol>|<name>                 (a channel whose logger does not use it)
//     zone <symbol>|<low> <high>             (a channel's zone limits, when it has a zone)
//     constant <symbol>|<name>|<value text>
//     chart <symbol of the first channel>|<symbol of the second channel>
//     notes <pages> <locked 0 or 1>
//     page <n>|<the page's rich text on one line>
//     box <kind>|<left> <top> <right> <bottom>   (the Model window's boxes, drawing order)
//     rule <the rule's text on one line, "If ... make ...">
// and, with "analysis", what the Graph and its analysis tools were left showing:
//     scale <symbol> <shown minimum> <shown maximum> <shown 0 or 1>   (every channel, as the Graph shows it)
//     readout <symbol> <value>|<text>   (every channel's analysis reading, as the Digits show it)
//     cursor <tool mode> <item> <anchor item> <shown 0 or 1>
//     graph <pane layout> <axis format> <zoom view 0 or 1> <x>|<left>|<right>   (pane 0's symbols)
//     chart-scale <symbol> <shown minimum> <shown maximum>   (the Chart's value axis, first channel)
// Values are written with 10 significant digits; a missing value is written as "-".
// Exits 1 when the file does not open as a document.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeConstant.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeRule.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/UpexResources.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"

#include <clocale>
#include <cstdio>
#include <string>

namespace {

void PrintChannel(CjeChannel& channel, int items) {
    std::printf("channel %s|%s|%s|%d|", Utf16ToUtf8(channel.GetSymbol()).c_str(),
                Utf16ToUtf8(channel.GetName()).c_str(), Utf16ToUtf8(channel.GetUnits()).c_str(),
                static_cast<int>(channel.m_decimals));
    for (int item = 0; item < items; ++item) {
        const double value = channel.GetValue(item);
        if (item > 0)
            std::printf(" ");
        if (IsMissing(value))
            std::printf("-");
        else
            std::printf("%.10g", value);
    }
    std::printf("\n");
}

// What the Graph and its analysis tools were left showing.
void PrintAnalysis(CjeDoc& engine) {
    for (CjeSOB* object : engine.GetSys()->GetAll())
        if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
            const CjeMinMaxReal& shown = channel->GetScale().GetShownRange();
            const CjeMonitorValue& reading = channel->GetMonitorSlot().reading;
            const std::string symbol = Utf16ToUtf8(channel->GetSymbol());
            std::printf("scale %s %.10g %.10g %d\n", symbol.c_str(), shown.min, shown.max,
                        channel->m_shown ? 1 : 0);
            std::printf("readout %s %.10g|%s\n", symbol.c_str(), reading.value,
                        Utf16ToUtf8(reading.Text()).c_str());
        }
    if (auto* cursor = dynamic_cast<CjeCursor*>(&engine.GetCursor()))
        std::printf("cursor %d %d %d %d\n", cursor->toolMode, cursor->position.item,
                    cursor->position.anchorItem, cursor->shown ? 1 : 0);
    if (auto* graph = dynamic_cast<CjeGraph*>(&engine.GetGraph())) {
        const CjeGraphParam& params = graph->GetParams();
        auto symbol = [](CjeChannel* c) { return c ? Utf16ToUtf8(c->GetSymbol()) : std::string("-"); };
        std::printf("graph %d %d %d %s|%s|%s\n", params.paneLayout, StoredChartFormat(params.format),
                    params.zoomView ? 1 : 0, symbol(params.x[0]).c_str(), symbol(params.left[0]).c_str(),
                    symbol(params.right[0]).c_str());
    }
    if (auto* chart = dynamic_cast<CjeChart*>(&engine.GetChart())) {
        CjeChartParam& params = chart->GetParams();
        const CjeMinMaxReal shown = params.scaleA.GetAscendingShown();
        CjeChannel* a = params.GetChannelA();
        std::printf("chart-scale %s %.10g %.10g\n", a ? Utf16ToUtf8(a->GetSymbol()).c_str() : "-", shown.min,
                    shown.max);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool analysis = argc == 3 && std::string(argv[2]) == "analysis";
    if (argc != 2 && !analysis) {
        std::fprintf(stderr, "usage: read-document <file.jsm> [analysis]\n");
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    RegisterAppClasses();
    // The formulas' words ("If", "make", the comparisons), as the program loads them at start.
    CjeEval::LoadKeywords();

    CVexloraApp app;
    app.m_docServices.SetPartCreators(CVexloraApp::ProgramDocumentParts());
    // A question or a failure is printed, never waited on: this runs without a person.
    SetMessageBoxHook([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", Utf16ToUtf8(r.text).c_str());
        return (r.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : DefaultMessageBoxAnswer(r.type);
    });
    app.CreateTemplates();
    auto* frame = new CMainFrame;
    frame->m_bAutoDelete = TRUE;
    if (!frame->LoadFrame(128)) {
        std::fprintf(stderr, "no main frame\n");
        return 1;
    }
    app.m_pMainWnd = frame;

    int result = 1;
    if (app.OpenDocumentFile(Utf8ToUtf16(argv[1]).c_str())) {
        if (CVexloraDoc* doc = GetCurrentDocument()) {
            CjeDoc& engine = doc->GetEngineDoc();
            const int items = engine.GetItemsRecorded();
            std::printf("mode %d\nitems %d\n", static_cast<int>(engine.GetMode()), items);
            for (CjeSOB* object : engine.GetSys()->GetAll())
                if (auto* channel = dynamic_cast<CjeChannel*>(object))
                    PrintChannel(*channel, items);
            for (CjeSOB* object : engine.GetSys()->GetAll())
                if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
                    if (!channel->m_inUse)
                        std::printf("unused %s|%s\n", Utf16ToUtf8(channel->GetSymbol()).c_str(),
                                    Utf16ToUtf8(channel->GetName()).c_str());
                    const CjeScale& scale = channel->GetScale();
                    if (scale.HasItemRange())
                        std::printf("zone %s|%.10g %.10g\n", Utf16ToUtf8(channel->GetSymbol()).c_str(),
                                    scale.GetValueLimits().min, scale.GetValueLimits().max);
                }
            for (CjeSOB* object : engine.GetSys()->GetAll())
                if (auto* constant = dynamic_cast<CjeConstant*>(object)) {
                    CxxTString value;
                    constant->GetValueText(value);
                    std::printf("constant %s|%s|%s\n", Utf16ToUtf8(constant->GetSymbol()).c_str(),
                                Utf16ToUtf8(constant->GetName()).c_str(), Utf16ToUtf8(value).c_str());
                }
            if (auto* chart = dynamic_cast<CjeChart*>(&engine.GetChart())) {
                CjeChannel* a = chart->GetParams().GetChannelA();
                CjeChannel* b = chart->GetParams().GetChannelB();
                std::printf("chart %s|%s\n", a ? Utf16ToUtf8(a->GetSymbol()).c_str() : "",
                            b ? Utf16ToUtf8(b->GetSymbol()).c_str() : "");
            }
            for (CjeSOB* object : engine.GetSys()->GetAll())
                if (auto* rule = dynamic_cast<CjeRule*>(object)) {
                    CxxTString text;
                    rule->GetText(text, 0);
                    std::printf("rule %s\n", Utf16ToUtf8(text).c_str());
                }
            if (analysis)
                PrintAnalysis(engine);
            if (auto* notes = dynamic_cast<CjeNotes*>(&engine.GetNotes())) {
                const int pages = notes->m_pages.PageCount();
                std::printf("notes %d %d\n", pages, notes->m_locked ? 1 : 0);
                for (int page = 0; page < pages; ++page) {
                    const CaaNotesPage* data = notes->m_pages.GetPage(page);
                    std::string text = data ? std::string(reinterpret_cast<const char*>(data->GetData()),
                                                          static_cast<std::size_t>(data->GetSize()))
                                            : std::string();
                    for (char& c : text)
                        if (c == '\n' || c == '\r' || c == '\0')
                            c = ' ';
                    std::printf("page %d|%s\n", page, text.c_str());
                }
            }
            if (auto* layout = dynamic_cast<CvModelData*>(&engine.GetModelData()))
                for (CvModelVOB* box : layout->GetVOBs()) {
                    const RECT& r = box->Rect();
                    std::printf("box %d|%ld %ld %ld %ld\n",
                                box->GetObject() ? StoredSOBKind(box->GetObject()->GetKind()) : 0,
                                static_cast<long>(r.left), static_cast<long>(r.top),
                                static_cast<long>(r.right), static_cast<long>(r.bottom));
                }
            result = 0;
        }
    } else {
        std::fprintf(stderr, "%s: not opened\n", argv[1]);
    }
    app.CloseAllDocuments(true);
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    AfxPumpWaitingMessages();
    return result;
}
