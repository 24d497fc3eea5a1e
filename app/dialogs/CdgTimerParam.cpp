/*
 * Edits the length, distance, masses and segment count of a light-gate timing run directly in the
 * caller's record. The set-up's quantity, arrangement and result kind go through the static rules,
 * which decide the prompt, the pictures and the boxes that take input. ExchangeData carries
 * numbers between the record and the boxes, while ShowDisplay and UpdateDiagram refresh what
 * surrounds them. A change of length or distance is read at once and redrawn in the diagram; the
 * check of the values waits for OK. The flag m_writing keeps the dialog's own writes from being
 * taken for typing.
 */
#include "app/dialogs/CdgTimerParam.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <cmath>

namespace {

// The card's segments the list offers for a sequence.
constexpr int kSegmentChoices[] = {2, 4, 6, 8, 10};

CxxTString ParamNumberText(double value) {
    CxxTString text;
    FormatNumberG(text, value);
    return text;
}

// Without a set-up the mode is 0, which lies outside the range for which UpdateDiagram shows the
// diagram.
int ModeOf(const TimerParamRequest& request) {
    return request.setup ? request.setup->m_quantity : 0;
}

int ArrangementOf(const TimerParamRequest& request) {
    return request.setup ? request.setup->m_type : 0;
}

int ResultKindOf(const TimerParamRequest& request) {
    return request.setup ? request.setup->ResultKind() : 0;
}

} // namespace

// ---- the diagram ----------------------------------------------------------------------------

CctTimerParamDiagram::Labels CctTimerParamDiagram::LabelRects(const RECT& picture, bool segmented) {
    // The label places scale with the picture, and fractions of a pixel are cut off. For a
    // segmented picture 200 wide and 100 high at 0,0 the first length label runs from 0 to 24
    // (0.124 * 200 = 24.8) and is 30 high. The shift is 0.185 * 200 = 37, so the second runs from
    // 37 to 61.
    const double w = picture.right - picture.left;
    const double h = picture.bottom - picture.top;
    const auto at = [](LONG origin, double offset) { return static_cast<LONG>(origin + offset); };
    Labels labels{};
    labels.length1 = {picture.left, picture.top, at(picture.left, (segmented ? 0.124 : 0.162) * w),
                      at(picture.top, 0.3 * h)};
    // An unsegmented card keeps both length places equal; DrawContent then draws only the first.
    labels.length2 = labels.length1;
    if (segmented) {
        const LONG shift = static_cast<LONG>(0.185 * w);
        labels.length2.left += shift;
        labels.length2.right += shift;
    }
    const double left = segmented ? 0.61 : 0.53;
    const double right = segmented ? 0.68 : 0.62;
    labels.distance = {at(picture.left, left * w), picture.top, at(picture.left, right * w),
                       at(picture.top, 0.2 * h)};
    return labels;
}

UINT CctTimerParamDiagram::BitmapFor(bool segmented, int arrangement) {
    if (arrangement == kTimingFromAToB)
        return segmented ? IDB_TIMER_DIAGRAM_SEGMENTS_AB : IDB_TIMER_DIAGRAM_CARD_AB;
    // The two arrangements that use both gates one by one share a picture.
    if (arrangement == kTimingAtAThenB || arrangement == kTimingAtAOrB)
        return segmented ? IDB_TIMER_DIAGRAM_SEGMENTS_TWO_GATES : IDB_TIMER_DIAGRAM_CARD_TWO_GATES;
    return segmented ? IDB_TIMER_DIAGRAM_SEGMENTS : IDB_TIMER_DIAGRAM_CARD;
}

void CctTimerParamDiagram::DrawContent() {
    // The picture has to be drawn first, because the numbers go on top of it.
    CwactButtonBMP::DrawContent();
    if (!m_shown)
        return;
    RECT picture;
    GetImageRect(m_draw.m_content, &picture);
    const Labels labels = LabelRects(picture, segmented);
    const UINT lengthFormat = DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
    const UINT distanceFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // The number that counts for the arrangement is drawn as the button is, the other greyed.
    const bool own = m_draw.m_disabled;
    // With singleGate the distance follows the button's state and the lengths are greyed;
    // otherwise it is the reverse. A disabled button greys both kinds.
    const auto draw = [this](const RECT& place, const CxxTString& text, UINT format, bool greyed) {
        m_draw.DrawText(place, text, format, greyed ? PBS_DISABLED : m_draw.m_partState, greyed);
    };
    draw(labels.length1, lengthText, lengthFormat, singleGate || own);
    if (segmented)
        draw(labels.length2, lengthText, lengthFormat, singleGate || own);
    draw(labels.distance, distanceText, distanceFormat, singleGate ? own : true);
}

