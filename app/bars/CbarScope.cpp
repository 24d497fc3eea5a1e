/*
 * Keeps the scope panel in step with the document's scope and the interface, and turns the user's
 * input into scope settings. UpdateControls, run on the command-update pass, reads the scope and
 * the interface's face record afresh and hands the derived state to the Update methods, which for
 * the most part touch a control only when it differs. In the other direction WindowProc sorts menu
 * choices, control commands and spin steps and passes them to handlers that change the scope.
 * Changed trigger settings go through ApplyChangedSetting, while a new axis input is posted to the
 * site. The scope or the face record can be absent, so handlers test for null before using them.
 */
#include "app/bars/CbarScope.h"

#include "app/bars/CbarScope2.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaDialog.h"
#include "platform/base/WinCtrls.h"
#include "platform/system/Clock.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// Interface scope flags the panel reads.
constexpr std::int32_t kRightAxisInput = 0x1;
constexpr std::int32_t kMidpointTrigger = 0x2;
constexpr std::int32_t kSourceSelectable = 0x10;
constexpr std::int32_t kLevelSettable = 0x20;
constexpr std::int32_t kDelayNegativeOnly = 0x80;
constexpr std::int32_t kDelayBothWays = 0x100;
// The two delay flags above plus 0x40. That extra bit alone enables the delay controls, but
// StepDelay then moves by single percents instead of steps of 25.
constexpr std::int32_t kAnyDelay = 0x1C0;
// Any one of these bits is enough to enable the trigger mode list. kRightAxisInput is not among
// them, so an interface with that flag alone offers no trigger.
constexpr std::int32_t kAnyTrigger = 0x1FA;

// Command ids of the duration menu. The distance from the first id is the entry's index, so 57003
// stands for entry 3.
constexpr UINT kFirstListedCommand = 57000;
constexpr UINT kLastListedCommand = 57499;

// --- controls through their messages, so that any control class of the template will do ---

int ComboCount(CWnd* combo) {
    return combo ? static_cast<int>(combo->SendMessage(CB_GETCOUNT)) : 0;
}

bool ComboDropped(CWnd* combo) {
    return combo && combo->SendMessage(CB_GETDROPPEDSTATE) != 0;
}

int ComboSelection(CWnd* combo) {
    return combo ? static_cast<int>(combo->SendMessage(CB_GETCURSEL)) : -1;
}

// The selection changes only while the list is closed and when it differs: the user may be
// looking through the open list, and an unchanged selection is no reason to repaint.
void SyncComboSelection(CWnd* combo, int index) {
    if (combo && !ComboDropped(combo) && ComboSelection(combo) != index)
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

CxxTString ComboText(CWnd* combo, int index) {
    if (!combo || index < 0)
        return {};
    // The list box answers a bad index with a negative length, so this one test covers both an
    // error and an empty entry.
    const LRESULT length = combo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length <= 0)
        return {};
    // The extra character is for the terminator that the control writes. The reported length may
    // be larger than the real text, so the string is cut at the terminator afterwards.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return CxxTString(text);
}

void SyncCheck(CWnd* button, bool checked) {
    if (!button)
        return;
    const WPARAM wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(button->SendMessage(BM_GETCHECK)) != wanted)
        button->SendMessage(BM_SETCHECK, wanted);
}

CxxTString ItemText(const CWnd& bar, UINT id) {
    std::u16string text;
    bar.GetDlgItemText(static_cast<int>(id), text);
    return CxxTString(text);
}

// The text is as the user sees it, with the locale's decimal sign. Under a comma locale "1,5"
// becomes "1.5" before it is converted.
double ParseNumber(const CxxTString& text) {
    CxxTString plain = text;
    LocaleDecimalToPoint(plain);
    return TextToDouble(plain);
}

// Searches by the input's own number, not by its place in the list. A negative number means no
// input is chosen. The result points into the document's inputs, so it is for immediate use and
// not for keeping.
const CjeInput* FindInput(const CjeDoc* doc, std::int32_t number) {
    const CjeInputs* inputs = CjeScopeLinkOf(doc).GetInputs();
    if (!inputs || number < 0)
        return nullptr;
    for (const CjeInput& input : *inputs)
        if (input.GetNumber() == number)
            return &input;
    return nullptr;
}

// Two decimals are used when the trigger input is not found, for instance when its number is -1.
int LevelDecimals(const CjeDoc* doc, std::int32_t triggerInput) {
    const CjeInput* input = FindInput(doc, triggerInput);
    return input ? input->m_sensor.GetDecimals() : 2;
}

} // namespace

