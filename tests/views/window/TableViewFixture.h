// A Table window over a real engine document with the real table part: a program document
// double that records the hints, a main window, and the view in it over the time channel
// and two typed-entry columns in volts.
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
#include "platform/gdi/PrinterDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"
#include "tests/views/common/ViewsTestSupport.h"
#include "views/window/CtTable.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

inline CjeDocPartCreators TableViewCreators() {
    CjeDocPartCreators creators = AnalysisCreators();
    creators.table = [] { return std::make_unique<CjeTable>(); };
    return creators;
}

class TableTestDoc : public CDocument, public CjeDocOwner, public CvDocSite {
public:
    // A document of the analysis library's real parts and the real table part.
    TableTestDoc() : seams(TableViewCreators()) { engine.SetOwner(this); }
    ~TableTestDoc() override { engine.SetOwner(nullptr); }

    // --- CjeDocOwner ---
    void UpdateAllViews(const CjeHintNote& note) override {
        engine.DispatchHint(note);
        UpdateViews(note);
    }
    // No sender, as in the program: the view that caused a change shows it too.
    void UpdateViews(const CjeHintNote& note) override {
        hints.push_back(note.hint);
        CjeViewHint wrapped(note);
        CDocument::UpdateAllViews(nullptr, HintNumber(note.hint), &wrapped);
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    using CDocument::UpdateAllViews;
    using CjeDocOwner::UpdateAllViews;

    // --- CvDocSite ---
    CjeDoc& GetEngineDoc() override { return engine; }
    void OnWindowPosChange(CWnd*, const WINDOWPOS*) override {}
    bool AreWindowsTiled() const override { return false; }
    // As the program's document: without a context, the one the print dialog will start on.
    void BroadcastPrinterDC(CDC* dc, CPrintInfo* info) override {
        CDC layout;
        if (!dc) {
            if (!layout.Attach(CreatePrinterDC(GetPrintLayoutDefaults())))
                return;
            dc = &layout;
        }
        const CjePrinterDC printerDC{dc, info};
        UpdateAllViews(nullptr, CjeHint::PrinterDC, &printerDC);
    }
    void OnPopupMenuCommand(unsigned id) override { popupCommands.push_back(id); }
    // What the Table never asks of its site.
    void ShowScopeMenu(POINT) override {}
    void ShowCursorPaneText(const std::u16string&) override {}
    void UpdateScopeBars() override {}
    void OpenLink(const std::u16string&) override {}
    void RecalcMainLayout() override {}

    int Count(CjeHint hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }

    DocDouble seams;
    CjeDoc engine{seams.services, seams.dialogs};
    std::vector<CjeHint> hints;
    std::vector<unsigned> popupCommands;
};

class TableViewFixture : public testing::Test {
protected:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    explicit TableViewFixture(int items = 30) {
        // The channel kinds a new document makes (item, time), as the program registers them.
        RegisterEngineDocumentClasses();
        CjeRegisterSOBKind(
            10, [] { return new CjeChannelVariable; }, &m_previousVariable);
        doc = std::make_unique<TableTestDoc>();
        EXPECT_TRUE(engine().InitNewDocument());
        SetItems(items);
        a = AddColumn(u"A", u"V");
        b = AddColumn(u"B", u"V");
        for (int i = 0; i < items; ++i) {
            a->SetValue(i, 1.25 * i);
            b->SetValue(i, 100.0 - 0.5 * i);
        }
        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        view = std::make_unique<CvTable>();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        doc->AddView(view.get());
        view->OnUpdate(nullptr, HintNumber(CjeHint::None), nullptr);
        Repaint();
        Forget();
    }
    ~TableViewFixture() override {
        CtTable::SetPointerSource(nullptr);
        app.m_pMainWnd = nullptr;
        if (view->m_hWnd)
            view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
        CjeRegisterSOBKind(10, m_previousVariable);
    }

    CjeDoc& engine() { return doc->engine; }
    CjeTable& Table() { return static_cast<CjeTable&>(engine().GetTable()); }
    CjeCursor& Cursor() { return static_cast<CjeCursor&>(engine().GetCursor()); }
    CjeItemData& Rows() { return *Table().GetItemData(); }
    CjeChannel* Time() { return engine().GetSys()->GetTimeChannel(); }

    void SetItems(int n) {
        auto* time = static_cast<CjeChannelTime*>(Time());
        ASSERT_TRUE(engine().SetItemCount(n));
        time->RecomputeValues();
        time->SetItemCount(n);
        engine().GetSys()->GetItemChannel()->SetItemCount(n);
    }
    CjeChannelVariable* AddColumn(const char16_t* name, const char16_t* units) {
        auto* c = dynamic_cast<CjeChannelVariable*>(engine().AddColumn(10));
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
    bool IsSelected(int item) {
        return Rows().items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked);
    }
    std::vector<int> SelectedItems() {
        std::vector<int> selected;
        for (int i = 0; i < Rows().items.Count(); ++i)
            if (IsSelected(i))
                selected.push_back(i);
        return selected;
    }
    int ColumnOf(CjeChannel* channel) { return Table().GetColumns().IndexOfColumn(channel); }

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
    // The centre of a cell in client coordinates.
    POINT CellCentre(int column, int row) {
        view->EnsureMetrics();
        const RECT r = view->Drawing().CellRect(column, row);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Press(POINT p) { view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Drag(POINT p) { view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(POINT p) { view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Click(POINT p) {
        Press(p);
        Release(p);
    }

    CWinApp app{u"table view tests"};
    CFrameWnd main;
    std::unique_ptr<TableTestDoc> doc;
    std::unique_ptr<CvTable> view;
    CjeChannelVariable* a = nullptr;
    CjeChannelVariable* b = nullptr;

private:
    CjeSOBCreator m_previousVariable;
};
