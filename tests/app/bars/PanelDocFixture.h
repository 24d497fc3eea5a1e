// A control panel (and Key bar) on a small frame, fed by an engine document with a few
// channels through the document's own panel part; the active logger's start queries and
// stop switch are the test's.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "app/bars/CbarPanel.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeDescText.h"
#include "platform/system/Utf.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/bars/BarTestSupport.h"
#include "tests/common/DocDouble.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// A sensing logger whose start queries the test answers.
class QueryLogger : public CjeLogger {
public:
    static inline bool canStart = false;
    static inline bool canTest = false;
    static inline bool canStep = false;
    bool CanStart() const override { return canStart; }
    bool CanTest() const override { return canTest; }
    bool CanStep() const override { return canStep; }
};

// Records the commands the frame gets.
class CommandFrame : public CountingFrame {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CountingFrame::OnCommand(wParam, lParam);
    }
    std::vector<UINT> commands;
};

class PanelDocFixture : public AppTest {
protected:
    PanelDocFixture() {
        QueryLogger::canStart = QueryLogger::canTest = QueryLogger::canStep = false;
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        InstallAcquisitionParts(creators);
        creators.senser = [] { return std::make_unique<QueryLogger>(); };
        seams.services.parts = std::move(creators);
        seams.services.variableTexts = &CjeDescTextV::Make;
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        doc->SetOwner(&owner);
        doc->m_mode = CjeDocMode::Sensing;
        doc->SelectLogger();
        site.doc = doc.get();
        app.m_pMainWnd = &frame;
    }
    ~PanelDocFixture() override {
        app.m_pMainWnd = nullptr;
        site.doc = nullptr;
        doc.reset();
    }
    CjePanel& Panel() { return static_cast<CjePanel&>(doc->GetPanel()); }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(doc->GetCursor()); }
    QueryLogger& Logger() { return *static_cast<QueryLogger*>(doc->GetActiveLogger()); }

    // A model variable named and marked by its index ("v0", symbol "A0").
    CjeChannel* AddChannel(const std::string& name = {}) {
        auto* channel = static_cast<CjeChannel*>(doc->GetSys()->CreateSOB(CjeSOBKind::Variable));
        const int n = static_cast<int>(channels.size());
        channel->SetName(Utf8ToUtf16(name.empty() ? "v" + std::to_string(n) : name));
        channel->SetSymbol(Utf8ToUtf16("A" + std::to_string(n)));
        static const COLORREF colours[] = {RGB(220, 0, 0), RGB(0, 150, 0), RGB(0, 0, 230), RGB(200, 120, 0),
                                           RGB(150, 0, 150)};
        channel->m_colour = static_cast<std::int32_t>(0x2000000 | colours[n % 5]);
        channels.push_back(channel);
        return channel;
    }
    void AddChannels(int n) {
        for (int i = 0; i < n; ++i)
            AddChannel();
    }

    class QuietOwner : public CjeDocOwner {
    public:
        void UpdateAllViews(const CjeHintNote& note) override {
            hints.push_back(note.hint);
            parts.push_back(note.ChangedPart());
        }
        void UpdateViews(const CjeHintNote& note) override { UpdateAllViews(note); }
        bool SaveCopyAs() override { return false; }
        bool SaveAs() override { return false; }
        bool SaveSelectionAs() override { return false; }
        std::vector<CjeHint> hints;
        std::vector<const void*> parts;
    };

    CommandFrame frame;
    QuietOwner owner;
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    std::vector<CjeChannel*> channels;
    // The document the bars show.
    TestDocumentSite site;
};

// The frame's bars as the panel part reaches them through the document's services: the
// control panel's records.
template <class Bar>
class PanelFrameBars : public CjeFrameBars {
public:
    PanelFrameBars(Bar& bar, RecordingDocServices& services) : m_bar(bar), m_services(services) {
        m_services.frameBars = this;
    }
    ~PanelFrameBars() override { m_services.frameBars = nullptr; }
    cjebars::CbarCtrl& GetCtrlBar() override { return m_bar.PanelRecords(); }
    void SetMainTipTexts(const CxxTString& caption, const CxxTString& name, const CxxTString& units,
                         const CxxTString& extra) override {
        mainTips.push_back({caption, name, units, extra});
    }
    // What the panel gave the main tooltip: caption, name, units, extra.
    std::vector<std::array<CxxTString, 4>> mainTips;

private:
    Bar& m_bar;
    RecordingDocServices& m_services;
};
