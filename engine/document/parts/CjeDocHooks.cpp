#include "engine/document/parts/CjeDocHooks.h"

#include <utility>
#include "platform/base/WinUser.h"
#include "platform/windows/CWnd.h"

namespace {

// Read through the functions below, so a changed value shows at the next call.
int g_standInLabelStyle = 1;
int g_standInDocumentMode = 2;

int StandInLabelStyle() {
    return g_standInLabelStyle;
}
int StandInDocumentMode() {
    return g_standInDocumentMode;
}
void StandInSetDocumentMode(int mode) {
    g_standInDocumentMode = mode;
}

int StandInDefaultNoLimit() {
    return 0;
}

// All four members start out set, and CjeSetProfileAccess keeps them so; the accessors therefore
// call them without a null test.
CjeProfileAccess g_profile{&StandInLabelStyle, &StandInDocumentMode, &StandInSetDocumentMode,
                           &StandInDefaultNoLimit};
CjeFaceStreamingQuery g_faceStreaming = nullptr;
CjeCalendarClock g_calendar = nullptr;
CjeDataLossDialog g_dataLoss = nullptr;
CjeRecalcDialog g_recalc = nullptr;
CjeRecalcPass g_recalcPass;
CjeSysDialog g_constants = nullptr;
CjeSysDialog g_channels = nullptr;

} // namespace

// Each null member is replaced separately, so a caller may install just one function. The returned
// access has no null members, and passing it back restores the earlier state exactly.
CjeProfileAccess CjeSetProfileAccess(const CjeProfileAccess& access) {
    const CjeProfileAccess previous = g_profile;
    g_profile.labelStyle = access.labelStyle ? access.labelStyle : &StandInLabelStyle;
    g_profile.documentMode = access.documentMode ? access.documentMode : &StandInDocumentMode;
    g_profile.setDocumentMode = access.setDocumentMode ? access.setDocumentMode : &StandInSetDocumentMode;
    g_profile.defaultNoLimit = access.defaultNoLimit ? access.defaultNoLimit : &StandInDefaultNoLimit;
    return previous;
}

int CjeLabelStyle() {
    return g_profile.labelStyle();
}

int CjeDocumentMode() {
    return g_profile.documentMode();
}

void CjeSetDocumentMode(int mode) {
    g_profile.setDocumentMode(mode);
}

int CjeDefaultNoLimit() {
    return g_profile.defaultNoLimit();
}

void CjeSetStandInLabelStyle(int style) {
    g_standInLabelStyle = style;
}

CjeFaceStreamingQuery CjeSetFaceStreamingQuery(CjeFaceStreamingQuery query) {
    const CjeFaceStreamingQuery previous = g_faceStreaming;
    g_faceStreaming = query;
    return previous;
}

bool CjeFaceIsStreaming() {
    return g_faceStreaming && g_faceStreaming();
}

CjeCalendarClock CjeSetCalendarClock(CjeCalendarClock clock) {
    const CjeCalendarClock previous = g_calendar;
    g_calendar = clock;
    return previous;
}

std::int64_t CjeCalendarNow() {
    // The system clock is read on each call, not once at installation.
    return g_calendar ? g_calendar() : static_cast<std::int64_t>(std::time(nullptr));
}

std::tm CjeLocalTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    // localtime_r writes to the caller's buffer instead of a shared one. If it cannot convert the
    // time, the result is cleared to all zeros, including a day of the month of 0.
    if (!localtime_r(&t, &out))
        out = std::tm{};
    return out;
}

CjeDataLossDialog CjeSetDataLossDialog(CjeDataLossDialog dialog) {
    const CjeDataLossDialog previous = g_dataLoss;
    g_dataLoss = dialog;
    return previous;
}

bool CjeRunDataLossDialog(CjeDataLossQuestion& question) {
    // Clears a choice left over from an earlier run of the same request.
    question.choice = 0;
    // Without a dialog nobody can agree to lose data.
    if (!g_dataLoss)
        return false;
    if (!g_dataLoss(question)) {
        question.choice = 0;
        return false;
    }
    // Agreement needs both a true answer and a valid choice: true with choice 0 still counts as a
    // refusal.
    return question.choice == 1 || question.choice == 2;
}