// ---- the rules ------------------------------------------------------------------------------

UINT CdgTimerParam::PromptFor(int mode, int arrangement) {
    // Time and unknown quantities get no prompt. From A to B the speeds depend on the distance
    // between the gates, but acceleration depends on the card, which matches the boxes that
    // LengthEnabled and DistanceEnabled open.
    switch (mode) {
    case kTimingSpeed:
    case kTimingVelocity:
        if (arrangement == kTimingSequenceAtA)
            return IDS_TPARAM_CHECK_SEGMENTS;
        return arrangement == kTimingFromAToB ? IDS_TPARAM_CHECK_DISTANCE : IDS_TPARAM_CHECK_CARD;
    case kTimingAcceleration:
        return arrangement == kTimingFromAToB ? IDS_TPARAM_CHECK_CARD : IDS_TPARAM_CHECK_SEGMENTS;
    case kTimingKineticEnergy:
    case kTimingMomentum:
        return arrangement == kTimingSequenceAtA ? IDS_TPARAM_CHECK_SEGMENTS_MASS
                                                 : IDS_TPARAM_CHECK_LENGTH_MASS;
    default:
        return 0;
    }
}

// ExchangeData shows a fixed segment count by the same kinds: 2 for kind 1, a list for kind 2 and
// 1 for the rest.
UINT CdgTimerParam::CardPictureFor(int resultKind) {
    switch (resultKind) {
    case 1:
        return IDB_TIMER_CARD_TWO;
    case 2:
        return IDB_TIMER_CARD_SEQUENCE;
    default:
        return IDB_TIMER_CARD_ONE;
    }
}

// From A to B only acceleration needs the card's length. In the other arrangements each quantity
// except time needs it.
bool CdgTimerParam::LengthEnabled(int mode, int arrangement) {
    if (arrangement == kTimingFromAToB)
        return mode == kTimingAcceleration;
    return mode != kTimingTime;
}

// Together with LengthEnabled this opens exactly one of the two boxes for a quantity other than
// time, and neither for time. A change to one rule has to keep the other in line.
bool CdgTimerParam::DistanceEnabled(int mode, int arrangement) {
    return mode != kTimingTime && mode != kTimingAcceleration && arrangement == kTimingFromAToB;
}

bool CdgTimerParam::MassAEnabled(int mode) {
    return mode == kTimingKineticEnergy || mode == kTimingMomentum;
}

// The second mass needs a quantity that uses mass and an arrangement that involves gate B; a
// sequence at A leaves it closed.
bool CdgTimerParam::MassBEnabled(int mode, int arrangement) {
    return MassAEnabled(mode) &&
           (arrangement == kTimingFromAToB || arrangement == kTimingAtAThenB || arrangement == kTimingAtAOrB);
}

// Acceleration is drawn with a segmented card unless it is timed from A to B. The other quantities
// use one only for a sequence at A.
bool CdgTimerParam::Segmented(int mode, int arrangement) {
    if (mode == kTimingAcceleration)
        return arrangement != kTimingFromAToB;
    return arrangement == kTimingSequenceAtA;
}

// Values are tested in a fixed order and the first bad one gives the message: with both the length
// and mass A at 0, the length is reported. Writing the test as !(x > 0) also catches NaN, for
// which x <= 0 would be false; the finite test adds infinity.
UINT CdgTimerParam::Check(const CjeTimerParam& params) {
    // Every value is checked whether or not its box takes input: a run divides by them all.
    if (!(params.m_cardLength > 0) || !std::isfinite(params.m_cardLength))
        return IDS_TPARAM_BAD_LENGTH;
    if (!(params.m_distanceAB > 0) || !std::isfinite(params.m_distanceAB))
        return IDS_TPARAM_BAD_DISTANCE;
    if (!(params.m_massA > 0) || !std::isfinite(params.m_massA))
        return IDS_TPARAM_BAD_MASS_A;
    if (!(params.m_massB > 0) || !std::isfinite(params.m_massB))
        return IDS_TPARAM_BAD_MASS_B;
    return 0;
}

// ---- the dialog -----------------------------------------------------------------------------

CdgTimerParam::CdgTimerParam(CWnd* parent) : CaaDialog(IDD_TIMER_PARAM, parent) {}

bool CdgTimerParam::Run(TimerParamRequest& request) {
    CdgTimerParam dialog;
    return dialog.RunOn(request);
}

