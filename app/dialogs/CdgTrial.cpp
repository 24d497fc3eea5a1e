/*
 * Fits a curve of one of four kinds to a channel in a modeless window, lets the user step or type
 * its coefficients, draws it in the graph and stores it as a new channel. The working state is one
 * CjeFunction, m_function: Load and ChooseChannel fill it from a channel's line, ExchangeData
 * moves it to and from the controls, and Plot copies it into the channel's two lines. Handlers
 * that use typed values call UpdateData(TRUE) first and act only when it succeeds. Document
 * changes arrive through OnObjectGone and OnAxisChannels, which choose a channel again or end the
 * window. Plot, ClearCurve and Store also leave a copy of the function with the owner, if there is
 * one.
 */
#include "app/dialogs/CdgTrial.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/gdi/ImageList.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// These three arrays are parallel: position k names the radio button, the function kind and the
// formula picture of one law. A new kind needs an entry at the same position in all three, and a
// case in ChooseKind, which repeats the numbers.
constexpr int kTrialRadios[] = {IDC_TRIAL_LINEAR, IDC_TRIAL_POWER, IDC_TRIAL_EXPONENTIAL, IDC_TRIAL_SINE};
constexpr std::int32_t kTrialKinds[] = {0, 4, 8, 9};
constexpr UINT kTrialFormulas[] = {IDB_TRIAL_LINEAR, IDB_TRIAL_POWER, IDB_TRIAL_EXPONENTIAL, IDB_TRIAL_SINE};
// The line kind of a channel's line that draws a fitted curve.
constexpr std::int32_t kCurveLine = 2;
// The lines a channel draws on the graph's first and second x axis.
constexpr int kTrialLines[] = {1, 2};

bool IsTrialKind(std::int32_t kind) {
    return std::find(std::begin(kTrialKinds), std::end(kTrialKinds), kind) != std::end(kTrialKinds);
}

// The tip's text, copied into a buffer of the size the window has always kept for it.
CxxTString LimitedTip(CxxTString text) {
    constexpr std::size_t kMostTipUnits = 4095;
    if (text.size() > kMostTipUnits)
        text.resize(kMostTipUnits);
    return text;
}

// Every coefficient a finite number whose text reads back as one (blank as 0), as the boxes
// read them.
bool CoefficientsAreNumbers(const CjeFunction& f) {
    // A coefficient lives twice, as a number and as the text of its box, and a step can spoil
    // either, so both are tested. The pairs point into f; the loop trims a copy and leaves f's own
    // text alone.
    const std::pair<double, const CxxTString*> coefficients[] = {
        {f.a, &f.aText}, {f.b, &f.bText}, {f.c, &f.cText}, {f.x0, &f.x0Text}};
    for (const auto& [value, text] : coefficients) {
        CxxTString trimmed = *text;
        trimmed.Trim();
        double read = 0;
        if (!std::isfinite(value) ||
            (!trimmed.empty() && (TryParseNumber(trimmed, read) != 1 || !std::isfinite(read))))
            return false;
    }
    return true;
}

} // namespace

// Puts the tip beside the window instead of over it. With a window from 500 to 900 and a tip 200
// wide, a screen of 1920 gives x = 900; on one of 1024 the tip would end at 1100, so it goes left,
// to x = 300. A proposed x left of the window also selects the left side, whatever room the right
// has. Without radioTop the proposed y stays.
POINT TrialTipPosition(const RECT& window, int tipWidth, int screenWidth, POINT proposed,
                       const int* radioTop) {
    POINT at = proposed;
    if (proposed.x < window.left || window.right + tipWidth > screenWidth)
        at.x = window.left - tipWidth;
    else
        at.x = window.right;
    if (radioTop)
        at.y = *radioTop;
    return at;
}

CdgTrial::CdgTrial(CjeDialog* owner) : CdgToolWindow(IDD_TRIAL, owner) {}

CdgTrial::~CdgTrial() {
    // Must run while this object is still a whole CdgTrial: destroying the native window calls
    // back into virtual methods, and Face() has no body in the base. It also clears the owner, so
    // PostNcDestroy reports nothing.
    Detach();
}

