// The analysis dialogs and tool windows as the engine asks for them, each on the engine's
// own request: the analysis settings, the caption, the trial fit, the smoothing, the group
// editor and the value setter. The program's document dialogs call these.
#pragma once

#include <memory>
#include <string_view>

class CjeChannel;
class CjeChannelList;
class CjeChannelToolWindow;
class CjeDialog;
class CjeGraphPart;
class CjeGroupWindow;
class CjeSOB;
class CjeSys;
class CjeValueWindow;
struct CjeAnalysisSettings;
struct CjeCaptionEditRequest;

bool CdgRunAnalysisSettings(CjeAnalysisSettings& settings);
bool CdgRunCaption(CjeCaptionEditRequest& request);
std::unique_ptr<CjeChannelToolWindow> CdgOpenTrial(CjeDialog& part, CjeChannelList& values,
                                                   CjeChannel* channel, CjeGraphPart& graph);
std::unique_ptr<CjeChannelToolWindow> CdgOpenSmooth(CjeDialog& part, CjeChannelList& values,
                                                    CjeChannel* channel, CjeGraphPart& graph);
std::unique_ptr<CjeGroupWindow> CdgOpenGroup(CjeDialog& part, CjeSys& sys, CjeSOB* group);
// The value setter for the object, a child of the Model view when one is given (its window
// object), with the style the dialog part kept (1 slider or check box, 0 spin or button).
std::unique_ptr<CjeValueWindow> CdgOpenValue(CjeDialog& part, CjeSOB* object, bool wholeNumbers,
                                             void* modelView, int style);
