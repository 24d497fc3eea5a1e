// The document's dialogs as the engine asks for them, each on the engine's own request: the
// Graph settings, set range, time origin, save as, search, sort, re-calculation, virtual
// logging, delete, duplicate, print choice and options. The program's document dialogs
// call these.
#pragma once

#include "core/CxxTString.h"

class CjeGraphParam;
class CjeSave;
class CjeSys;
struct CjeDataLossQuestion;
struct CjeDuplicateRequest;
struct CjeOptionsRequest;
struct CjeRangeRequest;
struct CjeRecalcAnswers;
struct CjeSortRequest;
struct CjeTimeOriginRequest;
struct PrintViewChoice;
struct ReplayDurationRequest;

bool CdgRunGraphSettings(CjeGraphParam& params, CjeSys* sys);
bool CdgRunRange(CjeRangeRequest& request);
bool CdgRunTimeOrigin(CjeTimeOriginRequest& request);
bool CdgRunSaveAs(CjeSave& save);
bool CdgRunSearch(CxxTString& text);
bool CdgRunSort(CjeSortRequest& request);
// Asks until answered; the answers keep "re-calculate" when no dialog can be shown.
void CdgRunRecalculation(CjeRecalcAnswers& answers);
// The dialog stands at the mouse pointer when virtual logging was armed already (the
// control panel's Start).
bool CdgRunReplayDuration(ReplayDurationRequest& request);
bool CdgRunDataLoss(CjeDataLossQuestion& question);
bool CdgRunDuplicate(CjeDuplicateRequest& request);
bool CdgCanRunDuplicate(const CjeDuplicateRequest& request);
bool CdgRunPrintChoice(PrintViewChoice& choice);
// timeLimitEditable: no open document's logger is in state 1.
bool CdgRunOptions(CjeOptionsRequest& request, bool timeLimitEditable);