std::unique_ptr<CdgTrial> CdgTrial::Open(const ToolWindowRequest& request, CWnd* parent) {
    return OpenFrom<CdgTrial>(request, parent);
}

// --- the work ---------------------------------------------------------------------------------

bool CdgTrial::Load(const ToolWindowRequest& request) {
    // Runs before the native window exists, so it may touch only members, no controls. A null
    // object, or one that is no channel, leaves the function as constructed and the choice to the
    // list; false makes OpenFrom return null.
    m_channels = request.channels;
    m_graph = request.graph;
    if (auto* channel = dynamic_cast<CjeChannel*>(request.object)) {
        m_function = channel->GetLine(kTrialLines[0]).function;
        m_function.yChannel = channel;
    }
    return ChooseChannel();
}

// Null when the graph part is not a CjeGraph or there is no channel. The result goes into xChannel
// and is asked for again before each fit or drawing, because the graph's axes can change while the
// window is open.
CjeChannel* CdgTrial::PartnerOf(CjeChannel* channel) const {
    auto* graph = dynamic_cast<CjeGraph*>(m_graph);
    return graph && channel ? graph->GetParams().GetPartner(channel) : nullptr;
}

// Three passes in order of preference, each skipped once a candidate is found: the present
// channel, then the first one already drawing a curve, then the first one that can be fitted. With
// A, B, C listed, B drawing a curve and no present channel, B wins over A. On failure m_function
// is left untouched.
bool CdgTrial::ChooseChannel() {
    if (!m_channels || m_channels->Count() == 0)
        return false;
    CjeChannel* candidate = nullptr;
    bool listed = false;
    // The present channel is only compared by address until it is found in the list; the test
    // below then stops IsFitCandidate from being called on one that is no longer listed.
    for (CjeSOB* object : *m_channels)
        listed = listed || (object && object == m_function.yChannel);
    if (listed && CjeDialog::IsFitCandidate(m_graph, m_function.yChannel))
        candidate = m_function.yChannel;
    // A marked channel that already draws a curve is the one the user was fitting.
    for (CjeSOB* object : *m_channels) {
        if (candidate)
            break;
        // The static_cast relies on IsFitCandidate accepting nothing but channels, so the order of
        // the two conditions matters.
        if (CjeDialog::IsFitCandidate(m_graph, object) &&
            static_cast<CjeChannel*>(object)->GetLine(kTrialLines[0]).function.lineKind == kCurveLine)
            candidate = static_cast<CjeChannel*>(object);
    }
    for (CjeSOB* object : *m_channels) {
        if (candidate)
            break;
        if (CjeDialog::IsFitCandidate(m_graph, object))
            candidate = static_cast<CjeChannel*>(object);
    }
    if (!candidate)
        return false;
    // Only a different channel brings its own line's function. The same channel keeps the kind and
    // options set in this window, though FitNow below fits it again.
    if (candidate != m_function.yChannel)
        m_function = candidate->GetLine(kTrialLines[0]).function;
    m_function.yChannel = candidate;
    m_function.xChannel = PartnerOf(candidate);
    m_function.lineKind = kCurveLine;
    // A line may carry a kind for which this window has no radio button; it then starts as a
    // straight line, so that one button is checked.
    if (!IsTrialKind(m_function.functionKind))
        m_function.functionKind = 0;
    FitNow();
    return true;
}

// Changes m_function only; the graph keeps its old curve until Plot. The partner is renewed first
// so that the fit uses the present x channel.
void CdgTrial::FitNow() {
    m_function.xChannel = PartnerOf(m_function.yChannel);
    m_function.Fit();
}

void CdgTrial::PrepareLines(CjeChannel* channel) {
    if (!channel)
        return;
    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    bool smooth = false;
    if (m_graph)
        m_graph->GetJoinChannels(first, second, smooth);
    CjeChannel* const against[] = {first, second};
    for (int k = 0; k < 2; ++k) {
        CjeLine& line = channel->GetLine(kTrialLines[k]);
        line.Prepare(against[k], smooth);
    }
}

