// The Scope window's panel: starts, stops and stores fast sweeps, chooses the sensors on the
// two axes, the sweep duration, the trigger and its delay, and switches the wave generator
// and the spectrum. It keeps no settings of its own: every idle pass brings each control in
// line with the document's scope and the connected interface, touching only what differs.
#pragma once

#include "app/bars/CbarPanel.h"
#include "app/bars/CcmChannel.h"
#include "core/CxxTString.h"
#include "framework/CwacBitmapButton.h"
#include "framework/CwactButton.h"
#include "views/window/CcfScope.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CbarScope2;
class CjeDoc;
class CjeScope;
class CjeInput;
struct FaceInfoRecord;
struct ScopeSensorList;

// The document's way of changing an axis input, as the program gives it to the panel: it
// keeps the pair and applies it from a posted command, after the combo's own notification
// has ended (applying may show a dialog or close the scope screen under the combo).
class CbarScopeSite {
public:
    virtual ~CbarScopeSite() = default;
    virtual void PostScopeInput(CjeDoc* doc, int slot, int value) = 0;
};

class CbarScope : public CbarPanel, public CcfScopeBar {
public:
    static constexpr UINT kBarId = 21263;
    enum Lamp { kReadyLamp = 0, kLoggingLamp = 1 };
    // A blinking lamp turns over no faster than this.
    static constexpr DWORD kBlinkMs = 500;

    // The site outlives the panel.
    explicit CbarScope(CbarScopeSite& site);
    ~CbarScope() override;

    // The bar the Scope window's own frame carries.
    static std::unique_ptr<CcfScopeBar> Make(CbarScopeSite& site);

    BOOL Create(CWnd* pParentWnd) override;
    void SetDocument(CjeDoc* doc) override { m_doc = doc; }
    CjeDoc* GetDocument() const override { return m_doc; }
    CControlBar& GetControlBar() override { return *this; }
    // Empties the sensor and trigger-source combos, which fill again at the next idle pass.
    void ClearSensorCombos();
    // The wave panel the check boxes show and hide; null until the scope frame pairs them.
    void SetWavePanel(CbarScope2* panel) { m_wavePanel = panel; }

    // One idle pass: every control from the scope part and the interface.
    void UpdateControls();
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Request 2 turns the lamp over at most once per blink period; 0 and 1 set it.
    void SetLampState(int lamp, int request);
    int GetLampState(int lamp) const { return m_lampState[lamp & 1]; }

    // "1.5 s", "20 ms", "500 µs": seconds from a second up, microseconds below a millisecond.
    static CxxTString DurationText(std::int32_t microseconds);
    // The delay after one spin step up or down within what the interface's delay flags allow.
    static std::int32_t StepDelay(std::int32_t delay, std::int32_t scopeOptions, bool up);

    // The duration as the panel last read it from the scope part.
    std::int32_t GetDuration() const { return m_duration; }
    const std::array<CxxTString, 7>& TriggerNames() const { return m_triggerNames; }

    CwactButtonPopup m_durationButton;
    CwacBitmapStatic m_readyLamp;
    CwacBitmapStatic m_loggingLamp;
    CwacBitmapButton m_start;
    CwacBitmapButton m_stop;
    CwacBitmapButton m_store;
    CwacBitmapButton m_close;
    CwacBitmapButton m_analyse;
    CcmScopeDuration m_durationMenu;

private:
    CbarScopeSite& m_site;
    CjeScope* Scope() const;
    void BindControls();
    void FitWindow();

    void UpdateLamps(const CjeScope* scope, bool merged);
    void UpdateButtons(const CjeScope* scope, bool support);
    void UpdateDuration();
    void UpdateTriggerMode(const CjeScope* scope, bool enable, bool midpoint);
    void UpdateSensorCombo(UINT id, bool enable, int inputNumber, bool withNone, const ScopeSensorList& list);
    void UpdateTriggerLevel(const CjeScope* scope, bool enable, bool midpoint);
    void UpdateDelay(const CjeScope* scope, bool enable);

    void OnCommandFrom(UINT id, UINT code);
    void OnTriggerModeChanged();
    void OnSensorChanged(UINT id);
    void OnTriggerLevelTyped();
    void OnIdentify();
    void OnWaveGenerator();
    void OnSpectrum();
    void OnDurationMenu();
    bool OnSpin(UINT id, int delta);
    // The changed setting goes to the interface: prepared while idle, restarted while capturing.
    void ApplyChangedSetting(CjeScope& scope);
    // Hands the panel's duration to the scope part when they differ.
    void HandOverDuration();
    void SetItemTextGuarded(UINT id, const CxxTString& text);
    void ShowWavePanelIfNeeded();

    CxxTString m_readyText;
    CxxTString m_loggingText;
    CxxTString m_storedText;
    std::array<int, 2> m_lampState{2, 2};
    std::array<DWORD, 2> m_lampTime{0, 0};
    std::array<CxxTString, 7> m_triggerNames;
    CjeDoc* m_doc = nullptr;
    CbarScope2* m_wavePanel = nullptr;
    std::int32_t m_duration = 20000;
    std::int32_t m_delay = 0;
    // The item the panel is writing itself: its change notification is not the user's.
    UINT m_guardedId = 0;
};

// The inputs of the connected interface that carry a sensor, in input order, and the combo
// entries that name them: by the sensor's short name, or "n: name" for every entry once two
// short names collide.
struct ScopeSensorList {
    std::vector<std::int32_t> numbers;
    std::vector<CxxTString> names;
    // The selected inputs of the link the document reaches.
    void Fill(const CjeDoc* doc);
    // The entry of an input number (-1 when not listed).
    int IndexOf(std::int32_t number) const;
};
