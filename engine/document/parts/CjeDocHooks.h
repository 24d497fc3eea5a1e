// What the engine document needs from above the engine and from services that other
// parts of the engine provide later: the user's label style and document mode, the
// interface face's streaming state, the calendar clock and the questions it asks the
// user. Each is one replaceable function; the application (or the engine global once it
// holds the profile and the face) installs the real one, tests install recording doubles.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <ctime>

// --- user profile ---
// The profile's "Label" value of section "Option" (default 1) and the document mode of
// section "Document" (default 2). Until the engine's profile feeds them, a process-wide
// value with those defaults stands in.
struct CjeProfileAccess {
    int (*labelStyle)() = nullptr;
    int (*documentMode)() = nullptr;
    void (*setDocumentMode)(int mode) = nullptr;
    // The no-limit flag of the profile's default timespan (the stand-in's is 0): a new
    // time channel takes it over the interface's defaults.
    int (*defaultNoLimit)() = nullptr;
};
// Installs the access; members left null keep the stand-in. Returns the previous access.
CjeProfileAccess CjeSetProfileAccess(const CjeProfileAccess& access);
int CjeLabelStyle();
int CjeDocumentMode();
void CjeSetDocumentMode(int mode);
int CjeDefaultNoLimit();
// The stand-in's own values, for tests that need a style other than the default.
void CjeSetStandInLabelStyle(int style);

// --- interface face ---
// True while the face is busy and its session record says that it streams; redraw
// throttles thin out their updates then. False until a face is installed.
using CjeFaceStreamingQuery = bool (*)();
CjeFaceStreamingQuery CjeSetFaceStreamingQuery(CjeFaceStreamingQuery query);
bool CjeFaceIsStreaming();

// --- calendar clock ---
// Seconds since 1970 (the start date of a recording and the seed of the formulas'
// generator are taken from it); null restores the system's clock.
using CjeCalendarClock = std::int64_t (*)();
CjeCalendarClock CjeSetCalendarClock(CjeCalendarClock clock);
std::int64_t CjeCalendarNow();
// The calendar time as broken-down local time.
std::tm CjeLocalTime(std::int64_t seconds);

// --- questions to the user ---
// The data-loss question: four texts in, the choice out (1 continue, 2 save, 0 none).
struct CjeDataLossQuestion {
    CxxTString statement;
    CxxTString question;
    CxxTString firstButton;
    CxxTString secondButton;
    int choice = 0;
};
// Runs the question; true when it closed with a choice (the choice is then 1 or 2).
using CjeDataLossDialog = bool (*)(CjeDataLossQuestion& question);
CjeDataLossDialog CjeSetDataLossDialog(CjeDataLossDialog dialog);
bool CjeRunDataLossDialog(CjeDataLossQuestion& question);

// The "Re-calculation" question: whether to recalculate, and not to ask again.
struct CjeRecalcAnswers {
    bool recalculate = false;
    bool dontAskAgain = false;
};
using CjeRecalcDialog = void (*)(CjeRecalcAnswers& answers);
CjeRecalcDialog CjeSetRecalcDialog(CjeRecalcDialog dialog);
void CjeRunRecalcDialog(CjeRecalcAnswers& answers);

// Brackets the item loop of a recalculation: the model language computes formula columns a
// block of items ahead of the loop and must forget them when the loop ends. None by default.
class CjeDoc;
struct CjeRecalcPass {
    void (*begin)(CjeDoc& doc, int count) = nullptr;
    void (*end)(CjeDoc& doc) = nullptr;
};
CjeRecalcPass CjeSetRecalcPass(const CjeRecalcPass& pass);
// Begins the pass when made and ends it when destroyed, also when the loop throws.
class CjeRecalcPassScope {
public:
    CjeRecalcPassScope(CjeDoc& doc, int count);
    ~CjeRecalcPassScope();
    CjeRecalcPassScope(const CjeRecalcPassScope&) = delete;
    CjeRecalcPassScope& operator=(const CjeRecalcPassScope&) = delete;

private:
    CjeDoc& m_doc;
    void (*m_end)(CjeDoc& doc);
};

// The constants and channels list dialogs, run on the system part; true on OK.
class CjeSys;
using CjeSysDialog = bool (*)(CjeSys& sys);
CjeSysDialog CjeSetConstantsDialog(CjeSysDialog dialog);
CjeSysDialog CjeSetChannelsDialog(CjeSysDialog dialog);
bool CjeRunConstantsDialog(CjeSys& sys);
bool CjeRunChannelsDialog(CjeSys& sys);