// --- the sensor list ------------------------------------------------------------------------------

void ScopeSensorList::Fill(const CjeDoc* doc) {
    // The two vectors run in parallel: names[i] belongs to numbers[i]. Only selected inputs are
    // taken, so a place in the list generally differs from the input's number.
    numbers.clear();
    names.clear();
    const CjeInputs* inputs = CjeScopeLinkOf(doc).GetInputs();
    if (!inputs)
        return;
    for (const CjeInput& input : *inputs) {
        if (!input.IsSelected())
            continue;
        CxxTString name;
        input.m_sensor.Describe(name, false);
        numbers.push_back(input.GetNumber());
        names.push_back(name);
    }
    // One pair of equal names is enough to number every entry, which keeps the list uniform. If
    // inputs 0 and 2 both describe themselves as "Voltage", they become "1: Voltage" and "3:
    // Voltage", and the other names get their numbers as well.
    bool clash = false;
    for (std::size_t i = 0; i < names.size() && !clash; ++i)
        for (std::size_t j = i + 1; j < names.size() && !clash; ++j)
            clash = names[i] == names[j];
    if (clash)
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = CxxFormat(u"%d: %s", numbers[i] + 1, names[i]);
}

// Gives the place in the list, or -1 when the number is negative or its input is not selected.
// UpdateSensorCombo relies on that -1 to land on the "none" entry.
int ScopeSensorList::IndexOf(std::int32_t number) const {
    if (number < 0)
        return -1;
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    return it == numbers.end() ? -1 : static_cast<int>(it - numbers.begin());
}

// --- the panel ------------------------------------------------------------------------------------

CbarScope::CbarScope(CbarScopeSite& site) : m_site(site) {}
CbarScope::~CbarScope() = default;

// Null without a document, and also when the document's scope is of another class, because the
// cast is checked at run time.
CjeScope* CbarScope::Scope() const {
    return m_doc ? dynamic_cast<CjeScope*>(&m_doc->GetScope()) : nullptr;
}

BOOL CbarScope::Create(CWnd* pParentWnd) {
    const UINT style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!CbarPanel::Create(pParentWnd, IDD_SCOPE_PANEL, style, kBarId))
        return FALSE;
    m_readyText.clear();
    m_loggingText.clear();
    m_storedText.clear();
    // State 2 matches neither the dark 0 nor the lit 1, so the first steady request after creation
    // always differs and draws the lamp. The cleared texts above do the same for the labels.
    m_lampState = {2, 2};
    m_lampTime = {0, 0};
    BindControls();
    CaaDialog::FillComboFromText(this, IDC_SCOPE_TRIGGER_MODE, IDC_SCOPE_TRIGGER_NAMES);
    CWnd* trigger = GetDlgItem(IDC_SCOPE_TRIGGER_MODE);
    // The names are saved now because UpdateTriggerMode later empties this list and fills it
    // again, in full or with two entries, from the saved copies.
    for (int i = 0; i < static_cast<int>(m_triggerNames.size()); ++i)
        m_triggerNames[static_cast<std::size_t>(i)] = ComboText(trigger, i);
    ShowEnableItem(IDC_SCOPE_XY, false, false);
    FitWindow();
    StoreDefaultSize();
    ShowBar();
    return TRUE;
}

void CbarScope::BindControls() {
    m_readyLamp.SubclassWithBitmaps(this, IDC_SCOPE_READY_LAMP, IDB_PANEL_LAMP_OFF, IDB_PANEL_LAMP_ON);
    m_loggingLamp.SubclassWithBitmaps(this, IDC_SCOPE_LOGGING_LAMP, IDB_PANEL_LAMP_OFF, IDB_PANEL_LAMP_ON);
    m_start.SubclassAndBuild(this, IDC_SCOPE_START, IDB_PANEL_START);
    m_stop.SubclassAndBuild(this, IDC_SCOPE_STOP, IDB_PANEL_STOP);
    m_store.SubclassAndBuild(this, IDC_SCOPE_STORE, IDB_PANEL_STORE);
    m_close.SubclassAndBuild(this, IDC_SCOPE_CLOSE, IDB_SCOPE_CLOSE);
    m_analyse.SubclassAndBuild(this, IDC_SCOPE_ANALYSE, IDB_SCOPE_ANALYSE);
    // Each picture button keeps its picture's size, centred on its spot in the template.
    for (CwacBitmapButton* button : {&m_start, &m_stop, &m_store, &m_close, &m_analyse}) {
        if (!button->m_hWnd || !button->HasPicture())
            continue;
        // The template's spot must be read before SizeToContent changes the button's size. With a
        // spot 40 wide at 10 and a picture 30 wide, the button ends up at 15.
        const CRect spot = GetItemRect(static_cast<UINT>(button->GetDlgCtrlID()));
        button->SizeToContent();
        CRect sized;
        button->GetWindowRect(&sized);
        const int left = spot.left + (spot.Width() - sized.Width()) / 2;
        const int top = spot.top + (spot.Height() - sized.Height()) / 2;
        button->MoveWindow(CRect(left, top, left + sized.Width(), top + sized.Height()), TRUE);
    }
    // A window object that is already attached cannot be subclassed again, so a repeated call
    // leaves it alone.
    if (!m_durationButton.m_hWnd)
        m_durationButton.SubclassDlgItem(IDC_SCOPE_DURATION_MENU, this);
}

