// A document with the real monitor, cursor, graph, loggers and display parts, the main
// window's bars as recording doubles, the Ctrl key and the millisecond clock set by hand.
#pragma once

#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeBars.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace cjebars;

// The control bar with its item writes and lamp changes recorded.
class RecordingCtrl : public CbarCtrl {
public:
    // One entry per write, in order and with repeats, so a test can also detect needless rewrites
    // of an item.
    std::vector<int> itemWrites;
    std::vector<std::pair<int, bool>> lampChanges;
    int layoutRefreshes = 0;

protected:
    void OnItemText(int item) override { itemWrites.push_back(item); }
    void OnLamp(int lamp, bool on) override { lampChanges.emplace_back(lamp, on); }

public:
    void RefreshLayout() override { ++layoutRefreshes; }
};

// Replaces only the control bar; the digits and bars bars come from the inherited CjeFrameBars
// accessors.
class RecordingFrame : public CjeFrameBars {
public:
    CbarCtrl& GetCtrlBar() override { return ctrl; }
    void GetOwnButtonText(int command, CxxTString& text) override {
        // Command 32818 alone has a text of its own; for any other command the text is emptied,
        // not left as the caller passed it.
        text = command == 32818 ? CxxTString(u"Frame's own") : CxxTString();
    }
    void RefillKeyBar() override { ++keyRefills; }
    RecordingCtrl ctrl;
    int keyRefills = 0;
};

// A sensing logger whose status texts and lamp codes the test sets.
class StatusLogger : public CjeLogger {
public:
    // Static because the document creates the logger through the creators, so a test can set the
    // answer without holding the instance. The values outlive a test, and the DisplayDoc
    // constructor resets them.
    static inline int activityCode = 0;
    static inline CxxTString activityText;
    int GetActivityText(CxxTString& text) override {
        text = activityText;
        return activityCode;
    }
    int GetStateText(CxxTString& text) override {
        text = u"state";
        return 1;
    }
};

// Keeps the hints sent through UpdateViews; those sent through UpdateAllViews are dropped, so Sent
// does not see them.
class HintOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    // True if the hint came at least once since the list was last emptied. Nothing here empties
    // it, so clear hints first to check a single step.
    bool Sent(CjeHint hint) const { return std::count(hints.begin(), hints.end(), hint) > 0; }
    std::vector<CjeHint> hints;
};

inline CjeDocPartCreators DisplayCreators() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(creators);
    InstallAcquisitionParts(creators);
    creators.senser = [] { return std::make_unique<StatusLogger>(); };
    return creators;
}

class DisplayDoc : public testing::Test {
protected:
    DisplayDoc() : seams(DisplayCreators()) {
        UseLanguage(seams.services);
        // The services must point to the recording frame before the document is built from them.
        seams.services.frameBars = &frame;
        StatusLogger::activityCode = 0;
        StatusLogger::activityText.clear();
        doc = std::make_unique<CjeDoc>(seams.services, seams.dialogs);
        doc->SetOwner(&owner);
        // The mode is set before SelectLogger, so the logger is chosen for a document that is
        // already sensing.
        doc->m_mode = CjeDocMode::Sensing;
        doc->SelectLogger();
    }

    CjePanel& Panel() { return static_cast<CjePanel&>(doc->GetPanel()); }
    CjeDigits& Digits() { return static_cast<CjeDigits&>(doc->GetDigits()); }
    CjeBars& Bars() { return static_cast<CjeBars&>(doc->GetBars()); }
    CjeMonitor& Monitor() { return static_cast<CjeMonitor&>(doc->GetMonitor()); }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(doc->GetCursor()); }
    CjeGraphParam& Graph() { return static_cast<CjeGraph&>(doc->GetGraph()).GetParams(); }
    CbarCtrl& Ctrl() { return frame.ctrl; }
    CbarDigits& DigitsBar() { return frame.GetDigitsBar(); }
    CbarBars& BarsBar() { return frame.GetBarsBar(); }

    // A model variable named and marked by its index ("v0", symbol "A0").
    CjeChannel* AddChannel(CjeSOBKind kind = CjeSOBKind::Variable) {
        // The cast is unchecked, so kind must be one for which CreateSOB makes a CjeChannel.
        auto* channel = static_cast<CjeChannel*>(doc->GetSys()->CreateSOB(kind));
        // Taken before the channel is added, so the first is 0 and the numbers go on across calls:
        // AddChannels(2) and then AddChannels(3) give v0 to v4.
        const int n = static_cast<int>(channels.size());
        channel->SetName(Utf8ToUtf16("v" + std::to_string(n)));
        channel->SetSymbol(Utf8ToUtf16("A" + std::to_string(n)));
        channel->m_colour = 0x2000000 + n;
        channels.push_back(channel);
        return channel;
    }
    void AddChannels(int n) {
        for (int i = 0; i < n; ++i)
            AddChannel();
    }
    // The monitor's kind with a slot for every channel, each shown.
    void Analyse(int kind) {
        Monitor().source = kind;
        // Emptied first so that a second call does not list a channel twice.
        Monitor().slots.clear();
        for (CjeChannel* c : channels) {
            c->GetMonitorSlot().shown = true;
            // The monitor gets pointers to slots that the channels hold, in order of creation. A
            // channel added later has no entry until Analyse runs again.
            Monitor().slots.push_back(&c->GetMonitorSlot());
        }
    }
    std::u16string SlotSymbol(int slot) { return Ctrl().GetSlot(slot).m_symbol; }

    // Whether the Ctrl key is held.
    bool& CtrlDown() { return seams.services.ctrlKeyDown; }

    // Members are destroyed in reverse order, so the document goes while the seams, owner and
    // frame it was given still exist, and the hand clock is removed last. Keep doc declared after
    // them.
    HandClock clock;
    RecordingFrame frame;
    HintOwner owner;
    DocDouble seams;
    std::unique_ptr<CjeDoc> doc;
    // Plain pointers to objects created through the document; the fixture does not delete them,
    // and they must not be used once doc is reset.
    std::vector<CjeChannel*> channels;
};