void CdgTrial::TellDocument(CjeChannel* channel) {
    CjeDoc* doc = channel ? channel->GetDoc() : nullptr;
    if (doc) {
        // The flag only: the hint of a modified document would reach this window too.
        doc->m_modified = true;
        doc->UpdateAllViews(this, CjeHint::FitApplied, static_cast<CjeSOB*>(channel));
    }
    // Outside the document test, so the owner gets the function even from a channel without a
    // document. The pointer is null once the window is detached or gone.
    if (m_owner)
        m_owner->m_trialFunction = m_function;
}

// Both lines get the function and are invalidated before PrepareLines, and the views are told
// last, so that they find finished lines. thirdChannel is y itself here, null after ClearCurve and
// the new channel after Store.
void CdgTrial::Plot() {
    CjeChannel* y = m_function.yChannel;
    if (!y)
        return;
    m_function.thirdChannel = y;
    m_function.xChannel = PartnerOf(y);
    for (int index : kTrialLines) {
        CjeLine& line = y->GetLine(index);
        line.function = m_function;
        line.Invalidate();
    }
    PrepareLines(y);
    TellDocument(y);
}

// Takes the curve off the graph but keeps it in the window: the lines change their line kind,
// while m_function keeps its coefficients and its own kind, so a later Plot brings the same curve
// back.
void CdgTrial::ClearCurve() {
    CjeChannel* y = m_function.yChannel;
    m_function.thirdChannel = nullptr;
    m_function.xChannel = PartnerOf(y);
    if (!y)
        return;
    const bool smooth = m_graph && m_graph->GetSmoothFlag();
    for (int index : kTrialLines) {
        CjeLine& line = y->GetLine(index);
        line.Invalidate();
        // The line returns to kind 4 when the graph's smooth flag is set and to kind 0 otherwise.
        line.function.lineKind = smooth ? 4 : 0;
    }
    PrepareLines(y);
    TellDocument(y);
}

// Makes a new channel from the curve. Without a document, a system or a created channel it returns
// before anything in m_function has changed.
void CdgTrial::Store() {
    CjeChannel* y = m_function.yChannel;
    CjeDoc* doc = y ? y->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys)
        return;
    auto* made = dynamic_cast<CjeChannel*>(sys->CreateSOB(CjeSOBKind::Variable));
    if (!made)
        return;
    // Decimals outside 0 to 4 are brought to the nearer end: a channel with 6 gives the new one 4.
    made->m_decimals = std::clamp(y->m_decimals, 0, 4);
    made->GetScale().CopyRanges(y->GetScale());
    // Putting the channel on the graph, and telling the views of it, changes the graph's
    // axes, which would make this window choose its channel again and fit afresh: what is
    // stored is the curve the user set, and the window goes on showing it.
    const bool wasStoring = std::exchange(m_storing, true);
    // Restores the flag on every way out, a throw included. It puts back the earlier value rather
    // than false, so an inner Store could not end the protection of an outer one. It stays in
    // force through UpdateAllViews below.
    struct StoringEnds {
        bool& flag;
        bool was;
        ~StoringEnds() { flag = was; }
    } storingEnds{m_storing, wasStoring};
    if (auto* graph = dynamic_cast<CjeGraph*>(m_graph); graph && !graph->GetParams().ShowsChannel(made))
        graph->AddRightOfPartner(y, made);
    m_function.thirdChannel = made;
    // Asked for after the new channel has joined the graph, since that can change the axes, and
    // before FillChannel, which works from this function.
    m_function.xChannel = PartnerOf(y);
    m_function.FillChannel(made);
    if (m_hWnd)
        UpdateData(FALSE);
    made->RefreshShownRange();
    doc->m_modified = true;
    doc->UpdateAllViews(this, CjeHint::ChannelCreated, static_cast<CjeSOB*>(made));
    if (m_owner)
        m_owner->m_trialFunction = m_function;
}