// --- caption and constant dialogs ---
// The caption dialog edits the caption with the document's channels and the graph's two
// axis channels to choose from; it answers whether the user asked to delete this caption or
// every caption. Run returns false on Cancel; without a dialog installed every request is
// cancelled.
class CjeCaption;
class CjeChannel;
class CjeChannelList;
struct CjeCaptionEditRequest {
    CjeChannelList* channels = nullptr;
    CjeChannel* xAxis = nullptr;
    CjeChannel* yAxis = nullptr;
    CjeCaption* caption = nullptr;
    bool deleted = false;
    bool deleteAll = false;
};
using CjeCaptionDialog = bool (*)(CjeCaptionEditRequest& request);
CjeCaptionDialog CjeSetCaptionDialog(CjeCaptionDialog dialog);
bool CjeRunCaptionDialog(CjeCaptionEditRequest& request);

class CjeConstant;
struct CjeConstantEditRequest {
    CjeConstant* constant = nullptr;
    bool deleted = false;
};
using CjeConstantDialog = bool (*)(CjeConstantEditRequest& request);
CjeConstantDialog CjeSetConstantDialog(CjeConstantDialog dialog);
bool CjeRunConstantDialog(CjeConstantEditRequest& request);

// --- keyboard ---
// Whether the Ctrl key is held while a command runs; null restores the platform's key state.
using CjeCtrlKeyQuery = bool (*)();
CjeCtrlKeyQuery CjeSetCtrlKeyQuery(CjeCtrlKeyQuery query);
bool CjeIsCtrlKeyDown();

// The timespan dialog, run on a copy of the time channel's timespan; true on OK.
struct CjeTimespanRequest {
    CjdTimespan timespan;
    int flag = 0;
};
using CjeTimespanDialog = bool (*)(CjeTimespanRequest& request);
CjeTimespanDialog CjeSetTimespanDialog(CjeTimespanDialog dialog);
bool CjeRunTimespanDialog(CjeTimespanRequest& request);

// --- dialogs of the document's commands ---
// Each runs on a request and answers true on OK; without a dialog installed every request
// is cancelled.

// "Adjust time origin": shift makes a shifted copy of the time channel, otherwise the items
// before the origin are cut; the origin is given in unit with the decimals shown.
struct CjeTimeOriginRequest {
    bool shift = true;
    double origin = 0.0;
    int unit = 1;
    int decimals = 0;
};
using CjeTimeOriginDialog = bool (*)(CjeTimeOriginRequest& request);
CjeTimeOriginDialog CjeSetTimeOriginDialog(CjeTimeOriginDialog dialog);
bool CjeRunTimeOriginDialog(CjeTimeOriginRequest& request);

// The Table's "Search" on the text to look for.
using CjeSearchDialog = bool (*)(CxxTString& text);
CjeSearchDialog CjeSetSearchDialog(CjeSearchDialog dialog);
bool CjeRunSearchDialog(CxxTString& text);

// The Table's "Sort": the channel to sort by (offered first) and the direction.
struct CjeSortRequest {
    CjeSys* sys = nullptr;
    CjeChannel* channel = nullptr;
    bool ascending = true;
};
using CjeSortDialog = bool (*)(CjeSortRequest& request);
CjeSortDialog CjeSetSortDialog(CjeSortDialog dialog);
bool CjeRunSortDialog(CjeSortRequest& request);

// "Duplicate data": one channel of the list is chosen; canRun tells whether the list has
// one to offer.
struct CjeDuplicateRequest {
    CjeChannelList* channels = nullptr;
    CjeChannel* channel = nullptr;
};
struct CjeDuplicateDialog {
    bool (*run)(CjeDuplicateRequest& request) = nullptr;
    bool (*canRun)(const CjeDuplicateRequest& request) = nullptr;
};
CjeDuplicateDialog CjeSetDuplicateDialog(const CjeDuplicateDialog& dialog);
bool CjeRunDuplicateDialog(CjeDuplicateRequest& request);
bool CjeCanRunDuplicateDialog(const CjeDuplicateRequest& request);

// "Options...": the user's settings of the profile, edited in place on OK; save asks for
// them to be written to the profile at once.
class CjeProfileUser;
struct CjeOptionsRequest {
    CjeProfileUser* user = nullptr;
    bool save = false;
};
using CjeOptionsDialog = bool (*)(CjeOptionsRequest& request);
CjeOptionsDialog CjeSetOptionsDialog(CjeOptionsDialog dialog);
bool CjeRunOptionsDialog(CjeOptionsRequest& request);

// --- main window ---
// After the options changed the main frame saves its tool-bar state and lays out its bars
// again; nothing to do without a main frame.
using CjeBarsRelayout = void (*)();
CjeBarsRelayout CjeSetBarsRelayout(CjeBarsRelayout relayout);
void CjeRelayoutBars();

// The position of the status bar's playback thumb, a fraction from 0 to 1 that the main
// window keeps; false without a main window.
using CjePlaybackThumbQuery = bool (*)(double& fraction);
CjePlaybackThumbQuery CjeSetPlaybackThumbQuery(CjePlaybackThumbQuery query);
bool CjePlaybackThumbPosition(double& fraction);
