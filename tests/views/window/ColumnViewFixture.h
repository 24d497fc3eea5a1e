// What the Table and Chart tests stand on: a window over a real engine document with the
// real table part, in a main window, over the time channel and two typed-entry columns in
// volts; the program document double records the hints and makes the default printer's
// context as the program does.
#pragma once

#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"
#include "tests/views/common/ViewsTestSupport.h"
#include "tests/views/window/GraphViewFixture.h"

#include <gtest/gtest.h>

#include <memory>

inline CjeDocPartCreators TableViewCreators() {
    CjeDocPartCreators creators = AnalysisCreators();
    creators.table = [] { return std::make_unique<CjeTable>(); };
    return creators;
}

// A document of the analysis library's real parts and the real table part.
class TableTestDoc : public GraphTestDoc {
public:
    TableTestDoc() : GraphTestDoc(TableViewCreators()) { printerDefaults = true; }
};

template <class TView>
class ColumnViewFixture : public testing::Test {
protected:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    // The document with `items` items and the two columns; Open() shows the view.
    ColumnViewFixture(int items, const char16_t* appName) : app(appName) {
        // The channel kinds a new document makes (item, time), as the program registers them.
        RegisterEngineDocumentClasses();
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &m_previousVariable);
        doc = std::make_unique<TableTestDoc>();
        EXPECT_TRUE(engine().InitNewDocument());
        SetItems(items);
        a = AddColumn(u"A", u"V");
        b = AddColumn(u"B", u"V");
    }
    ~ColumnViewFixture() override {
        app.m_pMainWnd = nullptr;
        if (view && view->m_hWnd)
            view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
        CjeRegisterSOBKind(CjeSOBKind::Variable, m_previousVariable);
    }

    // The view in the main window after the document's first update, painted, with the
    // hints so far forgotten.
    void Open() {
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<TView>();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        doc->AddView(view.get());
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        Repaint();
        Forget();
    }

    CjeDoc& engine() { return doc->engine; }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(engine().GetCursor()); }
    CjeChannel* Time() { return engine().GetSys()->GetTimeChannel(); }

    void SetItems(int n) {
        auto* time = static_cast<CjeChannelTime*>(Time());
        ASSERT_TRUE(engine().SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        engine().GetSys()->GetItemChannel()->SetItemCount(n);
    }
    CjeChannelVariable* AddColumn(const char16_t* name, const char16_t* units) {
        auto* c = dynamic_cast<CjeChannelVariable*>(engine().AddColumn(CjeSOBKind::Variable));
        EXPECT_NE(c, nullptr);
        c->SetName(name);
        c->SetUnits(units);
        c->m_decimals = 2;
        return c;
    }
    void Forget() {
        doc->hints.clear();
        engine().m_modified = false;
    }

    // Paints whatever is invalid now.
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    // The client area as the screen shows it.
    std::unique_ptr<Surface> Screen() {
        auto s = std::make_unique<Surface>(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s->dc.GetSafeHdc(), PW_CLIENTONLY);
        return s;
    }
    void Press(POINT p, UINT keys = 0) {
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
    }
    void Drag(POINT p) { view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }

    CWinApp app;
    CFrameWnd main;
    std::unique_ptr<TableTestDoc> doc;
    std::unique_ptr<TView> view;
    CjeChannelVariable* a = nullptr;
    CjeChannelVariable* b = nullptr;

private:
    CjeSOBCreator m_previousVariable;
};