// The left margin of the left sensor combo is repeated at the right and at the bottom. A combo
// from 6 to 120 gives a width of 126. Nothing is resized if the controls yield no usable
// rectangle.
void CbarScope::FitWindow() {
    const CRect combo = GetItemRect(IDC_SCOPE_LEFT_SENSOR);
    const CRect spin = GetItemRect(IDC_SCOPE_DELAY_SPIN);
    const int width = combo.right + combo.left;
    // The delay row ends the bar; a control the template places lower still is not cut off.
    const int height = std::max(spin.bottom, ShownControlsBottom()) + combo.left;
    if (width <= 0 || height <= 0)
        return;
    // The template's size is the bar's least size until it is told its own.
    SetDefaultSize(CSize(width, height));
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CbarScope::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    // The panel answers for its own controls, so nothing is disabled for want of a handler
    // on the frame's route.
    CbarPanel::OnUpdateCmdUI(pTarget, FALSE);
    UpdateControls();
}

// Without a face record the options are 0 and support is false, which disables everything that
// depends on an interface flag. Without a scope the inputs count as -1, so the lists show no
// sensor.
void CbarScope::UpdateControls() {
    if (!m_hWnd)
        return;
    CjeScope* scope = Scope();
    const FaceInfoRecord* face = CjeScopeLinkOf(m_doc).GetFaceInfo();
    const std::int32_t options = face ? face->scopeOptions : 0;
    const bool support = face && (face->capabilities & CjeScope::kScopeCapability) != 0;
    const bool midpoint = (options & kMidpointTrigger) != 0;
    // With no scope to ask, the kind of interface decides: merged frames are assumed unless it
    // triggers at the midpoint. This choice affects the lamp captions even when no document is
    // open.
    const bool merged = scope ? scope->TakesMergedFrames() : !midpoint;

    UpdateLamps(scope, merged);
    UpdateButtons(scope, support);
    UpdateDuration();
    UpdateTriggerMode(scope, support && (options & kAnyTrigger) != 0, midpoint);

    const std::int32_t left = scope ? scope->m_inputIndex[0] : -1;
    const std::int32_t right = scope ? scope->m_inputIndex[1] : -1;
    ScopeSensorList sensors;
    sensors.Fill(m_doc);
    UpdateSensorCombo(IDC_SCOPE_LEFT_SENSOR, support, left, true, sensors);
    UpdateSensorCombo(IDC_SCOPE_RIGHT_SENSOR, support && (options & kRightAxisInput) != 0, right, true,
                      sensors);
    // The source can be chosen only when the interface allows it, does not trigger at the midpoint
    // and the frames are not merged. For a midpoint trigger the disabled list shows the left input
    // instead of the stored trigger input.
    const bool sourceEnabled = !midpoint && (options & kSourceSelectable) != 0 && !merged;
    UpdateSensorCombo(IDC_SCOPE_TRIGGER_SOURCE, sourceEnabled,
                      midpoint ? left : (scope ? scope->m_triggerInput : -1), false, sensors);

    UpdateTriggerLevel(
        scope, !midpoint && (options & kLevelSettable) != 0 && scope && scope->m_triggerMode != kTriggerNone,
        midpoint);
    UpdateDelay(scope, (options & kAnyDelay) != 0 && !merged);

    SyncCheck(GetDlgItem(IDC_SCOPE_WAVE_GENERATOR), scope && scope->IsGeneratorOn());
    ShowEnableItem(IDC_SCOPE_WAVE_GENERATOR, true, scope != nullptr);
    SyncCheck(GetDlgItem(IDC_SCOPE_SPECTRUM), scope && scope->m_spectrum.enabled);
    ShowEnableItem(IDC_SCOPE_SPECTRUM, true, scope != nullptr);
}

