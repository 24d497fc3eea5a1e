// The frames and views of the data windows as the templates bind them. The Graph, Table,
// Chart, Notes, Scope and Movie windows, the frame every data window lives in and the Model
// window's frame with its run bar are the real ones; the other windows are empty views
// titled by their template until theirs take their place. What they do already is what the
// document's window management relies on: they report every move, size, show and
// restacking to the document so its layout follows the screen.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/docview/CView.h"
#include "views/window/CcfBase.h"
#include "views/window/CcfModel.h"
#include "views/window/CcfMovie.h"
#include "views/window/CcfNotes.h"
#include "views/window/CcfScope.h"
#include "views/window/CcfTable.h"
#include "views/window/CvChart.h"
#include "views/window/CvGraph.h"
#include "views/window/CvMovie.h"
#include "views/window/CvNotes.h"
#include "views/window/CvScope.h"
#include "views/window/CvTable.h"

// The views: the data windows' stand-ins draw nothing yet.
class CvDataStandIn : public CView {
public:
    void OnDraw(CDC*) override {}

protected:
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;
};

class CvModel : public CvDataStandIn {
public:
    static CRuntimeClass* RuntimeClass();
};