CjeRecalcDialog CjeSetRecalcDialog(CjeRecalcDialog dialog) {
    const CjeRecalcDialog previous = g_recalc;
    g_recalc = dialog;
    return previous;
}

// Without a dialog the answers keep the values the caller put in.
void CjeRunRecalcDialog(CjeRecalcAnswers& answers) {
    if (g_recalc)
        g_recalc(answers);
}

CjeRecalcPass CjeSetRecalcPass(const CjeRecalcPass& pass) {
    const CjeRecalcPass previous = g_recalcPass;
    g_recalcPass = pass;
    return previous;
}

// The end function is copied before the pass begins, so installing another pass inside the loop
// cannot pair this begin with a different end. If begin throws, the object was never made and end
// does not run.
CjeRecalcPassScope::CjeRecalcPassScope(CjeDoc& doc, int count) : m_doc(doc), m_end(g_recalcPass.end) {
    if (g_recalcPass.begin)
        g_recalcPass.begin(doc, count);
}

CjeRecalcPassScope::~CjeRecalcPassScope() {
    if (m_end)
        m_end(m_doc);
}

CjeSysDialog CjeSetConstantsDialog(CjeSysDialog dialog) {
    const CjeSysDialog previous = g_constants;
    g_constants = dialog;
    return previous;
}

CjeSysDialog CjeSetChannelsDialog(CjeSysDialog dialog) {
    const CjeSysDialog previous = g_channels;
    g_channels = dialog;
    return previous;
}

bool CjeRunConstantsDialog(CjeSys& sys) {
    // The null test comes first, so a missing dialog gives false, the same as Cancel.
    return g_constants && g_constants(sys);
}

bool CjeRunChannelsDialog(CjeSys& sys) {
    return g_channels && g_channels(sys);
}

// --- caption and constant dialogs ---

namespace {
CjeCaptionDialog g_captionDialog = nullptr;
CjeConstantDialog g_constantDialog = nullptr;
} // namespace

CjeCaptionDialog CjeSetCaptionDialog(CjeCaptionDialog dialog) {
    return std::exchange(g_captionDialog, dialog);
}

bool CjeRunCaptionDialog(CjeCaptionEditRequest& request) {
    return g_captionDialog && g_captionDialog(request);
}

CjeConstantDialog CjeSetConstantDialog(CjeConstantDialog dialog) {
    return std::exchange(g_constantDialog, dialog);
}

bool CjeRunConstantDialog(CjeConstantEditRequest& request) {
    return g_constantDialog && g_constantDialog(request);
}

namespace {

bool PlatformCtrlKeyDown() {
    // The high bit of the key state means held down, which makes the signed result negative; the
    // low bit is only the toggle state.
    return GetKeyState(VK_CONTROL) < 0;
}

CjeCtrlKeyQuery g_ctrlKey = &PlatformCtrlKeyDown;
CjeTimespanDialog g_timespanDialog = nullptr;

} // namespace

CjeCtrlKeyQuery CjeSetCtrlKeyQuery(CjeCtrlKeyQuery query) {
    const CjeCtrlKeyQuery previous = g_ctrlKey;
    // Null brings back the platform query, so the pointer is never null and CjeIsCtrlKeyDown can
    // call it directly.
    g_ctrlKey = query ? query : &PlatformCtrlKeyDown;
    return previous;
}

bool CjeIsCtrlKeyDown() {
    return g_ctrlKey();
}

CjeTimespanDialog CjeSetTimespanDialog(CjeTimespanDialog dialog) {
    const CjeTimespanDialog previous = g_timespanDialog;
    g_timespanDialog = dialog;
    return previous;
}

bool CjeRunTimespanDialog(CjeTimespanRequest& request) {
    return g_timespanDialog && g_timespanDialog(request);
}
