// The two Scope panels on a small frame, fed by an engine document's real scope part and a
// fake interface whose capabilities and inputs each test sets; the scope screen and the
// document's input command are recorded.
#pragma once

#include "app/bars/CbarScope.h"
#include "app/bars/CbarScope2.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "tests/app/bars/PanelDocFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Lets tests work the panels by window messages and read the outcome from controls, scope fields
// and recorded calls, with no device or scope view. The link double accepts the scope requests and
// logs a code for each. The fixture puts its doubles into the services before a panel window
// exists, and takes them out only after the windows are destroyed. A test sets the link's record
// and the scope's fields, makes one or both panels, acts, and updates the controls whenever a
// changed state should show.
class ScopeLinkDouble : public CjeScopeLink {
public:
    ScopeLinkDouble() {
        // Clearing by memset is only allowed while the record stays a plain struct. The fields
        // below are set after InitFaceInfoRecord so that its defaults can't replace them.
        std::memset(&info, 0, sizeof info);
        InitFaceInfoRecord(&info);
        info.capabilities = CjeScope::kScopeCapability;
        info.scopeOptions = CjeScope::kSecondInputOption;
        info.scopeMinDuration = 100;
        info.scopeMaxDuration = 10000000;
        info.scopeDurationStep = 0;
        // Every test starts with inputs 0 and 1, so the first one a test adds itself gets number
        // 2.
        AddInput(u"Voltage", -10, 10);
        AddInput(u"Current", -1, 1);
    }
    // An input in use with a sensor of that name and range, numbered in order.
    void AddInput(const char16_t* name, double low, double high, bool selected = true) {
        CjeInput input;
        input.SetNumber(static_cast<std::int32_t>(inputs.size()));
        input.SetSelected(selected);
        input.m_sensor.SetName(name);
        input.m_sensor.SetOption2(1);
        SensorBlock block{};
        // The block is read first and written back whole, so that only the range changes and the
        // other values aren't replaced by zeros.
        input.GetSensorBlock(block);
        block.rangeMin = low;
        block.rangeMax = high;
        input.SetSensorBlock(block);
        inputs.push_back(input);
    }

    const FaceInfoRecord* GetFaceInfo() override { return connected ? &info : nullptr; }
    CjeInputs* GetInputs() override { return connected ? &inputs : nullptr; }
    bool IsBusy() override { return false; }
    // The number is just the key under which Count finds this call later; 144 is the one the tests
    // count to see that a setting reached the link.
    bool ScopePrepare(ScopeSetupRecord&) override { return Call(144); }
    bool ScopeSetReady(ScopeSetupRecord&, std::int32_t) override { return Call(145); }
    bool ExchangeRecord(ScopeSetupRecord&, ScopeFrameSink*) override { return Call(141); }
    bool ScopeRestart(ScopeSetupRecord&) override { return Call(142); }
    bool ScopeStop() override { return Call(143); }
    bool ScopeApply(ScopeSetupRecord&) override { return Call(146); }
    bool PollLink() override { return true; }
    bool ConfirmDataLossInAllDocs() override { return true; }
    bool MarkScopeInputs(int, int) override { return true; }
    bool SetScopeInputSensors(const CjeInputs&, int, int) override { return true; }
    bool RunInputsDialog(InputSensorsRequest&) override {
        calls.push_back(-2);
        return false;
    }
    int Count(int code) const { return static_cast<int>(std::count(calls.begin(), calls.end(), code)); }

    FaceInfoRecord info;
    CjeInputs inputs;
    bool connected = true;
    std::vector<int> calls;

private:
    bool Call(int code) {
        calls.push_back(code);
        return true;
    }
};

// Counts redraws and otherwise does nothing: creating a view reports success without making one,
// and there is no main frame to be had.
class ScopeScreenDouble : public CjeScopeScreen {
public:
    bool CreateScopeView(CjeDoc*) override { return true; }
    void CloseScopeView(CjeDoc*) override {}
    void RecalcLayout() override {}
    void RedrawScopeView(CjeDoc*, bool) override { ++redraws; }
    void ClearSensorCombos() override {}
    CWnd* GetMainFrame() override { return nullptr; }
    int redraws = 0;
};

class ScopePanelFixture : public PanelDocFixture {
protected:
    // Slot 0 is the left axis and 1 the right; the value is an input index, or -1 for None.
    struct Posted {
        CjeDoc* doc;
        int slot;
        int value;
    };
    // The input choices the panel posts to its document.
    class PostingSite : public CbarScopeSite {
    public:
        void PostScopeInput(CjeDoc* doc, int slot, int value) override {
            PostedInputs().push_back(Posted{doc, slot, value});
        }
    };

