// Owner-drawn and custom-drawn controls: the custom-drawing records a control hands to the
// code that draws it, and the classic 3-D edge and frame drawing that owner-drawn controls
// share with the standard ones.
#pragma once

#include "platform/base/WinCtrls.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

// Button styles, button notifications and the owner-drawing records come from WinCtrls.h;
// this state is the one owner-drawn controls add.
constexpr UINT ODS_INACTIVE = 0x80;

// Custom drawing (NM_CUSTOMDRAW through WM_NOTIFY).
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);

constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr DWORD CDDS_POSTPAINT = 0x2;
constexpr DWORD CDDS_PREERASE = 0x3;
constexpr DWORD CDDS_POSTERASE = 0x4;

constexpr UINT CDIS_SELECTED = 0x1;
constexpr UINT CDIS_GRAYED = 0x2;
constexpr UINT CDIS_DISABLED = 0x4;
constexpr UINT CDIS_CHECKED = 0x8;
constexpr UINT CDIS_FOCUS = 0x10;
constexpr UINT CDIS_DEFAULT = 0x20;
constexpr UINT CDIS_HOT = 0x40;

constexpr LRESULT CDRF_DODEFAULT = 0x0;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    DWORD_PTR dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// A tooltip's custom drawing: the DrawText flags it is about to use; with DT_CALCRECT the
// tip asks for its text rectangle, which the handler may set in nmcd.rc.
struct NMTTCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    UINT uDrawFlags = 0;
};
using LPNMTTCUSTOMDRAW = NMTTCUSTOMDRAW*;

// DrawEdge: which lines (inner and outer, raised or sunken) and which sides.
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BDR_RAISEDINNER = 0x4;
constexpr UINT BDR_SUNKENINNER = 0x8;
constexpr UINT BDR_OUTER = 0x3;
constexpr UINT BDR_INNER = 0xC;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x1;
constexpr UINT BF_TOP = 0x2;
constexpr UINT BF_RIGHT = 0x4;
constexpr UINT BF_BOTTOM = 0x8;
constexpr UINT BF_RECT = 0xF;
constexpr UINT BF_MIDDLE = 0x800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// DrawFrameControl.
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONPUSH = 0x10;
constexpr UINT DFCS_INACTIVE = 0x100;
constexpr UINT DFCS_PUSHED = 0x200;
constexpr UINT DFCS_CHECKED = 0x400;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// A 3-D edge in the system colours: raised lines light at the top and left, sunken ones
// dark. With BF_MIDDLE the inside is filled with the button face; with BF_ADJUST the
// rectangle shrinks to the inside of the lines drawn.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// The classic push-button frame: a raised two-line edge on a button-face middle, or when
// pushed a dark line with a shadow line inside. DFCS_ADJUSTRECT shrinks the rectangle to the
// content area. Only DFC_BUTTON with DFCS_BUTTONPUSH is drawn; other kinds answer FALSE.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// The keyboard repeat speed setting, 0 (slowest, about 2.5 a second) to 31 (about 30).
int GetKeyboardRepeatSpeed();