// Requests 0 and 1 set a steady lamp and redraw only on a change; 2 blinks. Blinking has no timer
// of its own: each call may flip the lamp once kBlinkMs has passed since the last flip, so it
// depends on UpdateLamps being called regularly. The stored state stays 0 or 1 while blinking,
// which lets a later steady request compare against what is really shown. Masking the lamp number
// keeps the index within the two entries.
void CbarScope::SetLampState(int lamp, int request) {
    const std::size_t i = static_cast<std::size_t>(lamp & 1);
    CwacBitmapStatic& control = i == kReadyLamp ? m_readyLamp : m_loggingLamp;
    int& state = m_lampState[i];
    if (request == 2) {
        const DWORD now = timeGetTime();
        // Unsigned subtraction: right across the clock's wrap.
        if (static_cast<DWORD>(now - m_lampTime[i]) < kBlinkMs)
            return;
        m_lampTime[i] = now;
        state = state == 1 ? 0 : 1;
        control.ShowBitmap(state);
        return;
    }
    if (request == state)
        return;
    state = request;
    control.ShowBitmap(request == 1 ? 1 : 0);
}

// Idle or without a scope, the ready lamp is lit and the logging lamp dark. While capturing, the
// logging lamp blinks; the ready lamp goes dark for merged frames but otherwise stays lit under
// the trigger caption. The last texts are remembered so that a label is rewritten only when its
// wording changes.
void CbarScope::UpdateLamps(const CjeScope* scope, bool merged) {
    const int state = scope ? scope->GetState() : kScopeIdle;
    const bool capturing = state > kScopeReady;
    CxxMsg& texts = CxxMessages();
    const CxxTString ready = texts.GetText(capturing && !merged ? IDS_LOGGER_TRIGGER : IDS_LOGGER_READY);
    const CxxTString logging = texts.GetText(merged ? IDS_LOGGER_LOGGING : IDS_LOGGER_TESTING);
    if (ready != m_readyText) {
        m_readyText = ready;
        SetDlgItemText(IDC_SCOPE_READY_LABEL, ready.c_str());
    }
    if (logging != m_loggingText) {
        m_loggingText = logging;
        SetDlgItemText(IDC_SCOPE_LOGGING_LABEL, logging.c_str());
    }
    SetLampState(kReadyLamp, capturing && merged ? 0 : 1);
    SetLampState(kLoggingLamp, capturing ? 2 : 0);
}

void CbarScope::UpdateButtons(const CjeScope* scope, bool support) {
    const int state = scope ? scope->GetState() : kScopeIdle;
    const bool doc = scope != nullptr;
    // Start is shown below kScopeCapturing and Stop exactly at it, so the two are never visible
    // together. Start also needs an interface that supports the scope; Stop does not, so a running
    // capture can still be ended.
    ShowEnable(&m_start, state < kScopeCapturing, doc && state < kScopeCapturing && support);
    ShowEnable(&m_stop, state == kScopeCapturing, doc && state == kScopeCapturing);
    bool storeReady = false;
    if (scope) {
        // The working sweep is looked at only once the ring is taken, which the order of the tests
        // ensures. A pending generator wave also makes Store available, but only while the
        // generator is on.
        const bool sweep = scope->m_ring.IsTaken() && scope->m_ring.GetWorking().count > 0 &&
                           scope->m_ring.GetWorking().sweepLength > 0;
        storeReady = sweep || (scope->m_generator.wavePending && scope->IsGeneratorOn());
    }
    ShowEnable(&m_store, true, storeReady);
    const std::int32_t stored = scope ? scope->m_storedCount : 0;
    ShowEnable(&m_close, stored == 0, doc && stored == 0);
    ShowEnable(&m_analyse, stored > 0, doc && stored > 0);
    ShowEnableItem(IDC_SCOPE_IDENTIFY, true, doc && support);
    const CxxTString count = CxxFormat(u"%d", stored);
    if (count != m_storedText) {
        m_storedText = count;
        SetDlgItemText(IDC_SCOPE_STORED_COUNT, count.c_str());
    }
}

