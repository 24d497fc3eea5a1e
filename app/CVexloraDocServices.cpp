/*
 * Answers what a document asks of the program by looking it up again at each call, in the engine
 * globals' profile, the interface link, or the application object and its main frame. The pointers
 * found on the way are not kept here. Where a step of such a lookup is found missing, the answer
 * is null, false or zero, except for the document mode and the replay duration, which fall back on
 * members of this object. The remaining calls pass straight on to the engine, the system or the
 * toolbars.
 */
#include "app/CVexloraDocServices.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/bars/CbarTool.h"
#include "app/dialogs/CdgSetupDialogs.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/language/CjeDescText.h"
#include "engine/language/CjeRecalcColumns.h"
#include "platform/base/WinUser.h"
#include "platform/windows/CWnd.h"

#include <ctime>

namespace {

// Null when there are no engine globals or they have no profile, so callers test the result before
// reading a setting.
CjeProfile* Profile() {
    CjeGlobal* global = CjeGlobal::Get();
    return global ? global->GetProfile() : nullptr;
}

} // namespace

int CVexloraDocServices::LabelStyle() {
    return CjeGlobal::UserLabelStyle();
}

// The profile keeps the mode as its number: this is where the number becomes a mode and back.
CjeDocMode CVexloraDocServices::DocumentMode() {
    CjeProfile* profile = Profile();
    if (!profile)
        return m_documentMode;
    // A remembered number that names no mode starts a modelling document.
    CjeDocMode mode = CjeDocMode::Modelling;
    DocModeFromNumber(profile->m_auto.m_documentMode, mode);
    return mode;
}

// The mode goes to one place only. A mode set without a profile stays in the member and is not
// copied over later: once a profile exists, DocumentMode reads the profile's number instead.
void CVexloraDocServices::SetDocumentMode(CjeDocMode mode) {
    if (CjeProfile* profile = Profile())
        profile->m_auto.m_documentMode = DocModeNumber(mode);
    else
        m_documentMode = mode;
}

int CVexloraDocServices::DefaultNoLimit() {
    CjeProfile* profile = Profile();
    return profile ? profile->m_user.m_timespan.m_block.noLimit : 0;
}

// The link is passed on as it is, null included; the called function decides what that means.
bool CVexloraDocServices::FindInput(int index, CjeInputInfo& info) {
    return CjeFaceInputInfo(Face(), index, info);
}

bool CVexloraDocServices::TimespanList(CjdTimespanList& list) {
    return CdgReadOfferedTimespans(Face(), list);
}

bool CVexloraDocServices::FaceIsStreaming() {
    const CjeFace* face = Face();
    return face && face->IsStreaming();
}

CjeFace* CVexloraDocServices::Face() {
    // The program's one interface layer, made at start-up and gone at the exit; the tests
    // that stand the program's documents on a layer of their own reach theirs the same way.
    return GetInterfaceLink();
}

std::int64_t CVexloraDocServices::CalendarNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// GetKeyState sets the top bit of its short result while the key is down, which makes it negative.
// It tells the state as of the last message this thread took from its queue, not of this instant.
bool CVexloraDocServices::IsCtrlKeyDown() {
    return GetKeyState(VK_CONTROL) < 0;
}

std::unique_ptr<CjeVariableTexts> CVexloraDocServices::MakeVariableTexts() {
    return CjeDescTextV::Make();
}

void CVexloraDocServices::BeginRecalcPass(CjeDoc& doc, int count) {
    CjeRecalcColumns::BeginPass(doc, count);
}

void CVexloraDocServices::EndRecalcPass(CjeDoc& doc) {
    CjeRecalcColumns::EndPass(doc);
}

void CVexloraDocServices::RelayoutBars() {
    CbarTool::RelayoutMainWindowBars();
}

// Writes fraction only when it returns true; without a frame or a progress window the caller's
// value stays.
bool CVexloraDocServices::PlaybackThumbPosition(double& fraction) {
    CVexloraApp* app = GetVexloraApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame || !frame->m_wndStatusBar.m_progress.m_hWnd)
        return false;
    fraction = frame->m_wndStatusBar.m_progress.m_pointed;
    return true;
}

CjeLoggerHost* CVexloraDocServices::LoggerHost() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetLoggerHost() : nullptr;
}

CjeTimerHost* CVexloraDocServices::TimerHost() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetTimerHost() : nullptr;
}

CjeFrameBars* CVexloraDocServices::FrameBars() {
    CVexloraApp* app = GetVexloraApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetEngineBars() : nullptr;
}

CjeCursorStatus* CVexloraDocServices::CursorStatus() {
    CVexloraApp* app = GetVexloraApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetCursorStatus() : nullptr;
}

CjeScopeLink* CVexloraDocServices::ScopeLink() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetScopeLink() : nullptr;
}

CjeScopeScreen* CVexloraDocServices::ScopeScreen() {
    CVexloraApp* app = GetVexloraApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetScopeScreen() : nullptr;
}

// With an application object its ReplayInterval counts and the member is ignored. If 2000 is set
// before there is one, the member gives 2000 until then, and the application's own value
// afterwards.
std::int32_t CVexloraDocServices::ReplayDuration() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->ReplayInterval : m_replayDuration;
}

void CVexloraDocServices::SetReplayDuration(std::int32_t durationMs) {
    if (CVexloraApp* app = GetVexloraApp())
        app->ReplayInterval = durationMs;
    else
        m_replayDuration = durationMs;
}
