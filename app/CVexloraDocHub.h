// The command hub's questions, for the bars that show the document's commands and for
// tests: whether the document handles a command and how its item shows now.
#pragma once

#include "engine/analysis/CjeChartFormat.h"
#include "platform/base/AfxTypes.h"

class CVexloraDoc;

struct HubState {
    bool enabled = true;
    bool checked = false;
};

bool HubHandles(UINT id);
// False for a command the document handles without an update rule of its own: the
// framework then shows it enabled.
bool HubUpdateState(CVexloraDoc& doc, UINT id, HubState& state);

// The Graph's pane layouts in the order the pane command cycles them.
int NextPaneLayout(int layout);
// A graph format with its right axis taken away, for layouts of more than one pane.
ChartFormat FormatWithoutRightAxis(ChartFormat format);
int PaneCountOfLayout(int layout);