// Takes microseconds and picks the unit: 999 stays in microseconds, 20000 becomes 20 milliseconds
// and 2500000 becomes 2.5 seconds. The %g format keeps six significant digits, so 1234567 reads
// 1.23457 seconds.
CxxTString CbarScope::DurationText(std::int32_t us) {
    CxxMsg& texts = CxxMessages();
    if (us >= 1000000)
        return CxxFormat(u"%g %s", us / 1e6, texts.GetText(IDS_DRV_SECOND_ABBR));
    if (us < 1000)
        return CxxFormat(u"%ld %s", static_cast<long>(us), texts.GetText(IDS_DRV_MICROSECOND_ABBR));
    return CxxFormat(u"%g %s", us / 1e3, texts.GetText(IDS_DRV_MILLISECOND_ABBR));
}

void CbarScope::UpdateDuration() {
    const CjeScope* scope = Scope();
    // Without a scope the field shows 20 milliseconds. The controls beside it also need the face
    // record, since both the spin steps and the menu's entries are worked out from it.
    m_duration = scope ? scope->m_duration : 20000;
    SyncItemText(IDC_SCOPE_DURATION, DurationText(m_duration).c_str());
    const bool enable = scope != nullptr && CjeScopeLinkOf(m_doc).GetFaceInfo() != nullptr;
    ShowEnableItem(IDC_SCOPE_DURATION_SPIN, true, enable);
    ShowEnable(&m_durationButton, true, enable);
}

// Passes m_duration, set beforehand by the spin or the menu, to the scope and shows it at once.
// The next UpdateDuration reads the scope again, so the field then follows whatever value the
// scope holds.
void CbarScope::HandOverDuration() {
    CjeScope* scope = Scope();
    if (scope && scope->m_duration != m_duration)
        scope->SetDuration(m_duration);
    SyncItemText(IDC_SCOPE_DURATION, DurationText(m_duration).c_str());
}

void CbarScope::UpdateTriggerMode(const CjeScope* scope, bool enable, bool midpoint) {
    CWnd* combo = GetDlgItem(IDC_SCOPE_TRIGGER_MODE);
    if (!combo)
        return;
    ShowEnable(combo, true, enable && scope);
    // The number of entries tells which list is loaded: two for a midpoint trigger, seven
    // otherwise. An open list is not refilled, so the old entries can remain for a while after the
    // interface changes; OnTriggerModeChanged allows for that.
    const int wanted = midpoint ? 2 : 7;
    if (ComboCount(combo) != wanted && !ComboDropped(combo)) {
        combo->SendMessage(CB_RESETCONTENT);
        if (midpoint) {
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_triggerNames[3].c_str()));
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_triggerNames[5].c_str()));
        } else {
            for (const CxxTString& name : m_triggerNames)
                combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    const std::int32_t mode = scope ? scope->m_triggerMode : kTriggerNone;
    // The short list knows only repeat and single, so both single modes select entry 1 and all
    // others entry 0. In the full list the entry's index is the mode itself.
    if (midpoint)
        SyncComboSelection(combo, mode == kTriggerSingleRising || mode == kTriggerSingleFalling ? 1 : 0);
    else
        SyncComboSelection(combo, mode);
}

void CbarScope::OnTriggerModeChanged() {
    CjeScope* scope = Scope();
    CWnd* combo = GetDlgItem(IDC_SCOPE_TRIGGER_MODE);
    const int index = ComboSelection(combo);
    if (!scope || index < 0)
        return;
    std::int32_t mode =
        ComboCount(combo) == 2 ? (index == 0 ? kTriggerRepeatRising : kTriggerSingleRising) : index;
    // The full list may still have been open when a midpoint interface arrived, so the mode is
    // folded again by the interface's own flag. Single falling becomes single rising, and anything
    // that is not single becomes repeat rising.
    const FaceInfoRecord* face = CjeScopeLinkOf(m_doc).GetFaceInfo();
    if (face && (face->scopeOptions & kMidpointTrigger))
        mode = mode == kTriggerSingleRising || mode == kTriggerSingleFalling ? kTriggerSingleRising
                                                                             : kTriggerRepeatRising;
    if (mode == scope->m_triggerMode)
        return;
    scope->m_triggerMode = mode;
    ApplyChangedSetting(*scope);
}

// Call this after the new value is stored in the scope. A capture under way is begun again through
// StartCapture so that the change takes effect; before that stage preparing is enough. Callers
// first check that the value really changed, because otherwise a running capture would be
// restarted for nothing.
void CbarScope::ApplyChangedSetting(CjeScope& scope) {
    if (scope.GetState() < kScopeCapturing)
        scope.PrepareCapture();
    else
        scope.StartCapture();
}