// The request is refused before a window opens if either pointer is null. The copy in m_request
// holds the same pointers, so edits reach the caller's record even when the dialog is then
// cancelled.
bool CdgTimerParam::RunOn(TimerParamRequest& request) {
    if (!request.setup || !request.params)
        return false;
    m_request = request;
    return DoModal() == IDOK;
}

bool CdgRunTimerParam(CjeTimerParam& params, const CjeTimerSetup& setup) {
    TimerParamRequest request{&setup, &params};
    return CdgTimerParam::Run(request);
}

BOOL CdgTimerParam::OnInitDialog() {
    // The picture controls are subclassed once only. The bitmap loaded here is a first picture;
    // ShowDisplay below replaces it with the one for the set-up's result kind.
    if (!m_attached) {
        m_card.m_drawFrame = false;
        m_card.SubclassDlgItem(IDC_TPARAM_CARD, this);
        m_card.LoadBitmap(IDB_TIMER_CARD_SEQUENCE, false, 0);
        m_diagram.m_drawFrame = false;
        m_diagram.SubclassDlgItem(IDC_TPARAM_DIAGRAM, this);
        m_attached = true;
    }
    const BOOL result = CaaDialog::OnInitDialog();
    ShowDisplay();
    return result;
}

double CdgTimerParam::ReadReal(int id, double shown) {
    CxxTString text;
    GetDlgItemText(this, id, text);
    const CxxTString& given = id == IDC_TPARAM_LENGTH     ? m_shownLength
                              : id == IDC_TPARAM_DISTANCE ? m_shownDistance
                              : id == IDC_TPARAM_MASS_A   ? m_shownMassA
                                                          : m_shownMassB;
    // The text is compared before it is trimmed or parsed. Were 1/3 shown as 0.3333, parsing an
    // untouched box would put 0.3333 into the record; returning the record's number avoids that
    // loss.
    if (text == given)
        return shown;
    text.Trim();
    double value = 0;
    if (text.empty() || !ParseNumberChecked(text, value) || !std::isfinite(value))
        return 0;
    return value;
}

void CdgTimerParam::ExchangeData(DialogExchange& dx) {
    CjeTimerParam* params = m_request.params;
    // Setting an edit box's text sends EN_CHANGE while the write below is still under way. Reading
    // the boxes at that moment would take in some that are not yet filled.
    if (!params || m_writing)
        return;
    const int kind = ResultKindOf(m_request);
    if (ComboGetCount(this, IDC_TPARAM_SEGMENTS) == 0)
        for (int segments : kSegmentChoices)
            ComboAddItem(this, IDC_TPARAM_SEGMENTS, ParamNumberText(segments).c_str(),
                         static_cast<DWORD>(segments));
    if (dx.Saving()) {
        // The count is read only for a sequence, where the list is visible. Index and count
        // convert both ways: index 3 gives 3 * 2 + 2 = 8 segments, and on writing 8 / 2 - 1 gives
        // 3 again. This holds only while kSegmentChoices stays the even numbers from 2 upward.
        if (kind == 2) {
            const int chosen = ComboGetCurSel(this, IDC_TPARAM_SEGMENTS);
            if (chosen >= 0)
                params->m_segmentCount = chosen * 2 + 2;
        }
        // The card's length is what a run measures with; the segment length names the same
        // number, so both take what was typed and a typed length always counts.
        params->m_cardLength = ReadReal(IDC_TPARAM_LENGTH, params->m_cardLength);
        params->m_segmentLength = params->m_cardLength;
        params->m_distanceAB = ReadReal(IDC_TPARAM_DISTANCE, params->m_distanceAB);
        params->m_massA = ReadReal(IDC_TPARAM_MASS_A, params->m_massA);
        params->m_massB = ReadReal(IDC_TPARAM_MASS_B, params->m_massB);
        return;
    }
    CdgShowControl(this, IDC_TPARAM_SEGMENTS, kind == 2);
    CdgShowControl(this, IDC_TPARAM_SEGMENTS_FIXED, kind != 2);
    if (kind == 2)
        ComboSetCurSel(this, IDC_TPARAM_SEGMENTS, params->m_segmentCount / 2 - 1);
    else
        SetDlgItemText(this, IDC_TPARAM_SEGMENTS_FIXED, ParamNumberText(kind == 1 ? 2 : 1));
    // Writing a box tells the dialog it changed; that is no typing.
    m_writing = true;
    // These texts are kept exactly as they go into the boxes, because ReadReal recognises an
    // untouched box by comparing with them.
    m_shownLength = ParamNumberText(params->m_cardLength);
    m_shownDistance = ParamNumberText(params->m_distanceAB);
    m_shownMassA = ParamNumberText(params->m_massA);
    m_shownMassB = ParamNumberText(params->m_massB);
    SetDlgItemText(this, IDC_TPARAM_LENGTH, m_shownLength);
    SetDlgItemText(this, IDC_TPARAM_DISTANCE, m_shownDistance);
    SetDlgItemText(this, IDC_TPARAM_MASS_A, m_shownMassA);
    SetDlgItemText(this, IDC_TPARAM_MASS_B, m_shownMassB);
    m_writing = false;
}

