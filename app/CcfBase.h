// The frames and views of the data windows as the templates bind them: the Graph, Table,
// Chart, Notes, Scope, Model and Movie windows, the frame every data window lives in and the
// Model window's frame with its run bar. Each reports every move, size, show and restacking
// to the document, so that its layout follows the screen.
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
#include "views/window/CvModel.h"
#include "views/window/CvMovie.h"
#include "views/window/CvNotes.h"
#include "views/window/CvScope.h"
#include "views/window/CvTable.h"
