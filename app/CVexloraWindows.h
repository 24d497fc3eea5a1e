// The data windows, one row each: everything the program does by a window's kind (its
// template, frame and view, its record in the stored layouts, its picture and print choice,
// its tool-bar button and the commands that open it or take its picture) reads its row, so
// that a new data window is a row here plus its view and its drawing.
#pragma once

#include "framework/CaaWindowKind.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <span>

class CDocTemplate;
struct CRuntimeClass;

// How a window stands in the layouts a document stores.
enum class WindowLayoutRule : std::uint8_t {
    None,          // no record: the window is not part of a stored layout
    Restored,      // a record in every layout; the window comes back when a document opens
    WithMovie,     // a record; the window comes back only with a document that carries a movie
    WhenModelling, // a record; the window comes back only with a modelling document
};

struct DataWindowRow {
    WindowKind kind;
    // The template's resource id (its title, menu and icon) and the classes it makes.
    UINT templateId;
    CRuntimeClass* (*frame)();
    CRuntimeClass* (*view)();
    WindowLayoutRule layout;
    // The text that names a picture file saved from the window; 0 when it has no picture.
    UINT pictureText;
    // The Copy Picture and Save Picture commands of the Edit menu; 0 when the window's
    // pictures are taken by commands of its own.
    UINT copyPicture;
    UINT savePicture;
    // The window's button in the Print dialog, 0 when it is never printed from there, and
    // whether the dialog offers the button (a button not offered stays hidden).
    int printButton;
    bool printOffered;
    // The picture of the window's own button in the main tool bar's strip; -1 for none.
    int toolImage;
    // The commands that open the window (or bring it forward); 0 for none.
    UINT windowCommand;
    UINT windowCommandAgain;

    // Every column given, so that a row cannot be left half filled.
    constexpr DataWindowRow(WindowKind kind_, UINT templateId_, CRuntimeClass* (*frame_)(),
                            CRuntimeClass* (*view_)(), WindowLayoutRule layout_, UINT pictureText_,
                            UINT copyPicture_, UINT savePicture_, int printButton_, bool printOffered_,
                            int toolImage_, UINT windowCommand_, UINT windowCommandAgain_)
        : kind(kind_), templateId(templateId_), frame(frame_), view(view_), layout(layout_),
          pictureText(pictureText_), copyPicture(copyPicture_), savePicture(savePicture_),
          printButton(printButton_), printOffered(printOffered_), toolImage(toolImage_),
          windowCommand(windowCommand_), windowCommandAgain(windowCommandAgain_) {}

    bool HasLayoutRecord() const { return layout != WindowLayoutRule::None; }
    bool IsPrinted() const { return printButton != 0; }
};

// The rows in the order of a default layout.
std::span<const DataWindowRow> DataWindowRows();
// The row of a kind, null for a kind that has no data window (the frame, the bars, None).
const DataWindowRow* DataWindowRowOf(WindowKind kind);
// The row whose window command (or its second number) is the id, null for none.
const DataWindowRow* DataWindowRowOfWindowCommand(UINT id);
// The row whose Copy Picture or Save Picture command is the id, null for none.
const DataWindowRow* DataWindowRowOfPictureCommand(UINT id);

// The application's template of a data window's kind; null for a kind without a data window
// or without an application.
CDocTemplate* GetTemplateOfKind(WindowKind kind);

// Whether the kind has a record in the stored layouts (Graph to Movie; the Scope has a
// window but no record).
bool IsLayoutWindowKind(WindowKind kind);
