// The analysis cursor's tool modes, as documents store them: the graph's cursor data and the
// engine document's cursors keep the number, and the graph, the engine, the views and the
// program's commands compare it by these names. Never renumber: stored files hold them.
#pragma once

// The interval bit combines with one analysis tool from ratio to steps: their "2" forms are
// the same tools with the interval shown as well.
enum ToolMode {
    kToolOff = 0,
    kToolCursor = 1,        // readings at one point
    kToolGradient = 2,      // gradient at one point
    kToolZoom = 3,          // zoom rectangle
    kToolXReading = 4,      // a vertical line at a free x value
    kToolXYReading = 5,     // reading at a free point
    kToolFree = 6,          // a caption placed freely on the graph
    kToolZone = 7,          // zone rectangle
    kToolEnd = 9,           // refused: setting it only ends the current mode
    kToolVariable = 10,     // a model variable drawn with the mouse
    kToolChartCaption = 11, // a caption placed on the chart; the graph's cursor has no such mode
    kToolInterval = 16,
    kToolRatio = 32,
    kToolRatio2 = kToolRatio | kToolInterval,
    kToolArea = 64,
    kToolArea2 = kToolArea | kToolInterval,
    kToolChange = 128,
    kToolChange2 = kToolChange | kToolInterval,
    kToolRate = 256,
    kToolRate2 = kToolRate | kToolInterval,
    kToolAverage = 512,
    kToolAverage2 = kToolAverage | kToolInterval,
    kToolReadings = 1024,
    kToolReadings2 = kToolReadings | kToolInterval,
    kToolDifference = 2048,
    kToolDifference2 = kToolDifference | kToolInterval,
    kToolSteps = 4096,
    kToolSteps2 = kToolSteps | kToolInterval,
    // Every analysis tool's bit with the interval bit.
    kToolAnalysisBits = kToolInterval | kToolRatio | kToolArea | kToolChange | kToolRate | kToolAverage |
                        kToolReadings | kToolDifference | kToolSteps,
};

// The modes whose cursor shows an analysis value: the interval alone, or one analysis tool
// with or without the interval.
inline bool IsAnalysisToolMode(int mode) {
    switch (mode) {
    case kToolInterval:
    case kToolRatio:
    case kToolRatio2:
    case kToolArea:
    case kToolArea2:
    case kToolChange:
    case kToolChange2:
    case kToolRate:
    case kToolRate2:
    case kToolAverage:
    case kToolAverage2:
    case kToolReadings:
    case kToolReadings2:
    case kToolDifference:
    case kToolDifference2:
    case kToolSteps:
    case kToolSteps2:
        return true;
    default:
        return false;
    }
}

// The tool whose title heads the cursor's read-out, the interval bit aside: the mouse tools
// that read at one point (the cursor, zoom, zone, captions, a drawn variable) head it
// "Readings". The Analysis menu ticks this tool, so that the tick and the heading agree: the
// zoom and zone modes carry the gradient's bit, yet they read no gradient.
inline int HeadedToolOfMode(int mode) {
    const int tool = mode & ~kToolInterval;
    switch (tool) {
    case kToolCursor:
    case kToolZoom:
    case kToolFree:
    case kToolZone:
    case kToolEnd:
    case kToolVariable:
    case kToolChartCaption:
    case kToolReadings:
        return kToolReadings;
    default:
        return tool;
    }
}
