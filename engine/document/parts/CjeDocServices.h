// What a document needs from the program around it, other than questions to the user: the
// parts it is made of, the user's profile values, the connected interface's inputs and
// timespans, the clock and the keyboard, the model language's share of a recalculation, and
// the main window's bars, status bar and screens that the loggers, cursors and scope drive.
//
// The program implements every member and hands the implementation to each document it makes;
// tests give one recording double. A member the program forgets is a compile error, so no
// document can run on a silent stand-in by accident.
//
// The main window's pieces are answered as pointers: null is a real state (a document that
// has no main window, such as one read by a tool), and the engine then shows nothing. Types
// of the engine's higher layers are only named here; their headers stay above this one.
#pragma once

#include "engine/document/parts/CjeDocMode.h"

#include <cstdint>
#include <memory>

class CjdTimespanList;
class CjeCursorStatus;
class CjeDoc;
struct CjeDocPartCreators;
class CjeFace;
class CjeFrameBars;
struct CjeInputInfo;
class CjeLoggerHost;
class CjeScopeLink;
class CjeScopeScreen;
class CjeTimerHost;
class CjeVariableTexts;

class CjeDocServices {
public:
    // The profile's own defaults, for objects that belong to no document.
    static constexpr int kDefaultLabelStyle = 1;
    static constexpr CjeDocMode kDefaultDocumentMode = CjeDocMode::Modelling;

    virtual ~CjeDocServices() = default;

    // --- the document's parts ---
    // How the document makes the parts the engine cannot make itself (Table, Chart, the
    // interface part, the loggers, ...); a creator left empty makes the neutral stand-in.
    virtual const CjeDocPartCreators& PartCreators() = 0;

    // --- the user's profile ---
    // The "Label" value of section "Option" and the document mode of section "Document"
    // (the profile keeps the mode's number; a number no mode has reads as modelling).
    virtual int LabelStyle() = 0;
    virtual CjeDocMode DocumentMode() = 0;
    virtual void SetDocumentMode(CjeDocMode mode) = 0;
    // The no-limit flag of the profile's default timespan: a new time channel takes it over
    // the interface's defaults.
    virtual int DefaultNoLimit() = 0;

    // --- the connected interface ---
    // The input of that index in the interface's list; false when there is none.
    virtual bool FindInput(int index, CjeInputInfo& info) = 0;
    // The timespans the interface offers; false when it cannot give a list.
    virtual bool TimespanList(CjdTimespanList& list) = 0;
    // True while the interface is busy with a run that streams: redraw throttles thin out
    // their updates then.
    virtual bool FaceIsStreaming() = 0;
    // The interface the document's loggers record from and its parts show; null while the
    // program has none up (a document read by a tool), and the loggers then refuse to start.
    virtual CjeFace* Face() = 0;

    // --- the system ---
    // Seconds since 1970: the start date of a recording and the seed of the formulas'
    // generator.
    virtual std::int64_t CalendarNow() = 0;
    // Whether the Ctrl key is held while a command runs.
    virtual bool IsCtrlKeyDown() = 0;

    // --- the model language ---
    // The empty table of rule phrases of a new variable; null leaves the variable without
    // one (storing a layout that holds one then fails rather than writing a bad file).
    virtual std::unique_ptr<CjeVariableTexts> MakeVariableTexts() = 0;
    // Bracket the item loop of a recalculation: the language may compute formula columns a
    // block of items ahead of the loop, and forgets them when the loop ends.
    virtual void BeginRecalcPass(CjeDoc& doc, int count) = 0;
    virtual void EndRecalcPass(CjeDoc& doc) = 0;

    // --- the main window ---
    // After the options changed the main frame saves its tool-bar state and lays out its
    // bars again.
    virtual void RelayoutBars() = 0;
    // The status bar's playback thumb, a fraction from 0 to 1; false without one.
    virtual bool PlaybackThumbPosition(double& fraction) = 0;
    // The status bar, control panel and command queue as the loggers drive them.
    virtual CjeLoggerHost* LoggerHost() = 0;
    // The interface's gate events and the control panel's gates and lamps of a timing run;
    // null reads the events from the connected interface and shows nothing.
    virtual CjeTimerHost* TimerHost() = 0;
    // The main frame's bars as the document's panel, Bars and Digits parts fill them.
    virtual CjeFrameBars* FrameBars() = 0;
    // The status bar's progress and Cursor pane as the cursors drive them.
    virtual CjeCursorStatus* CursorStatus() = 0;
    // The live interface as the scope uses it; null talks to the connected interface.
    virtual CjeScopeLink* ScopeLink() = 0;
    // The main frame's scope screen; null succeeds at every request and shows nothing.
    virtual CjeScopeScreen* ScopeScreen() = 0;
    // The program's replay duration in milliseconds, shared by every document.
    virtual std::int32_t ReplayDuration() = 0;
    virtual void SetReplayDuration(std::int32_t durationMs) = 0;
};
