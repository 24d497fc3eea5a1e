/*
 * Translates the engine's requests into the records the dialogs take, and the answers back. The
 * two CdgRun functions write to the engine's request only when the dialog returns true. The
 * CdgOpen functions return the opened window in a unique_ptr, so the caller owns it.
 */
#include "app/dialogs/CdgAnalysisDialogs.h"

#include "app/dialogs/CdgAnalyse.h"
#include "app/dialogs/CdgCaption.h"
#include "app/dialogs/CdgGroup.h"
#include "app/dialogs/CdgSmooth.h"
#include "app/dialogs/CdgTrial.h"
#include "app/dialogs/CdgValue.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDocRequests.h"

bool CdgRunAnalysisSettings(CjeAnalysisSettings& settings) {
    AnalysisSettings edited;
    // The time channel goes in only; it is not copied back with the edited values.
    edited.timeChannel = settings.timeChannel;
    edited.gradientItems = settings.gradientHalfWidth;
    edited.ratioY2OverY1 = settings.ratioLaterOverEarlier ? 1 : 0;
    edited.gradientPercent = settings.gradientPercent;
    if (!CdgAnalyse::Run(edited))
        return false;
    settings.gradientHalfWidth = edited.gradientItems;
    settings.ratioLaterOverEarlier = edited.ratioY2OverY1 != 0;
    settings.gradientPercent = edited.gradientPercent;
    return true;
}

bool CdgRunCaption(CjeCaptionEditRequest& request) {
    CaptionEditRequest edit;
    edit.channels = request.channels;
    edit.defaultChannel = request.yAxis;
    edit.xChannel = request.xAxis;
    edit.caption = request.caption;
    if (!CdgCaption::Run(edit))
        return false;
    // The two delete flags are the only fields copied back here.
    request.deleted = edit.deleteRequested != 0;
    request.deleteAll = edit.deleteAllRequested != 0;
    return true;
}

namespace {

// Shared by the trial and smoothing windows. The owner, the list and the graph are stored as
// addresses of the caller's objects, not as copies.
ToolWindowRequest ChannelToolRequest(CjeDialog& part, CjeChannelList& values, CjeChannel* channel,
                                     CjeGraphPart& graph) {
    ToolWindowRequest request;
    request.owner = &part;
    request.channels = &values;
    request.object = channel;
    request.graph = &graph;
    return request;
}

} // namespace

std::unique_ptr<CjeChannelToolWindow> CdgOpenTrial(CjeDialog& part, CjeChannelList& values,
                                                   CjeChannel* channel, CjeGraphPart& graph) {
    return CdgTrial::Open(ChannelToolRequest(part, values, channel, graph));
}

std::unique_ptr<CjeChannelToolWindow> CdgOpenSmooth(CjeDialog& part, CjeChannelList& values,
                                                    CjeChannel* channel, CjeGraphPart& graph) {
    return CdgSmooth::Open(ChannelToolRequest(part, values, channel, graph));
}

std::unique_ptr<CjeGroupWindow> CdgOpenGroup(CjeDialog& part, CjeSys& sys, CjeSOB* group) {
    ToolWindowRequest request;
    request.owner = &part;
    request.system = &sys;
    request.object = group;
    return CdgGroup::Open(request);
}

// Both the number kind and the style are reduced to 0 or 1, so any nonzero style counts as 1.
std::unique_ptr<CjeValueWindow> CdgOpenValue(CjeDialog& part, CjeSOB* object, bool wholeNumbers,
                                             void* modelView, int style) {
    ValuePopupRequest request;
    request.owner = &part;
    request.object = object;
    request.isSwitch = wholeNumbers ? 1 : 0;
    request.style = style ? 1 : 0;
    // The cast from void* is unchecked: the caller must have passed a CWnd pointer, or null, which
    // stays null.
    request.parent = static_cast<CWnd*>(modelView);
    return CdgValue::Open(request);
}