// Only the power law and the exponential reset c; the straight line and the sine leave it alone.
// The new kind is fitted at once but drawn only when a curve is already shown. An unknown id
// returns before the fit.
void CdgTrial::ChooseKind(int radioId) {
    switch (radioId) {
    case IDC_TRIAL_LINEAR:
        m_function.functionKind = 0;
        break;
    case IDC_TRIAL_POWER:
    case IDC_TRIAL_EXPONENTIAL:
        // A new law starts again from c = 0, whatever c was.
        m_function.c = 0;
        m_function.cText = u"0";
        m_function.functionKind = radioId == IDC_TRIAL_POWER ? 4 : 8;
        m_function.optionA = 0;
        m_function.optionB = 0;
        m_function.flagC = 1;
        break;
    case IDC_TRIAL_SINE:
        m_function.functionKind = 9;
        m_function.optionA = 0;
        m_function.optionB = 0;
        m_function.flagC = 1;
        break;
    default:
        return;
    }
    FitNow();
    if (CurveShown())
        Plot();
}

void CdgTrial::Spin(int spinId, int step) {
    if (step == 0)
        return;
    // Only the sign counts: a step of +3 moves the coefficient once, just as +1 does.
    const bool up = step > 0;
    // A step past the largest number would leave a coefficient of no value: nothing could
    // be drawn with it and its box would show a text that is no number. The spin stops
    // there instead, as a spin does at the end of its range.
    const CjeFunction before = m_function;
    switch (spinId) {
    case IDC_TRIAL_A_SPIN:
        m_function.StepA(up);
        break;
    case IDC_TRIAL_B_SPIN:
        if (m_function.functionKind == 0)
            return; // b is no coefficient of a straight line
        m_function.StepB(up);
        break;
    case IDC_TRIAL_C_SPIN:
        m_function.StepC(up);
        break;
    case IDC_TRIAL_X0_SPIN:
        m_function.StepX0(up);
        break;
    default:
        return;
    }
    // The whole function is put back, not just the stepped coefficient, so number and text stay in
    // agreement whatever the step changed.
    if (!CoefficientsAreNumbers(m_function)) {
        m_function = before;
        MessageBeep(0xFFFFFFFF);
        return;
    }
    // No FitNow here, as it would replace the value just stepped. Unlike a change of kind or
    // channel, a step draws the curve even when none was shown.
    Plot();
}

// The user's own pick from the menu, taken without the preferences of ChooseChannel. Null, from an
// entry that is no channel, is ignored. Picking the same channel again keeps its kind and options
// but fits anew.
void CdgTrial::UseChannel(CjeChannel* channel) {
    if (!channel)
        return;
    if (channel != m_function.yChannel)
        m_function = channel->GetLine(kTrialLines[0]).function;
    m_function.yChannel = channel;
    m_function.lineKind = kCurveLine;
    if (!IsTrialKind(m_function.functionKind))
        m_function.functionKind = 0;
    FitNow();
    if (CurveShown())
        Plot();
}

CxxTString CdgTrial::TipText(int controlId, GlyphTest hasGlyphs) {
    CxxMsg& texts = CxxMessages();
    CxxTString text;
    switch (controlId) {
    case IDC_TRIAL_LINEAR:
        text = texts.GetText(IDS_TRIAL_TIP_LINEAR);
        break;
    case IDC_TRIAL_POWER:
        text = texts.GetText(IDS_TRIAL_TIP_POWER) + texts.GetText(IDS_TRIAL_TIP_POWER_PROPERTIES) +
               texts.GetText(IDS_TRIAL_TIP_POWER_DEFAULT_C);
        break;
    case IDC_TRIAL_EXPONENTIAL:
        text = texts.GetText(IDS_TRIAL_TIP_EXPONENTIAL) + texts.GetText(IDS_TRIAL_TIP_EXPONENTIAL_MORE);
        break;
    case IDC_TRIAL_SINE: {
        text = texts.GetText(IDS_TRIAL_TIP_SINE);
        // "x0" with the subscript zero where the font has it, else the subscript o.
        const std::u16string_view zero = u"x\u2080", letter = u"x\u2092";
        const CxxTString* use = nullptr;
        const CxxTString zeroText(zero), letterText(letter);
        if (hasGlyphs && hasGlyphs(zero))
            use = &zeroText;
        else if (hasGlyphs && hasGlyphs(letter))
            use = &letterText;
        if (use) {
            // Replaces the first "x0" only, two units by two, so "x - x0" becomes "x - x₀".
            // Without a glyph test, or when the font has neither sign, the plain text stays.
            const std::size_t at = text.find(u"x0");
            if (at != CxxTString::npos)
                text.replace(at, 2, *use);
        }
        break;
    }
    default:
        break;
    }
    return LimitedTip(text);
}

