/*
 * Runs the signal generator and spectrum controls of the Scope window as a two-way mirror of the
 * document's scope part. User input arrives in WindowProc, which hands it to a handler; the
 * handler changes a copy of the generator's function or a field of the scope, stores it, and has
 * the views, the sound output or the interface follow as needed. In the other direction each idle
 * pass runs UpdateControls, which compares controls with the scope and rewrites those that differ.
 * Both directions share m_guardedId, which keeps text written by the panel from being taken for
 * typing.
 */
#include "app/bars/CbarScope2.h"

#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/document/parts/CjeDoc.h"
#include "framework/CaaDialog.h"
#include "platform/base/WinCtrls.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// Entry i of the resolution combo stands for the exponent i + kMinResolution; Create,
// UpdateControls and OnResolution must all keep to this mapping.
constexpr int kResolutionEntries = CjeScopeSpectrum::kMaxResolution - CjeScopeSpectrum::kMinResolution + 1;
// The sample counts reached by spinning run 1, 101, 201 and so on up to 1001, and 1 is shown as
// "Auto".
constexpr int kMaxSamples = 1001;

CxxTString Scope2ItemText(const CWnd& bar, UINT id) {
    std::u16string text;
    bar.GetDlgItemText(static_cast<int>(id), text);
    return CxxTString(text);
}

void Scope2SyncCheck(CWnd* button, bool checked) {
    if (!button)
        return;
    // BM_SETCHECK sends no BN_CLICKED, so syncing a box here cannot come back as a click and
    // toggle the setting.
    const WPARAM wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(button->SendMessage(BM_GETCHECK)) != wanted)
        button->SendMessage(BM_SETCHECK, wanted);
}