void CbarScope::UpdateSensorCombo(UINT id, bool enable, int inputNumber, bool withNone,
                                  const ScopeSensorList& list) {
    CWnd* combo = GetDlgItem(static_cast<int>(id));
    if (!combo)
        return;
    ShowEnable(combo, true, enable && m_doc);
    // Entries are added only to an empty list, so ordinary passes leave it alone. New sensor names
    // appear after ClearSensorCombos has emptied it.
    if (ComboCount(combo) == 0) {
        if (withNone) {
            const CxxTString none = ItemText(*this, IDC_SCOPE_NONE_TEXT);
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
        }
        for (const CxxTString& name : list.names)
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // The "none" entry shifts the sensors by one: list place 1 is entry 2, and an input that is
    // not found, -1, falls on entry 0. Without that entry -1 clears the selection.
    const int index = list.IndexOf(inputNumber);
    SyncComboSelection(combo, withNone ? index + 1 : index);
}

void CbarScope::OnSensorChanged(UINT id) {
    CjeScope* scope = Scope();
    const int index = ComboSelection(GetDlgItem(static_cast<int>(id)));
    if (!scope || index < 0)
        return;
    ScopeSensorList list;
    list.Fill(m_doc);
    // The trigger source has no "none" entry, so the selected index is used directly as a place in
    // the list.
    if (id == IDC_SCOPE_TRIGGER_SOURCE) {
        if (index >= static_cast<int>(list.numbers.size()))
            return;
        const std::int32_t number = list.numbers[static_cast<std::size_t>(index)];
        if (number != scope->m_triggerInput) {
            scope->m_triggerInput = number;
            ApplyChangedSetting(*scope);
        }
        return;
    }
    const int slot = id == IDC_SCOPE_LEFT_SENSOR ? 0 : 1;
    // Undoes the shift made for the axis lists: entry 2 is numbers[1]. Entry 0 and an index beyond
    // the list both mean no input.
    const std::int32_t number = index == 0 || index > static_cast<int>(list.numbers.size())
                                    ? -1
                                    : list.numbers[static_cast<std::size_t>(index - 1)];
    if (number == scope->m_inputIndex[slot])
        return;
    // The scope's input is not changed here; the site receives the document, the axis slot (0
    // left, 1 right) and the input number.
    m_site.PostScopeInput(m_doc, slot, number);
}

// Setting an edit's text sends EN_CHANGE before the call returns, and OnCommandFrom ignores that
// message for the guarded id. Without the guard a level of 1.234 shown as "1.23" would be read
// back and stored as 1.23. The previous id is restored rather than cleared, so nested calls keep
// their guard.
void CbarScope::SetItemTextGuarded(UINT id, const CxxTString& text) {
    const UINT previous = m_guardedId;
    m_guardedId = id;
    SyncItemText(id, text.c_str());
    m_guardedId = previous;
}

void CbarScope::UpdateTriggerLevel(const CjeScope* scope, bool enable, bool midpoint) {
    ShowEnableItem(IDC_SCOPE_TRIGGER_LEVEL, true, enable);
    ShowEnableItem(IDC_SCOPE_TRIGGER_LEVEL_SPIN, true, enable);
    if (midpoint) {
        SetItemTextGuarded(IDC_SCOPE_TRIGGER_LEVEL, ItemText(*this, IDC_SCOPE_MIDPOINT_TEXT));
        return;
    }
    if (!scope)
        return;
    // Compared as numbers, not as text, so that typing is not disturbed. Once "1.50" has been
    // typed and stored as 1.5, the values agree and the field is not reformatted under the cursor.
    const CxxTString shown = ItemText(*this, IDC_SCOPE_TRIGGER_LEVEL);
    if (!shown.empty() && ParseNumber(shown) == scope->m_triggerLevel)
        return;
    CxxTString text;
    text.Format(u"%.*f", LevelDecimals(m_doc, scope->m_triggerInput), scope->m_triggerLevel);
    DecimalPointToLocale(text);
    SetItemTextGuarded(IDC_SCOPE_TRIGGER_LEVEL, text);
}

void CbarScope::OnTriggerLevelTyped() {
    CjeScope* scope = Scope();
    if (!scope)
        return;
    // This runs on every edit of the text, not only when the user leaves the field. An edit that
    // does not alter the value, such as adding a zero to "1.5", stops at the comparison below and
    // does not restart a capture.
    const double level = ParseNumber(ItemText(*this, IDC_SCOPE_TRIGGER_LEVEL));
    if (level == scope->m_triggerLevel)
        return;
    scope->m_triggerLevel = level;
    ApplyChangedSetting(*scope);
}

// With either flag the delay moves on a grid of 25 percent: 50 goes up to 75, and 30 is first cut
// to 25 and goes up to 50. The range is -100 to 100, or -100 to 0 for negative-only, which wins if
// both flags are set; 0 then stays 0 on a step up. Otherwise the step is one percent between -99
// and 99.
std::int32_t CbarScope::StepDelay(std::int32_t delay, std::int32_t options, bool up) {
    if (options & (kDelayNegativeOnly | kDelayBothWays)) {
        const std::int32_t high = (options & kDelayNegativeOnly) ? 0 : 100;
        const std::int32_t next = delay / 25 * 25 + (up ? 25 : -25);
        return std::clamp(next, -100, high);
    }
    return std::clamp(delay + (up ? 1 : -1), -99, 99);
}

void CbarScope::UpdateDelay(const CjeScope* scope, bool enable) {
    ShowEnableItem(IDC_SCOPE_DELAY, true, enable);
    ShowEnableItem(IDC_SCOPE_DELAY_SPIN, true, enable);
    m_delay = scope ? scope->m_triggerDelay : 0;
    SyncItemText(IDC_SCOPE_DELAY, CxxFormat(u"%ld%%", static_cast<long>(m_delay)).c_str());
}

// Returns true for the panel's own spins even when there is no scope or nothing changes, so
// WindowProc treats the message as handled. For the duration and the delay a negative delta means
// a step up.
bool CbarScope::OnSpin(UINT id, int delta) {
    CjeScope* scope = Scope();
    const FaceInfoRecord* face = CjeScopeLinkOf(m_doc).GetFaceInfo();
    switch (id) {
    case IDC_SCOPE_DURATION_SPIN:
        if (!scope || !face || delta == 0)
            return true;
        // The step starts from the scope's present value, which may have changed since the panel
        // last copied it.
        m_duration = scope->m_duration;
        m_duration =
            delta < 0 ? RoundTimespanStep(m_duration, *face) : RoundTimespanStepDown(m_duration, *face);
        HandOverDuration();
        return true;
    case IDC_SCOPE_TRIGGER_LEVEL_SPIN: {
        if (!scope || delta == 0)
            return true;
        // A missing level cannot be stepped, so the first step starts from zero.
        const double from = IsMissing(scope->m_triggerLevel) ? 0.0 : scope->m_triggerLevel;
        const double level =
            RoundForDisplay(from, delta < 0 ? -1 : 1, LevelDecimals(m_doc, scope->m_triggerInput));
        if (level != scope->m_triggerLevel) {
            scope->m_triggerLevel = level;
            ApplyChangedSetting(*scope);
        }
        return true;
    }
    case IDC_SCOPE_DELAY_SPIN: {
        if (!scope || delta == 0)
            return true;
        const std::int32_t delay = StepDelay(scope->m_triggerDelay, face ? face->scopeOptions : 0, delta < 0);
        if (delay != scope->m_triggerDelay) {
            scope->m_triggerDelay = delay;
            ApplyChangedSetting(*scope);
        }
        // Shows the new delay at once instead of waiting for the next update pass.
        UpdateDelay(scope, true);
        return true;
    }
    default:
        return false;
    }
}

void CbarScope::OnIdentify() {
    if (CjeScope* scope = Scope())
        scope->IdentifySensors(false);
    ClearSensorCombos();
}

void CbarScope::ClearSensorCombos() {
    // Emptied combos fill again from the interface's new sensors at the next idle pass.
    for (UINT id : {IDC_SCOPE_LEFT_SENSOR, IDC_SCOPE_RIGHT_SENSOR, IDC_SCOPE_TRIGGER_SOURCE})
        if (CWnd* combo = GetDlgItem(static_cast<int>(id)))
            combo->SendMessage(CB_RESETCONTENT);
}

// The caller gets ownership of a panel that has no window yet; Create makes the window and binds
// the controls.
std::unique_ptr<CcfScopeBar> CbarScope::Make(CbarScopeSite& site) {
    return std::make_unique<CbarScope>(site);
}

void CbarScope::ShowWavePanelIfNeeded() {
    if (m_wavePanel)
        m_wavePanel->ShowIfNeeded();
}

void CbarScope::OnWaveGenerator() {
    CjeScope* scope = Scope();
    if (!scope)
        return;
    // The new state is derived from the scope, not from the check box, which UpdateControls brings
    // into line later. The settings are edited in a local copy and take effect only through
    // SetFunction, so that call must come before the output and the settings are applied.
    CjeScopeSGFunction settings = scope->m_generator.GetFunction();
    settings.on = !settings.on;
    scope->m_generator.SetFunction(settings);
    scope->MarkGeneratorChanged();
    ShowWavePanelIfNeeded();
    scope->UpdateWaveOutput();
    scope->ApplySettings();
    CjeScopeScreenOf(m_doc).RedrawScopeView(m_doc, true);
    scope->m_spectrum.RequestReset();
}

void CbarScope::OnSpectrum() {
    CjeScope* scope = Scope();
    if (!scope)
        return;
    const bool shown = !scope->m_spectrum.enabled;
    scope->m_spectrum.SetEnabled(shown);
    // The spectrum takes a second pane beside the sweep's. The count is set before the redraw so
    // that the view is drawn with the new division.
    scope->m_graph.m_param.m_paneCount = shown ? 2 : 1;
    CjeScopeScreenOf(m_doc).RedrawScopeView(m_doc, true);
    ShowWavePanelIfNeeded();
}

// The entries depend on the interface, so the menu is built afresh each time, and nothing is shown
// if that fails. The choice comes back as a WM_COMMAND in the listed range, which WindowProc turns
// into a duration.
void CbarScope::OnDurationMenu() {
    m_durationMenu.m_face = CjeScopeLinkOf(m_doc).GetFaceInfo();
    if (!m_durationMenu.Build())
        return;
    m_durationMenu.m_pOwner = this;
    m_durationMenu.SetPositionAtItem(this, IDC_SCOPE_DURATION_MENU);
    m_durationMenu.Track();
}

void CbarScope::OnCommandFrom(UINT id, UINT code) {
    CjeScope* scope = Scope();
    // Lists and the level field have notification codes of their own and return from this switch.
    // Whatever gets past it must be a button click, which the code test below makes sure of.
    switch (id) {
    case IDC_SCOPE_TRIGGER_MODE:
        if (code == CBN_SELCHANGE)
            OnTriggerModeChanged();
        return;
    case IDC_SCOPE_LEFT_SENSOR:
    case IDC_SCOPE_RIGHT_SENSOR:
    case IDC_SCOPE_TRIGGER_SOURCE:
        if (code == CBN_SELCHANGE)
            OnSensorChanged(id);
        return;
    case IDC_SCOPE_TRIGGER_LEVEL:
        // Text written by SetItemTextGuarded raises the same notification and must not count as
        // typing.
        if (code == EN_CHANGE && m_guardedId != id)
            OnTriggerLevelTyped();
        return;
    default:
        break;
    }
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case IDC_SCOPE_START:
        if (scope)
            scope->RestartCapture();
        break;
    case IDC_SCOPE_STOP:
        if (scope)
            scope->StopCapture();
        break;
    case IDC_SCOPE_STORE:
        if (scope)
            scope->StoreData();
        break;
    case IDC_SCOPE_CLOSE:
        if (scope)
            scope->Reset();
        break;
    case IDC_SCOPE_ANALYSE:
        // Stop is a different call from the StopCapture behind the stop button. UpdateButtons
        // offers this button only once the scope has stored something.
        if (scope)
            scope->Stop();
        break;
    case IDC_SCOPE_IDENTIFY:
        OnIdentify();
        break;
    case IDC_SCOPE_WAVE_GENERATOR:
        OnWaveGenerator();
        break;
    case IDC_SCOPE_SPECTRUM:
        OnSpectrum();
        break;
    case IDC_SCOPE_DURATION_MENU:
        OnDurationMenu();
        break;
    default:
        break;
    }
}

LRESULT CbarScope::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        // The menu's range is tested before the control branch. An id in the range that yields no
        // duration, for example when the menu is not being tracked, goes on to the base class.
        if (id >= kFirstListedCommand && id <= kLastListedCommand) {
            std::int32_t duration = 0;
            if (m_durationMenu.IsTracked() &&
                m_durationMenu.DurationAt(duration, static_cast<int>(id - kFirstListedCommand))) {
                m_duration = duration;
                HandOverDuration();
                return 0;
            }
        } else if (lParam != 0 && GetDlgItem(static_cast<int>(id))) {
            OnCommandFrom(id, HIWORD(wParam));
            return 0;
        }
    } else if (message == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only spin steps are picked out here. Returning 0 lets the spin control go ahead with its
        // own move, and spins that OnSpin does not know are left to the base class.
        if (header->code == UDN_DELTAPOS &&
            OnSpin(static_cast<UINT>(header->idFrom), reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta))
            return 0;
    }
    return CbarPanel::WindowProc(message, wParam, lParam);
}
