/*
 * Translates between the engine's requests and the dialogs' own. Where the two differ in shape, an
 * adapter copies the fields in, runs the dialog and copies the answers back after OK.
 * CdgRunDataLoss and CdgRunRecalculation copy them back whatever the outcome, and the simplest
 * adapters hand their argument straight to the dialog. No state is kept here between calls.
 */
#include "app/dialogs/CdgDocumentDialogs.h"

#include "app/dialogs/CdgDelete.h"
#include "app/dialogs/CdgDuplicate.h"
#include "app/dialogs/CdgGraph.h"
#include "app/dialogs/CdgOption.h"
#include "app/dialogs/CdgPrint.h"
#include "app/dialogs/CdgRange.h"
#include "app/dialogs/CdgRecalculate.h"
#include "app/dialogs/CdgReplay.h"
#include "app/dialogs/CdgSave.h"
#include "app/dialogs/CdgSearch.h"
#include "app/dialogs/CdgSort.h"
#include "app/dialogs/CdgTimeOrigin.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"

bool CdgRunGraphSettings(CjeGraphParam& params, CjeSys* sys) {
    // The dialog gets the engine's own params by pointer, so there is nothing to copy back here.
    GraphSettingsRequest request{&params, sys};
    return CdgGraph::Run(request);
}

bool CdgRunRange(CjeRangeRequest& request) {
    RangeRequest range;
    range.channels = request.channels;
    range.source = request.source;
    range.range = request.channel;
    range.lastItem = request.item;
    range.fromItem = request.start;
    range.lowestItem = request.lowestStart;
    range.remove = request.remove ? 1 : 0;
    if (!CdgRange::Run(range))
        return false;
    // Only the source, the start item and the remove flag are taken back; the channel and the item
    // limits serve as input.
    request.source = range.source;
    request.start = range.fromItem;
    request.remove = range.remove != 0;
    return true;
}

bool CdgRunTimeOrigin(CjeTimeOriginRequest& request) {
    TimeOriginRequest origin;
    origin.mode = request.shift ? 1 : 0;
    origin.origin = request.origin;
    origin.unit = request.unit;
    origin.decimals = request.decimals;
    if (!CdgTimeOrigin::Run(origin))
        return false;
    request.shift = origin.mode != 0;
    request.origin = origin.origin;
    request.unit = origin.unit;
    return true;
}

bool CdgRunSaveAs(CjeSave& save) {
    return CdgSave::Run(save);
}

bool CdgRunSearch(CxxTString& text) {
    return CdgSearch::Run(text);
}

bool CdgRunSort(CjeSortRequest& request) {
    if (!request.sys)
        return false;
    // The Table's columns; without a Table part, the columns it would show.
    CjeDoc* doc = request.sys->GetDoc();
    auto* table = doc ? dynamic_cast<CjeTable*>(&doc->GetTable()) : nullptr;
    // Lives until the function returns, because sort.columns may point to it while the dialog
    // runs.
    CjeTableColumns scratch;
    if (!table)
        scratch.Rebuild(request.sys->GetChannels());
    SortRequest sort;
    sort.columns = table ? &table->GetColumns() : &scratch;
    sort.column = request.channel;
    sort.ascending = request.ascending ? 1 : 0;
    if (!CdgSort::Run(sort))
        return false;
    request.channel = sort.column;
    request.ascending = sort.ascending != 0;
    return true;
}

void CdgRunRecalculation(CjeRecalcAnswers& answers) {
    RecalculateChoice choice;
    // Run's outcome is not looked at: if it leaves the choice alone, the defaults of
    // RecalculateChoice become the answers.
    CdgRecalculate::Run(choice);
    answers.recalculate = choice.recalculate != 0;
    answers.dontAskAgain = choice.dontAskAgain != 0;
}

bool CdgRunReplayDuration(ReplayDurationRequest& request) {
    CdgReplay dialog;
    dialog.m_durationMs = request.durationMs;
    dialog.m_placeAtCursor = request.wasArmed;
    if (dialog.DoModal() != IDOK)
        return false;
    request.durationMs = dialog.m_durationMs;
    return true;
}

bool CdgRunDataLoss(CjeDataLossQuestion& question) {
    DeleteQuestion ask;
    ask.message = question.statement;
    ask.query = question.question;
    ask.saveText = question.firstButton;
    ask.continueText = question.secondButton;
    const bool answered = CdgDelete::Run(ask);
    // Copied back even when the user cancels: CdgDelete::Run sets 0 then, so an old choice cannot
    // linger in the question.
    question.choice = ask.result;
    return answered;
}

bool CdgRunDuplicate(CjeDuplicateRequest& request) {
    // A separate request keeps the engine's channel untouched unless the user presses OK.
    DuplicateRequest duplicate{request.channels, request.channel};
    if (!CdgDuplicate::Run(duplicate))
        return false;
    request.channel = duplicate.channel;
    return true;
}

bool CdgCanRunDuplicate(const CjeDuplicateRequest& request) {
    // The temporary holds the same two values CdgRunDuplicate would pass, so the command is
    // offered by the same rule that lets the dialog open.
    return CdgDuplicate::CanRun(DuplicateRequest{request.channels, request.channel});
}

bool CdgRunPrintChoice(PrintViewChoice& choice) {
    return CdgPrint::Run(choice);
}

bool CdgRunOptions(CjeOptionsRequest& request, bool timeLimitEditable) {
    OptionsRequest options;
    options.profile = request.user;
    options.saveAsDefault = request.save;
    options.timeLimitEditable = timeLimitEditable;
    if (!CdgOption::Run(options))
        return false;
    // After a cancel request.save keeps its earlier value, because this copy is skipped.
    request.save = options.saveAsDefault;
    return true;
}