// Refreshes what depends on the set-up: prompt, card picture, diagram and enabled boxes. The
// numbers in the boxes are left to ExchangeData.
void CdgTimerParam::ShowDisplay() {
    const int mode = ModeOf(m_request);
    const int arrangement = ArrangementOf(m_request);
    const UINT prompt = PromptFor(mode, arrangement);
    SetDlgItemText(this, IDC_TPARAM_PROMPT, prompt ? CxxMessages().GetText(prompt) : CxxTString());
    m_card.LoadBitmap(CardPictureFor(ResultKindOf(m_request)), false, 0);
    UpdateDiagram();
    const bool length = LengthEnabled(mode, arrangement);
    const bool distance = DistanceEnabled(mode, arrangement);
    const bool massA = MassAEnabled(mode);
    const bool massB = MassBEnabled(mode, arrangement);
    // Label and unit are enabled together with their box, so a row is greyed as a whole.
    for (int id : {IDC_TPARAM_LENGTH_LABEL, IDC_TPARAM_LENGTH, IDC_TPARAM_LENGTH_UNIT})
        CdgEnableControl(this, id, length);
    for (int id : {IDC_TPARAM_DISTANCE_LABEL, IDC_TPARAM_DISTANCE, IDC_TPARAM_DISTANCE_UNIT})
        CdgEnableControl(this, id, distance);
    for (int id : {IDC_TPARAM_MASS_A_LABEL, IDC_TPARAM_MASS_A, IDC_TPARAM_MASS_A_UNIT})
        CdgEnableControl(this, id, massA);
    for (int id : {IDC_TPARAM_MASS_B_LABEL, IDC_TPARAM_MASS_B, IDC_TPARAM_MASS_B_UNIT})
        CdgEnableControl(this, id, massB);
}

void CdgTimerParam::UpdateDiagram() {
    const int mode = ModeOf(m_request);
    const int arrangement = ArrangementOf(m_request);
    CdgShowControl(this, IDC_TPARAM_DIAGRAM, mode >= 1 && mode <= 5);
    // The flags and texts are plain fields that DrawContent reads when it paints, so they are set
    // before the redraw is requested at the end.
    m_diagram.singleGate = arrangement == kTimingFromAToB;
    m_diagram.segmented = Segmented(mode, arrangement);
    m_diagram.LoadBitmap(CctTimerParamDiagram::BitmapFor(m_diagram.segmented, arrangement), false, 0);
    if (m_request.params) {
        m_diagram.lengthText = ParamNumberText(m_request.params->m_cardLength);
        m_diagram.distanceText = ParamNumberText(m_request.params->m_distanceAB);
    }
    if (m_diagram.GetSafeHwnd())
        m_diagram.Invalidate();
}

// The boxes are read first so that Check sees what was typed. A refused value leaves the dialog
// open, though the record already holds it, for example 0 for an empty length box.
void CdgTimerParam::OnOK() {
    if (!UpdateData(TRUE) || !m_request.params)
        return;
    if (const UINT message = Check(*m_request.params)) {
        CxxGlobal::ErrorBoxById(message);
        return;
    }
    EndDialog(IDOK);
}

BOOL CdgTimerParam::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    // Only length and distance appear in the diagram, so only they trigger a redraw while typing.
    // An emptied box reads as 0 and is drawn so without a message.
    if (code == EN_CHANGE && (id == IDC_TPARAM_LENGTH || id == IDC_TPARAM_DISTANCE)) {
        if (!m_writing && UpdateData(TRUE))
            UpdateDiagram();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_TPARAM_DEFAULTS) {
        if (m_request.setup && m_request.params) {
            // The defaults go into the record first and from there into the boxes. ShowDisplay is
            // then needed for the diagram, since the EN_CHANGE messages caused by that write are
            // ignored.
            m_request.setup->FillDefaultParams(*m_request.params);
            UpdateData(FALSE);
            ShowDisplay();
        }
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