// --- the owner's interface --------------------------------------------------------------------

CjeChannel* CdgTrial::GetState() {
    return m_function.yChannel;
}

// The new fit appears in the boxes but is not plotted. When no channel is left, EndSoon only hides
// the window and posts its end, so the object outlives the notification being handled.
void CdgTrial::Rechoose() {
    if (!ChooseChannel()) {
        EndSoon();
        return;
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void CdgTrial::OnObjectGone(CjeSOB* gone) {
    if (gone && m_function.UsesChannel(gone)) {
        // The pointer must be dropped before the new choice, otherwise ChooseChannel would start
        // from a channel that is gone.
        m_function.ForgetChannel(gone);
        Rechoose();
    }
}

void CdgTrial::OnAxisChannels(CjeHint hint) {
    // Store's own channel, put on the graph, leaves the window's choice as it is.
    if (hint == CjeHint::AxisChannelChanged && !m_storing)
        Rechoose();
}

// --- the window -------------------------------------------------------------------------------

BOOL CdgTrial::OnInitDialog() {
    // A formula that cannot be loaded leaves its radio button with its plain text.
    for (std::size_t k = 0; k < std::size(kTrialRadios); ++k) {
        CWnd* radio = GetDlgItem(kTrialRadios[k]);
        // BM_SETIMAGE does not hand the bitmap over to the button, so m_formulas keeps it for as
        // long as the window shows it.
        if (radio && m_formulas[k].Attach(CreateMappedBitmap(nullptr, kTrialFormulas[k], 0, nullptr, 0)))
            radio->SendMessage(BM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(m_formulas[k].GetSafeHandle()));
    }
    m_channelButton.SubclassDlgItem(IDC_TRIAL_CHANNEL, this);
    // The power law and the exponential fit with c held or with c free: one of the two.
    if (m_function.functionKind == 4 || m_function.functionKind == 8) {
        // With both options 0 the first test sets optionB, and the second then finds nothing to
        // do; 1 and 0, or 0 and 1, stay as they are.
        if (m_function.optionA == 0)
            m_function.optionB = 1;
        if (m_function.optionB == 0)
            m_function.optionA = 1;
    }
    // Load has fitted already, but perhaps with other options than those just set.
    FitNow();
    CaaDialog::OnInitDialog();
    if (m_tip.Create(this)) {
        // Setting a maximum width makes the tooltip honour line breaks in its text; one this large
        // leaves the wrapping to those breaks.
        m_tip.SetMaxTipWidth(32767);
        for (int id : kTrialRadios) {
            RECT area{};
            GetDlgItemRect(this, id, &area);
            const CxxTString text = TipText(id);
            // The tool is a rectangle of the dialog, registered under the radio button's id. That
            // id comes back as idFrom in TTN_SHOW, and PlaceTip needs it to find the button.
            m_tip.AddTool(this, text.c_str(), &area, static_cast<UINT_PTR>(id));
        }
    }
    FitToChildren(this);
    PlaceAtCursor(nullptr);
    return TRUE;
}

// The text is kept as typed, not trimmed or reformatted, so the box is not rewritten under the
// user: " 12 " gives the value 12 and keeps its spaces. An empty box counts as 0 and stays empty.
void CdgTrial::ReadCoefficient(DialogExchange& dx, int id, double& value, CxxTString& text) {
    CxxTString typed;
    GetDlgItemText(this, id, typed);
    CxxTString trimmed = typed;
    trimmed.Trim();
    if (trimmed.empty()) {
        value = 0;
        text = typed;
        return;
    }
    double read = 0;
    // Letters, NaN and numbers past a double's range are no coefficient: the user is told,
    // as every number field of the program tells it, and nothing is drawn with them.
    if (TryParseNumber(trimmed, read) != 1 || !std::isfinite(read))
        CdgRefuseNumber(dx, id);
    value = read;
    text = typed;
}

// Saving takes only the four boxes and the check box. The kind and the channel are changed by
// their commands, so the radio buttons are written here but never read back.
void CdgTrial::ExchangeData(DialogExchange& dx) {
    if (dx.Saving()) {
        ReadCoefficient(dx, IDC_TRIAL_A, m_function.a, m_function.aText);
        ReadCoefficient(dx, IDC_TRIAL_B, m_function.b, m_function.bText);
        ReadCoefficient(dx, IDC_TRIAL_C, m_function.c, m_function.cText);
        ReadCoefficient(dx, IDC_TRIAL_X0, m_function.x0, m_function.x0Text);
        m_function.wholeRange = IsDlgButtonChecked(IDC_TRIAL_EXTRAPOLATE) == BST_CHECKED;
        return;
    }
    for (std::size_t k = 0; k < std::size(kTrialRadios); ++k)
        CheckDlgButton(kTrialRadios[k],
                       m_function.functionKind == kTrialKinds[k] ? BST_CHECKED : BST_UNCHECKED);
    CdgSetTextIfChanged(this, IDC_TRIAL_CHANNEL,
                        m_function.yChannel ? m_function.yChannel->GetSymbol() : CxxTString());
    CdgSetTextIfChanged(this, IDC_TRIAL_A, m_function.aText);
    CdgSetTextIfChanged(this, IDC_TRIAL_B, m_function.bText);
    CdgSetTextIfChanged(this, IDC_TRIAL_C, m_function.cText);
    CdgSetTextIfChanged(this, IDC_TRIAL_X0, m_function.x0Text);
    // For a straight line, box b is read-only and its spin disabled, matching Spin, which refuses
    // to step b for kind 0. The box is still read on saving.
    const bool linear = m_function.functionKind == 0;
    if (CWnd* b = GetDlgItem(IDC_TRIAL_B))
        b->SendMessage(EM_SETREADONLY, linear ? TRUE : FALSE, 0);
    CdgEnableControl(this, IDC_TRIAL_B_SPIN, !linear);
    CheckDlgButton(IDC_TRIAL_EXTRAPOLATE, m_function.wholeRange ? BST_CHECKED : BST_UNCHECKED);
    if (m_channelButton.m_hWnd)
        m_channelButton.Invalidate();
}

void CdgTrial::PopChannelMenu() {
    // The boxes are read before the menu opens, so a refused number keeps it shut. The pick comes
    // back as a command in OnCommand's picker range.
    if (!m_channels || !UpdateData(TRUE))
        return;
    m_channelMenu.Clear();
    m_channelMenu.ResetFilters();
    m_channelMenu.m_objects = m_channels;
    m_channelMenu.m_checked = m_function.yChannel;
    m_channelMenu.SetPositionAtItem(this, IDC_TRIAL_CHANNEL);
    if (m_channelMenu.Build())
        m_channelMenu.Track();
}

void CdgTrial::OnOK() {
    // Enter presses the default button, "Plot".
    if (UpdateData(TRUE))
        Plot();
}

BOOL CdgTrial::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    const UINT command = static_cast<UINT>(id);
    // The id's distance from kPickerFirstId is the entry's index: kPickerFirstId + 5 asks for
    // entry 5. Ids in this range are consumed even when the pick is not used.
    if (command >= kPickerFirstId && command < kPickerFirstId + kPickerMaxEntries) {
        // Only a pick from this window's own menu: another window's picker is not ours.
        if (CaaPopupMenu::GetTrackedMenu() == &m_channelMenu) {
            CjeSOB* object = nullptr;
            if (m_channelMenu.GetChannelAt(object, static_cast<int>(command - kPickerFirstId)) &&
                UpdateData(TRUE)) {
                UseChannel(dynamic_cast<CjeChannel*>(object));
                UpdateData(FALSE);
            }
        }
        return TRUE;
    }
    // Other notifications, such as those an edit box sends while the user types, go to the base,
    // so half-typed numbers are not read here.
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_TRIAL_LINEAR:
    case IDC_TRIAL_POWER:
    case IDC_TRIAL_EXPONENTIAL:
    case IDC_TRIAL_SINE:
        if (UpdateData(TRUE)) {
            ChooseKind(id);
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_TRIAL_FIT:
        // Typed coefficients must still be valid, although the fit follows. Unlike a change of
        // kind, this draws even when no curve was shown.
        if (UpdateData(TRUE)) {
            FitNow();
            Plot();
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_TRIAL_PLOT:
        if (UpdateData(TRUE))
            Plot();
        return TRUE;
    case IDC_TRIAL_CLEAR:
        if (UpdateData(TRUE)) {
            ClearCurve();
            UpdateData(FALSE);
        }
        return TRUE;
    case IDC_TRIAL_STORE:
        if (UpdateData(TRUE))
            Store();
        return TRUE;
    case IDC_TRIAL_EXTRAPOLATE:
        // Takes the check box into wholeRange and refreshes the controls; the drawn curve follows
        // at the next Plot.
        if (UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    case IDC_TRIAL_CHANNEL:
        PopChannelMenu();
        return TRUE;
    case IDC_TRIAL_CLOSE:
        EndSoon();
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}

BOOL CdgTrial::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // A result of 1 makes the up-down control refuse its own move, so its position never runs into
    // an end and only Spin changes the coefficient. This holds even when the step is 0 or a box
    // was refused.
    if (header && header->code == UDN_DELTAPOS) {
        const int id = static_cast<int>(header->idFrom);
        if (id == IDC_TRIAL_A_SPIN || id == IDC_TRIAL_B_SPIN || id == IDC_TRIAL_C_SPIN ||
            id == IDC_TRIAL_X0_SPIN) {
            const int step = CdgSpinStep(header);
            if (step != 0 && UpdateData(TRUE)) {
                Spin(id, step);
                UpdateData(FALSE);
            }
            if (result)
                *result = 1;
            return TRUE;
        }
    }
    // TRUE tells the tooltip that its position has been set here; otherwise it would move to its
    // default place. m_tipControl must be set first, because PlaceTip reads it.
    if (header && header->code == TTN_SHOW && header->hwndFrom == m_tip.m_hWnd) {
        m_tipControl = static_cast<int>(header->idFrom);
        PlaceTip();
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

void CdgTrial::PlaceTip() {
    if (!m_tip.m_hWnd)
        return;
    RECT window{}, tip{};
    GetWindowRect(&window);
    m_tip.GetWindowRect(&tip);
    int radioTop = 0;
    const int* top = nullptr;
    // Only a radio button's tip is lined up with its button; for another id top stays null and the
    // tip keeps its own height. All rectangles here are in screen coordinates.
    if (std::find(std::begin(kTrialRadios), std::end(kTrialRadios), m_tipControl) != std::end(kTrialRadios)) {
        if (CWnd* radio = GetDlgItem(m_tipControl)) {
            RECT r{};
            radio->GetWindowRect(&r);
            radioTop = r.top;
            top = &radioTop;
        }
    }
    const POINT at = TrialTipPosition(window, tip.right - tip.left, ::GetSystemMetrics(SM_CXSCREEN),
                                      POINT{tip.left, tip.top}, top);
    if (at.x != tip.left || at.y != tip.top)
        m_tip.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows the tip at the middle of the button: one from 100 to 180 across gives x = 140. False when
// the button or the tooltip does not exist.
bool CdgTrial::ShowTip(int radioId) {
    CWnd* radio = GetDlgItem(radioId);
    if (!radio || !m_tip.m_hWnd)
        return false;
    RECT r{};
    radio->GetWindowRect(&r);
    return m_tip.ShowToolAt(this, static_cast<UINT_PTR>(radioId),
                            POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) != FALSE;
}

BOOL CdgTrial::PreTranslateMessage(MSG* pMsg) {
    // The tooltip must see the message before the base does, since the base may consume it.
    if (m_tip.m_hWnd && pMsg)
        m_tip.RelayEvent(pMsg);
    return CdgToolWindow::PreTranslateMessage(pMsg);
}