void Scope2SyncComboSelection(CWnd* combo, int index) {
    // An open list is left alone, or the idle pass would pull the highlight back while the user is
    // still choosing. CB_SETCURSEL sends no CBN_SELCHANGE, so no guard is needed.
    if (combo && combo->SendMessage(CB_GETDROPPEDSTATE) == 0 &&
        static_cast<int>(combo->SendMessage(CB_GETCURSEL)) != index)
        combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

double RoundTo(double v, double unit) {
    return std::round(v / unit) * unit;
}

double SixFigures(double v) {
    if (v == 0 || !std::isfinite(v))
        return v;
    // The exponent leaves six figures before the point for the rounding: 1234.5678 has a floored
    // logarithm of 3, so it is scaled by 100, rounded to 123457 and returned as 1234.57. Zero and
    // non-finite values have no usable logarithm and went back above.
    const double magnitude = std::pow(10.0, 5 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    return std::round(v * magnitude) / magnitude;
}

// Period and frequency stand for one setting: the other follows as 1000 over it.
double Reciprocal(double v) {
    // A period of 20 ms gives 50 Hz and the other way round. Zero would divide by zero, so it
    // yields no value and the partner field shows "?".
    return IsMissing(v) || v == 0 ? CbarScope2::kNoValue : 1000.0 / v;
}

// Returns a reference into the caller's copy, so assigning through it changes f itself. Ids other
// than the first four land on the offset, so callers check with IsNumberField or FieldOfSpin
// first.
double& SettingOf(CjeScopeSGFunction& f, UINT id) {
    switch (id) {
    case IDC_WAVE_PERIOD:
        return f.periodMs;
    case IDC_WAVE_FREQUENCY:
        return f.frequency;
    case IDC_WAVE_PHASE:
        return f.phase;
    case IDC_WAVE_AMPLITUDE:
        return f.amplitude;
    default:
        return f.offset;
    }
}

bool IsNumberField(UINT id) {
    return id == IDC_WAVE_PERIOD || id == IDC_WAVE_FREQUENCY || id == IDC_WAVE_PHASE ||
           id == IDC_WAVE_AMPLITUDE || id == IDC_WAVE_OFFSET;
}

UINT FieldOfSpin(UINT spin) {
    switch (spin) {
    case IDC_WAVE_PERIOD_SPIN:
        return IDC_WAVE_PERIOD;
    case IDC_WAVE_FREQUENCY_SPIN:
        return IDC_WAVE_FREQUENCY;
    case IDC_WAVE_PHASE_SPIN:
        return IDC_WAVE_PHASE;
    case IDC_WAVE_AMPLITUDE_SPIN:
        return IDC_WAVE_AMPLITUDE;
    case IDC_WAVE_OFFSET_SPIN:
        return IDC_WAVE_OFFSET;
    default:
        // Zero means that the spin belongs to none of the five fields, which OnSpin uses to pass
        // the notification on.
        return 0;
    }
}

} // namespace

// --- numbers --------------------------------------------------------------------------------------

CxxTString CbarScope2::FieldText(double value) {
    if (IsMissing(value))
        return u"?";
    CxxTString text;
    FormatNumberG(text, value);
    return text;
}

double CbarScope2::ParseField(const CxxTString& text) {
    CxxTString plain = text;
    while (!plain.empty() && CxxIsSpace(plain.back()))
        plain.pop_back();
    std::size_t first = 0;
    while (first < plain.size() && CxxIsSpace(plain[first]))
        ++first;
    // The question mark has to be caught before the number is read, since text that is no number
    // reads as 0 and would turn a missing value into a real setting.
    if (plain.substr(first) == u"?")
        return kNoValue;
    LocaleDecimalToPoint(plain);
    return TextToDouble(plain);
}

bool CbarScope2::FieldDiffers(double shown, double value) {
    // With one side missing the field differs; with both missing it already shows "?" and stays.
    if (IsMissing(shown) || IsMissing(value))
        return IsMissing(shown) != IsMissing(value);
    // A field shows six figures, so its text seldom equals the stored double. A period of 1000 /
    // 30 is shown as 33.3333; at six figures both sides agree, and the idle pass does not rewrite
    // the field each time.
    return std::fabs(SixFigures(shown) - SixFigures(value)) >= 1e-6;
}

double CbarScope2::StepPeriod(double periodMs, bool up) {
    // Rounding before and after the step keeps the value on tenths and stops binary error from
    // piling up: 20.04 goes to 20.0 and then up to 20.1. A step down from 0.1 stays at 0.1, so the
    // reciprocal remains defined.
    const double from = IsMissing(periodMs) ? 0.0 : RoundTo(periodMs, 0.1);
    const double next = RoundTo(from + (up ? 0.1 : -0.1), 0.1);
    return next <= 0 ? 0.1 : next;
}

double CbarScope2::StepFrequency(double hertz, bool up) {
    // Steps run on whole hertz: 49.6 is first rounded to 50 and goes up to 51. The lowest result
    // is 1.
    const double from = IsMissing(hertz) ? 0.0 : std::round(hertz);
    const double next = from + (up ? 1 : -1);
    return next <= 0 ? 1.0 : next;
}

double CbarScope2::StepPhase(double degrees, bool up) {
    const double from = IsMissing(degrees) ? 0.0 : degrees;
    double multiples = from / 5;
    // A value a hair off a multiple is that multiple, or a step would go nowhere.
    if (std::fabs(multiples - std::round(multiples)) * 5 < 0.00001)
        multiples = std::round(multiples);
    // Goes to the next multiple of 5 in the chosen direction rather than adding 5: from 12 up
    // gives 15 and down gives 10, while from 10 up gives 15 and down gives 5.
    const double next = (up ? std::floor(multiples) + 1 : std::ceil(multiples) - 1) * 5;
    return std::clamp(next, -360.0, 360.0);
}

double CbarScope2::AmplitudeStep(double low, double high) {
    const double size = std::fabs(high - low);
    // The negated test also catches a NaN range, which a plain comparison with zero would let
    // through.
    if (!(size > 0) || !std::isfinite(size))
        return 1.0;
    const double decade = std::log10(size);
    double whole = std::floor(decade);
    // A logarithm just under a whole number counts as that number, or a range of exactly 1000
    // could come out a decade too low. A range of -5 to 5 has size 10 and gives a step of 0.1;
    // size 5 gives 0.01.
    if (whole + 1 - decade < 0.00001)
        whole += 1;
    return std::pow(10.0, whole - 2);
}

std::int32_t CbarScope2::StepSamples(std::int32_t samples, bool up) {
    // Integer division drops to the hundred below: 201 gives 200, so up is 301 and down is 101.
    // From 1 the first step up is 101 and a step down stays at 1.
    const std::int32_t hundreds = (samples - 1) / 100 * 100;
    if (up)
        return std::min(hundreds + 101, kMaxSamples);
    return std::max(hundreds - 99, 1);
}

// --- the panel ------------------------------------------------------------------------------------

CjeScope* CbarScope2::Scope() const {
    // Null without a document or when its scope is of another type, so each handler checks the
    // result before use.
    return m_doc ? dynamic_cast<CjeScope*>(&m_doc->GetScope()) : nullptr;
}

BOOL CbarScope2::Create(CWnd* pParentWnd) {
    const UINT style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!CbarPanel::Create(pParentWnd, IDD_SCOPE_WAVE_PANEL, style, kBarId))
        return FALSE;
    if (!m_samples.m_hWnd)
        m_samples.SubclassDlgItem(IDC_WAVE_SAMPLES, this);
    m_samples.SetReadOnly(TRUE);
    for (CaaEdit* edit : {&m_period, &m_frequency, &m_amplitude})
        edit->SetUnsignedRealChars();
    for (CaaEdit* edit : {&m_phase, &m_offset})
        edit->SetSignedRealChars();
    const std::pair<CaaEdit*, UINT> fields[] = {{&m_period, IDC_WAVE_PERIOD},
                                                {&m_frequency, IDC_WAVE_FREQUENCY},
                                                {&m_phase, IDC_WAVE_PHASE},
                                                {&m_amplitude, IDC_WAVE_AMPLITUDE},
                                                {&m_offset, IDC_WAVE_OFFSET}};
    // A second call skips fields that are already attached to their window.
    for (const auto& [edit, id] : fields)
        if (!edit->m_hWnd)
            edit->SubclassDlgItem(id, this);
    // The range matches the 0 to 100 that OnVolume clamps to, so slider positions are volumes
    // without conversion.
    if (CWnd* slider = GetDlgItem(IDC_WAVE_VOLUME))
        slider->SendMessage(TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    if (!m_save.m_hWnd)
        m_save.SubclassDlgItem(IDC_WAVE_SAVE, this);
    m_save.LoadBitmap(IDB_WAVE_SAVE, true, 1);
    CaaDialog::FillComboFromText(this, IDC_WAVE_FORM, IDC_WAVE_FORM_NAMES);
    if (CWnd* combo = GetDlgItem(IDC_SPECTRUM_RESOLUTION)) {
        combo->SendMessage(CB_RESETCONTENT);
        for (int i = 0; i < kResolutionEntries; ++i) {
            // The text is the power of two itself, so an exponent of 10 would read 1024, while the
            // scope keeps the exponent.
            const CxxTString entry = CxxFormat(u"%ld", 1L << (i + CjeScopeSpectrum::kMinResolution));
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        }
    }
    const CRect combo = GetItemRect(IDC_WAVE_FORM);
    const CRect spin = GetItemRect(IDC_WAVE_OFFSET_SPIN);
    // The combo's left edge serves as the margin on the right as well, and again below the last
    // control in the height.
    const int width = combo.right + combo.left;
    // The generator's fields end the bar's fitted height, but the sound and spectrum rows
    // below them must stay reachable when the bar floats.
    const int height = std::max(spin.bottom, ShownControlsBottom()) + combo.left;
    if (width > 0 && height > 0) {
        // The template's size is the bar's least size until it is told its own.
        SetDefaultSize(CSize(width, height));
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    StoreDefaultSize();
    ShowBar();
    return TRUE;
}

bool CbarScope2::ShowIfNeeded() {
    if (!m_hWnd)
        return false;
    CjeScope* scope = Scope();
    const bool wanted = scope && (scope->IsGeneratorOn() || scope->m_spectrum.enabled);
    // Reads the panel's own style bit, which stays set while a parent window is hidden; a test of
    // real visibility would then report a change on each pass.
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (wanted == shown)
        return false;
    // Showing or hiding a bar lays the frame's bars out again (the panel base sees to it).
    ShowWindow(wanted ? SW_SHOWNA : SW_HIDE);
    // Reached only when the visibility has changed, so idle passes do not keep sending settings to
    // the interface.
    if (scope) {
        scope->UpdateWaveOutput();
        scope->ApplySettings();
    }
    return true;
}

void CbarScope2::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    // FALSE asks the base not to grey controls for want of a command handler, since their commands
    // are taken in WindowProc and UpdateControls sets their state.
    CbarPanel::OnUpdateCmdUI(pTarget, FALSE);
    UpdateControls();
}

void CbarScope2::WriteField(UINT id, double value) {
    const int previous = m_guardedId;
    // Setting the text raises EN_CHANGE before the call returns, and WindowProc drops it while the
    // ids match. Without the guard the rounded six-figure text would be stored over the exact
    // setting. The previous id is put back so that nested writes keep their guard.
    m_guardedId = static_cast<int>(id);
    SetDlgItemText(static_cast<int>(id), FieldText(value).c_str());
    m_guardedId = previous;
}

void CbarScope2::UpdateField(UINT id, bool enable, double value) {
    ShowEnableItem(id, true, enable);
    const CxxTString shown = Scope2ItemText(*this, id);
    // Empty text reads as 0 and would pass for a setting of 0, so it is tested separately and the
    // field is filled again.
    if (shown.empty() || FieldDiffers(ParseField(shown), value))
        WriteField(id, value);
}

void CbarScope2::UpdateControls() {
    if (!m_hWnd)
        return;
    ShowIfNeeded();
    CjeScope* scope = Scope();
    CjeScopeSGFunction f;
    if (scope)
        f = scope->m_generator.Function();
    const bool on = scope && f.on;
    // The number fields need a waveform as well, whereas the waveform combo needs only the
    // generator on, or no first waveform could be chosen.
    const bool drawn = on && f.kind != CjeScopeSGFunction::kNone;

    ShowEnableItem(IDC_WAVE_FORM, true, on);
    Scope2SyncComboSelection(GetDlgItem(IDC_WAVE_FORM), f.kind - 1);
    if (scope) {
        UpdateField(IDC_WAVE_PERIOD, drawn, f.periodMs);
        UpdateField(IDC_WAVE_FREQUENCY, drawn, f.frequency);
        UpdateField(IDC_WAVE_PHASE, drawn, f.phase);
        UpdateField(IDC_WAVE_AMPLITUDE, drawn, f.amplitude);
        UpdateField(IDC_WAVE_OFFSET, drawn, f.offset);
    }
    for (UINT spin : {IDC_WAVE_PERIOD_SPIN, IDC_WAVE_FREQUENCY_SPIN, IDC_WAVE_PHASE_SPIN,
                      IDC_WAVE_AMPLITUDE_SPIN, IDC_WAVE_OFFSET_SPIN})
        ShowEnableItem(spin, true, drawn);

    // The samples row stays hidden, as the template has it; it is kept up to date all the same.
    CWnd* samples = GetDlgItem(IDC_WAVE_SAMPLES);
    // Passes on the row's present visibility, so this call changes only whether it is enabled.
    ShowEnable(samples, samples && (samples->GetStyle() & WS_VISIBLE), drawn);
    if (scope) {
        const std::int32_t n = scope->m_generator.samples;
        SyncItemText(IDC_WAVE_SAMPLES, n > 1 ? CxxFormat(u"%ld", static_cast<long>(n)).c_str() : u"Auto");
    }

    ShowEnableItem(IDC_WAVE_SOUND, true, on);
    Scope2SyncCheck(GetDlgItem(IDC_WAVE_SOUND), on && f.sound);
    if (CWnd* slider = GetDlgItem(IDC_WAVE_VOLUME)) {
        ShowEnable(slider, true, on);
        if (scope && static_cast<int>(slider->SendMessage(TBM_GETPOS)) != f.volume)
            slider->SendMessage(TBM_SETPOS, TRUE, f.volume);
    }
    ShowEnable(&m_save, true, on);

    const bool spectrum = scope && scope->m_spectrum.enabled;
    ShowEnableItem(IDC_SPECTRUM_RESOLUTION, true, spectrum);
    if (scope)
        Scope2SyncComboSelection(GetDlgItem(IDC_SPECTRUM_RESOLUTION),
                                 scope->m_spectrum.resolution - CjeScopeSpectrum::kMinResolution);
    ShowEnableItem(IDC_WAVE_SPECTRUM_OF_WAVE, true, spectrum && on);
    Scope2SyncCheck(GetDlgItem(IDC_WAVE_SPECTRUM_OF_WAVE), spectrum && scope->m_spectrum.ofGenerator);
}

void CbarScope2::StoreSettings(CjeScope& scope, const CjeScopeSGFunction& settings) {
    scope.m_generator.SetFunction(settings);
    scope.MarkGeneratorChanged();
    scope.ApplySettings();
}

void CbarScope2::RefreshViews(CjeScope& scope) {
    scope.m_spectrum.Refresh();
    // Callers hold a scope obtained from Scope(), which implies that m_doc is set.
    CjeScopeScreenOf(m_doc).RedrawScopeView(m_doc, true);
}

// Runs at each change of the text, not when the field is left: typing "20" as the period stores 2
// ms with 500 Hz, then 20 ms with 50 Hz.
void CbarScope2::OnFieldTyped(UINT id) {
    CjeScope* scope = Scope();
    if (!scope)
        return;
    CjeScopeSGFunction f = scope->m_generator.GetFunction();
    const double typed = ParseField(Scope2ItemText(*this, id));
    double& setting = SettingOf(f, id);
    if (typed == setting)
        return;
    setting = typed;
    // The reference has already put the typed number into f, so the reciprocal is taken from the
    // new value.
    if (id == IDC_WAVE_PERIOD)
        f.frequency = Reciprocal(f.periodMs);
    else if (id == IDC_WAVE_FREQUENCY)
        f.periodMs = Reciprocal(f.frequency);
    StoreSettings(*scope, f);
    // Only the partner is written; rewriting the field being typed in would disturb the user's
    // text and caret.
    if (id == IDC_WAVE_PERIOD)
        WriteField(IDC_WAVE_FREQUENCY, f.frequency);
    else if (id == IDC_WAVE_FREQUENCY)
        WriteField(IDC_WAVE_PERIOD, f.periodMs);
    RefreshViews(*scope);
}

bool CbarScope2::OnSpin(UINT spin, int delta) {
    CjeScope* scope = Scope();
    // A negative delta means up, the same reading CbarSpin uses for its upper arrow.
    const bool up = delta < 0;
    if (spin == IDC_WAVE_SAMPLES_SPIN) {
        if (scope && delta != 0) {
            scope->m_generator.samples = StepSamples(scope->m_generator.samples, up);
            scope->MarkGeneratorChanged();
            RefreshViews(*scope);
            const std::int32_t n = scope->m_generator.samples;
            SyncItemText(IDC_WAVE_SAMPLES, n > 1 ? CxxFormat(u"%ld", static_cast<long>(n)).c_str() : u"Auto");
            scope->ApplySettings();
        }
        return true;
    }
    // The result tells WindowProc whether the spin was one of this panel's, not whether a value
    // changed; false sends the notification to the base class.
    const UINT field = FieldOfSpin(spin);
    if (field == 0)
        return false;
    if (!scope || delta == 0)
        return true;
    CjeScopeSGFunction f = scope->m_generator.GetFunction();
    double& setting = SettingOf(f, field);
    double next = setting;
    switch (field) {
    case IDC_WAVE_PERIOD:
        next = StepPeriod(setting, up);
        break;
    case IDC_WAVE_FREQUENCY:
        next = StepFrequency(setting, up);
        break;
    case IDC_WAVE_PHASE:
        next = StepPhase(setting, up);
        break;
    case IDC_WAVE_AMPLITUDE: {
        const double from = IsMissing(setting) ? 0.0 : setting;
        // The amplitude stops at 0, while the offset below may go negative. Neither snaps to a
        // grid: with a step of 0.1, 1.23 goes to 1.33.
        next = std::max(from + (up ? 1 : -1) * AmplitudeStep(f.waveMin, f.waveMax), 0.0);
        break;
    }
    default: {
        const double from = IsMissing(setting) ? 0.0 : setting;
        next = from + (up ? 1 : -1) * AmplitudeStep(f.waveMin, f.waveMax);
        break;
    }
    }
    if (next != setting) {
        setting = next;
        if (field == IDC_WAVE_PERIOD)
            f.frequency = Reciprocal(f.periodMs);
        else if (field == IDC_WAVE_FREQUENCY)
            f.periodMs = Reciprocal(f.frequency);
        StoreSettings(*scope, f);
        // Unlike typing, a spin step must also write its own field, since the user has not changed
        // that text.
        WriteField(field, next);
        if (field == IDC_WAVE_PERIOD)
            WriteField(IDC_WAVE_FREQUENCY, f.frequency);
        else if (field == IDC_WAVE_FREQUENCY)
            WriteField(IDC_WAVE_PERIOD, f.periodMs);
    }
    RefreshViews(*scope);
    return true;
}

void CbarScope2::OnWaveform() {
    CjeScope* scope = Scope();
    const int index = static_cast<int>(SendDlgItemMessage(IDC_WAVE_FORM, CB_GETCURSEL));
    // Four waveforms are accepted, stored as kinds 1 to 4; a combo with no selection reports -1
    // and is ignored.
    if (!scope || index < 0 || index > 3)
        return;
    CjeScopeSGFunction f = scope->m_generator.GetFunction();
    if (f.kind == index + 1)
        return;
    f.kind = index + 1;
    scope->m_generator.SetFunction(f);
    scope->MarkGeneratorChanged();
    RefreshViews(*scope);
    scope->ApplySettings();
}

void CbarScope2::OnSound() {
    CjeScope* scope = Scope();
    if (!scope)
        return;
    CjeScopeSGFunction f = scope->m_generator.GetFunction();
    // Flips the stored flag instead of reading the box, which the next idle pass brings in line.
    // The wave keeps its shape, so the generator is not marked as changed.
    f.sound = !f.sound;
    scope->m_generator.SetFunction(f);
    scope->UpdateWaveOutput();
    scope->ApplySettings();
}

void CbarScope2::OnVolume(UINT code, int position) {
    CjeScope* scope = Scope();
    CWnd* slider = GetDlgItem(IDC_WAVE_VOLUME);
    if (!scope || !slider)
        return;
    // Only the two thumb codes carry a position in the message; for keys, page clicks and the end
    // of tracking the slider itself has to be asked.
    const int volume = code == TB_THUMBPOSITION || code == TB_THUMBTRACK
                           ? position
                           : static_cast<int>(slider->SendMessage(TBM_GETPOS));
    CjeScopeSGFunction f = scope->m_generator.GetFunction();
    if (f.volume == std::clamp(volume, 0, 100))
        return;
    f.volume = std::clamp(volume, 0, 100);
    scope->m_generator.SetFunction(f);
}

void CbarScope2::OnResolution() {
    CjeScope* scope = Scope();
    const int index = static_cast<int>(SendDlgItemMessage(IDC_SPECTRUM_RESOLUTION, CB_GETCURSEL));
    if (!scope || index < 0 || index >= kResolutionEntries)
        return;
    const std::int32_t exponent = index + CjeScopeSpectrum::kMinResolution;
    if (exponent == scope->m_spectrum.resolution)
        return;
    scope->m_spectrum.SetResolution(exponent);
    // A spectrum that is switched off just keeps the new resolution and needs no reset.
    if (scope->m_spectrum.enabled)
        scope->m_spectrum.RequestReset();
}

void CbarScope2::OnSpectrumOfWave() {
    if (CjeScope* scope = Scope()) {
        scope->m_spectrum.ofGenerator = !scope->m_spectrum.ofGenerator;
        scope->m_spectrum.RequestReset();
    }
}

LRESULT CbarScope2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A nonzero lParam is the control's window handle; menu and accelerator commands carry zero
    // and go to the base class.
    if (message == WM_COMMAND && lParam != 0) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (IsNumberField(id)) {
            // Other edit notifications end here too, and a change to the guarded field is the
            // panel's own writing.
            if (code == EN_CHANGE && m_guardedId != static_cast<int>(id))
                OnFieldTyped(id);
            return 0;
        }
        switch (id) {
        case IDC_WAVE_FORM:
            if (code == CBN_SELCHANGE)
                OnWaveform();
            return 0;
        case IDC_SPECTRUM_RESOLUTION:
            if (code == CBN_SELCHANGE)
                OnResolution();
            return 0;
        case IDC_WAVE_SOUND:
            if (code == BN_CLICKED)
                OnSound();
            return 0;
        case IDC_WAVE_SPECTRUM_OF_WAVE:
            if (code == BN_CLICKED)
                OnSpectrumOfWave();
            return 0;
        case IDC_WAVE_SAVE:
            if (code == BN_CLICKED)
                if (CjeScope* scope = Scope())
                    scope->SaveWaveSound();
            return 0;
        default:
            break;
        }
    } else if (message == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == UDN_DELTAPOS &&
            OnSpin(static_cast<UINT>(header->idFrom), reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta))
            return 0;
    } else if (message == WM_HSCROLL && lParam != 0) {
        CWnd* slider = GetDlgItem(IDC_WAVE_VOLUME);
        // The handle tells the volume slider from other scrolling controls, and the cast to short
        // keeps the sign of the 16-bit position.
        if (slider && reinterpret_cast<HWND>(lParam) == slider->m_hWnd) {
            OnVolume(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        }
    }
    return CbarPanel::WindowProc(message, wParam, lParam);
}
