// The numbered update hints through which the engine document tells its parts and the
// views what changed. The numbers are stored nowhere but are part of the program's
// behaviour (views, bars and dialogs switch on them): never renumber.
#pragma once

enum CjeHint : int {
    kHintNone = 0,
    kHintNewDocument = 1,
    kHintDocumentLoaded = 2,
    kHintPathChanged = 3,
    kHintResetBegin = 6,
    kHintResetEnd = 7,
    kHintClearedForInterface = 8,
    kHintClearedForSensors = 9, // followed by kHintZoomReset
    kHintClearedForCalibration = 10,
    kHintTimespanChanged = 11,
    kHintStartEdited = 12,
    kHintControlEdited = 13,
    kHintTimingUnits = 14,
    kHintTimingParameters = 15,
    kHintTimingSetting = 16,
    kHintTimingSetupType = 17,
    kHintObjectDeleted = 18,        // object: the model object
    kHintTimeChannelWithdrawn = 19, // object: the time channel; handled like 18
    kHintObjectRemoved = 21,        // handled like 18; nothing in the engine sends it
    kHintObjectHidden = 22,         // object: the model object
    kHintObjectShown = 23,          // object: the model object
    kHintIdleTick = 24,
    kHintModeChangeRequested = 25, // object: CjeModeChange, whose veto a receiver may set
    kHintModeChanging = 26,
    kHintModeChanged = 27,
    kHintModified = 28,
    kHintVariableEdited = 29,
    kHintDisplayChanged = 30,
    kHintChannelsChanged = 31,
    kHintAllDataDeleted = 32,
    kHintCalculatedDeleted = 33,
    kHintLastLoggerItemDeleted = 34,
    kHintLastItemDeleted = 35,
    kHintRowsDeleted = 36,
    kHintLoggerStarted = 37,
    kHintRunningTick = 38,
    kHintLoggerStopped = 39,
    kHintLoggerStoppedMonitor = 40,
    kHintPanelChanged = 41,
    kHintCursorFirst = 42,   // 42-53 and 55: cursor and analysis-tool changes
    kHintCursorMovedTo = 45, // object: CjeCursorMove, the old and the new position
    kHintCursorShown = 46,
    kHintCursorHidden = 47,
    kHintCursorCleared = 48,
    kHintCursorReset = 51,
    kHintCursorMoved = 52,
    kHintCursorLast = 53,
    kHintZoneCleared = 54,
    kHintCursorTool = 55,
    kHintScalesChanged = 56,
    kHintAxisChannelChanged = 57,
    kHintTimeUnitChanged = 58,
    kHintViewDisplay = 59,
    kHintConstantsEdited = 60,
    kHintConstantChanged = 61,
    kHintConstantDeleted = 62,
    kHintGroupEdited = 63,
    kHintGroupEdited2 = 64,
    kHintRuleEditorEdited = 65,
    kHintRuleEditorDeleted = 66,
    kHintRuleChanged = 71,
    kHintJoinDisplay = 72,
    kHintPointStyle = 73,
    kHintChannelCreated = 74,
    kHintFormulaCreated = 75,
    kHintConstantCreated = 76,
    kHintGroupCreated = 77,
    kHintRuleCreated = 78,
    kHintPrinterDC = 81, // object: a record holding the printer device context
    kHintModellerChanged = 82,
    kHintTableRows = 83,
    kHintRowAdded = 84,
    kHintTableCompacted = 85,
    kHintOpenModelObject = 86, // object: the visual object, for the Model view
    kHintRepaintModelBox = 87,
    kHintScrollToModelBox = 88,
    kHintDeleteSelectionBegin = 89, // object: the selection list
    kHintDeleteSelectionEnd = 90,
    kHintModelData = 91,
    kHintModelWindow1 = 92,
    kHintModelWindow2 = 93,
    kHintTableEdit1 = 94,
    kHintTableEdit2 = 95,
    kHintZoomView = 96,
    kHintTableEdit3 = 97,
    kHintValueEdited = 98,
    kHintTextChannelChanged = 99,
    kHintRangeSet = 100,
    kHintItemOverwrite = 101, // sender the document, object points to the item index
    kHintItemRecorded = 102,  // sender the document, object points to the item index
    kHintCompactBegin = 103,
    kHintCompactEnd = 104,
    kHintSimpleJoins = 105,
    kHintSmoothJoins = 106,
    kHintFitApplied = 107,
    kHintCursorTool1 = 108,
    kHintCursorTool2 = 109,
    kHintChartParameters = 110,
    kHintChartPosition = 111,
    kHintOptionsChanged = 112,
    kHintNotesStoring = 114,
    kHintCaptionEdited = 116,
    kHintCursorTracking = 118,
    kHintModelData2 = 119,
    kHintModelDataFlag = 123,
    kHintZoomReset = 124,
    kHintNewVariableDrawn = 125,
    kHintVariableAdjusted = 127, // object: {variable, anchor item, item}
    kHintRecordingBegins = 128,  // goes out through the framework document
    kHintViewActivated = 129,
    kHintAxisChannelsSet = 130,
    kHintMovieChanged = 30003,
};

// The record that travels with hints 25, 26 and 27.
struct CjeModeChange {
    int oldMode = 0;
    int newMode = 0;
    bool veto = false;
};

// Whether the Graph, Table and Chart views rebuild their whole contents after the hint.
bool IsRedrawHint(int hint);