    ScopePanelFixture() {
        seams.services.scopeLink = &link;
        seams.services.scopeScreen = &screen;
        PostedInputs().clear();
        // A child window counts as visible only while its parents are shown, so tests of a panel's
        // visibility need the frame on screen.
        frame.ShowWindow(SW_SHOW);
    }
    ~ScopePanelFixture() override {
        // A test may have made one panel, both or none, so each handle is checked first.
        if (bar.m_hWnd)
            bar.DestroyWindow();
        if (wave.m_hWnd)
            wave.DestroyWindow();
        seams.services.scopeScreen = nullptr;
        seams.services.scopeLink = nullptr;
    }

    static std::vector<Posted>& PostedInputs() {
        // Static because PostingSite has no pointer to the fixture. It outlives a test, which is
        // why the constructor empties it.
        static std::vector<Posted> posted;
        return posted;
    }
    CjeScope& Scope() { return static_cast<CjeScope&>(doc->GetScope()); }

    // The Scope panel, or both panels paired as the scope frame pairs them.
    void MakeScopePanel() {
        ASSERT_TRUE(bar.Create(&frame));
        bar.SetDocument(doc.get());
        bar.UpdateControls();
    }
    void MakeBothPanels() {
        ASSERT_TRUE(bar.Create(&frame));
        ASSERT_TRUE(wave.Create(&frame));
        bar.SetDocument(doc.get());
        wave.SetDocument(doc.get());
        bar.SetWavePanel(&wave);
        Update();
    }
    void Update() {
        if (bar.m_hWnd)
            bar.UpdateControls();
        if (wave.m_hWnd)
            wave.UpdateControls();
    }

    static CWnd* Item(CWnd& panel, UINT id) { return panel.GetDlgItem(static_cast<int>(id)); }
    static bool Shown(CWnd& panel, UINT id) {
        CWnd* item = Item(panel, id);
        // Looks at the control's own style bit, so the answer doesn't depend on whether the panel
        // around it is shown. A control that doesn't exist counts as not shown.
        return item && (item->GetStyle() & WS_VISIBLE);
    }
    static bool Enabled(CWnd& panel, UINT id) {
        CWnd* item = Item(panel, id);
        return item && item->IsWindowEnabled();
    }
    static std::u16string Text(CWnd& panel, UINT id) {
        std::u16string text;
        panel.GetDlgItemText(static_cast<int>(id), text);
        return text;
    }
    // What the user does: a click, a choice from a list, typing, a spin step (negative up).
    static void Click(CWnd& panel, UINT id) {
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(Item(panel, id)->m_hWnd));
    }
    static void Choose(CWnd& panel, UINT id, int index) {
        CWnd* combo = Item(panel, id);
        // CB_SETCURSEL sends no notification to the parent, so the CBN_SELCHANGE of a real choice
        // has to be sent by hand.
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    // Setting an edit control's text makes it send EN_CHANGE by itself, as typing does.
    static void Type(CWnd& panel, UINT id, const char16_t* text) { Item(panel, id)->SetWindowText(text); }
    static LRESULT Spin(CWnd& panel, UINT id, int delta) {
        NMUPDOWN step;
        step.hdr.hwndFrom = Item(panel, id)->m_hWnd;
        step.hdr.idFrom = id;
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        return panel.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&step));
    }
    static std::vector<std::u16string> Entries(CWnd& panel, UINT id) {
        CWnd* combo = Item(panel, id);
        std::vector<std::u16string> entries;
        const int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            // The length leaves out the terminating null, hence the extra place. It may also be
            // larger than the real text, so the string is cut at the null afterwards.
            std::u16string text(static_cast<std::size_t>(combo->SendMessage(CB_GETLBTEXTLEN, i)) + 1, u'\0');
            combo->SendMessage(CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            entries.push_back(text);
        }
        return entries;
    }
    static int Selection(CWnd& panel, UINT id) {
        return static_cast<int>(Item(panel, id)->SendMessage(CB_GETCURSEL));
    }

    ScopeLinkDouble link;
    ScopeScreenDouble screen;
    PostingSite site;
    // Declared after the site it refers to, so the site is built first and destroyed last.
    CbarScope bar{site};
    CbarScope2 wave;
};
