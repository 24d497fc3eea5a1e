// The window and bar layout that every document stores at its end: where each data window
// stood, where the control bars were docked or floating, the sizes of the two resizable
// bars, and the screen the layout was taken on. The records are plain data; the main frame
// fills them when a document is saved and applies them when one is opened.
#pragma once

#include "framework/CaaWindowKind.h"
#include "platform/base/WinDef.h"

#include <vector>

class CxxArchive;
class CxxDynamic;
class CDockState;

// One frame window.
struct CaaWin {
    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool m_placed = false; // the window rectangle was taken from a normal (not zoomed) window
    WindowKind m_kind = WindowKind::None;
    bool m_visible = false;
    bool m_maximised = false;
    bool m_minimised = false;
    RECT m_rectWindow{}; // screen coordinates
    RECT m_rectClient{}; // the view's client area, screen coordinates
    int m_reserved[5]{};
};

// One control bar, for layouts that carry no dock state.
struct CaaBar {
    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    WindowKind m_kind = WindowKind::None;
    bool m_visible = false;
    bool m_floating = true;
    int m_dockSide = 0; // 0 none, 1 left, 2 top, 3 right, 4 bottom
    // The first rectangle is where the bar goes when docked (a position hint); the top-left
    // corner of the second is where it floats.
    RECT m_rectDock{};
    RECT m_rectFloat{};
    int m_reserved[5]{};
};

// The three sizes of a resizable docking bar.
struct CaaSCBBar {
    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    WindowKind m_kind = WindowKind::None;
    SIZE m_szHorz{};
    SIZE m_szVert{};
    SIZE m_szFloat{};
};

// One entry of a frame's dock state (CControlBarInfo).
struct CaaMFCBar {
    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    int m_barId = 0;
    bool m_visible = false;
    bool m_floating = false;
    bool m_horz = false;
    bool m_dockBar = false; // not stored: a record read back has it false
    POINT m_pointPos{-1, -1};
    int m_mruWidth = 32767;
    bool m_docking = false;
    // Stored only with m_docking.
    int m_mruDockId = 0;
    RECT m_rectMRUDockPos{};
    int m_mruFloatStyle = 0;
    POINT m_ptMRUFloatPos{};
    std::vector<int> m_barIds;
};

class CaaMFCBars {
public:
    virtual ~CaaMFCBars() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void FromDockState(const CDockState& state);
    void MakeDockState(CDockState& state) const;

    bool m_valid = false;
    std::vector<CaaMFCBar> m_bars;
    SIZE m_screen{};
};

class CaaSCBBars {
public:
    virtual ~CaaSCBBars() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool m_valid = false;
    std::vector<CaaSCBBar> m_bars;
};

class CaaWins {
public:
    virtual ~CaaWins() = default;
    // Always writes the newest layout; reads every older one.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Reads a layout into this one only when the whole of it reads; a damaged layout leaves
    // this one as it was (the document then opens with its default layout). False when the
    // stored layout was refused.
    bool LoadOrKeep(CxxArchive& ar);

    // Index of the first window record of the kind, or -1.
    int FindById(WindowKind kind) const;
    // Empties the bar and window records and marks the dock state and bar sizes not valid,
    // so a reader of this layout leaves the bars where they are.
    void RemoveAll();

    CaaMFCBars m_dockState;
    CaaSCBBars m_barSizes;
    std::vector<CaaBar> m_bars;
    std::vector<CaaWin> m_wins;
    bool m_tiled = false;
    WindowKind m_tiledKind = WindowKind::None;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_workWidth = 0;
    int m_workHeight = 0;
    int m_dpiX = 96;
    int m_dpiY = 96;
};

// The screen in pixels; the full-screen client width; the full-screen client height plus a
// caption, which is what a maximised main window covers.
int GetScreenWidth();
int GetScreenHeight();
int GetFullScreenWidth();
int GetFullScreenHeight();

void CaaRegisterLayoutClasses();
