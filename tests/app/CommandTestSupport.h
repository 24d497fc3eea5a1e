// Documents made through the application with the main frame, and the state a command's
// menu item would show, for the tests of the document's commands.
#pragma once

#include "app/CVexloraDocHub.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLogger.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/docview/CView.h"
#include "platform/system/GlobalMemory.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/Clipboard.h"
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

// The Unicode text on the clipboard, empty when there is none.
inline std::u16string ClipboardText() {
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* chars = static_cast<const char16_t*>(GlobalLock(data));
        text = chars ? chars : u"";
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

struct ItemState {
    bool enabled = false;
    bool checked = false;
};

// What the framework's update pass shows for the command, asking the target's route.
inline ItemState ShownState(CCmdTarget* target, UINT id) {
    CTestCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(target, TRUE);
    return {ui.m_bEnabled != FALSE, ui.m_nCheck == 1};
}

// A view that only notes the hints it hears.
class HintRecorder : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override {
        hints.push_back(CjeViewHint::NoteOf(hint, object).hint);
    }
    int Count(CjeHint hint) const {
        int n = 0;
        for (CjeHint h : hints)
            n += h == hint ? 1 : 0;
        return n;
    }
    std::vector<CjeHint> hints;
};

class CommandTest : public AppTest {
protected:
    CommandTest() {
        // The real parts, as the program's start-up gives them.
        app.UseProgramParts();
        m_previousPrinter = SetSystemPrinterQuery([]() { return std::u16string(); });
        m_previousSettings = GetDefaultPrinterSettings();
        MakeMainFrame();
    }
    ~CommandTest() override {
        SetDefaultPrinterSettings(m_previousSettings);
        SetSystemPrinterQuery(m_previousPrinter);
        app.CloseAllDocuments(true);
    }
    CVexloraDoc* NewDocument(CjeDocMode mode) {
        app.DocServices().SetDocumentMode(mode);
        boxAnswers = {IDNO};
        app.OnFileNew();
        boxAnswers.clear();
        messages.clear();
        return GetCurrentDocument();
    }
    // The document's commands as the main frame routes them.
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    ItemState Shown(UINT id) { return ShownState(GetCurrentDocument(), id); }
    CjeLogger* ActiveLogger() {
        return dynamic_cast<CjeLogger*>(GetCurrentDocument()->GetEngineDoc().GetActiveLogger());
    }

private:
    SystemPrinterQuery m_previousPrinter = nullptr;
    PrinterSettings m_previousSettings;
};
