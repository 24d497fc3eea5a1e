// The rich-edit control's interface as the program's code speaks it: messages, stream
// formats and callbacks, character and paragraph format records, notifications. The
// numbers are the control's own, so code written against it reads as it always has.
#pragma once

#include "platform/base/WinDef.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

// --- messages ------------------------------------------------------------------------------
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_CANPASTE = 0x0432;
constexpr UINT EM_EXGETSEL = 0x0434;
constexpr UINT EM_EXLIMITTEXT = 0x0435;
constexpr UINT EM_EXSETSEL = 0x0437;
constexpr UINT EM_GETCHARFORMAT = 0x043A;
constexpr UINT EM_GETEVENTMASK = 0x043B;
constexpr UINT EM_GETOLEINTERFACE = 0x043C;
constexpr UINT EM_GETPARAFORMAT = 0x043D;
constexpr UINT EM_HIDESELECTION = 0x043F;
constexpr UINT EM_SELECTIONTYPE = 0x0442;
constexpr UINT EM_SETBKGNDCOLOR = 0x0443;
constexpr UINT EM_SETCHARFORMAT = 0x0444;
constexpr UINT EM_SETEVENTMASK = 0x0445;
constexpr UINT EM_SETOLECALLBACK = 0x0446;
constexpr UINT EM_SETPARAFORMAT = 0x0447;
constexpr UINT EM_SETTARGETDEVICE = 0x0448;
constexpr UINT EM_STREAMIN = 0x0449;
constexpr UINT EM_STREAMOUT = 0x044A;
constexpr UINT EM_GETTEXTRANGE = 0x044B;
constexpr UINT EM_REDO = 0x0454;
constexpr UINT EM_CANREDO = 0x0455;
constexpr UINT EM_AUTOURLDETECT = 0x045B;
constexpr UINT EM_GETAUTOURLDETECT = 0x045C;
constexpr UINT EM_GETTEXTLENGTHEX = 0x045F;

// --- styles --------------------------------------------------------------------------------
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// --- notifications (codes and the event mask that lets them through) -------------------------
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_LINK = 0x070B;

constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_SCROLLEVENTS = 0x00000008;
constexpr DWORD ENM_DRAGDROPDONE = 0x00000010;
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_DROPFILES = 0x00100000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_CORRECTTEXT = 0x00400000;
constexpr DWORD ENM_IMECHANGE = 0x00800000;
constexpr DWORD ENM_LANGCHANGE = 0x01000000;
constexpr DWORD ENM_OBJECTPOSITIONS = 0x02000000;
constexpr DWORD ENM_LINK = 0x04000000;

// The window class of rich-edit controls.
inline constexpr char16_t RICHEDIT_CLASSW[] = u"RichEdit20W";

// --- selections ----------------------------------------------------------------------------
struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// EN_SELCHANGE and EN_LINK come to the parent as WM_NOTIFY with these records; EN_CHANGE
// as WM_COMMAND.
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp = 0;
};

struct ENLINK {
    NMHDR nmhdr;
    UINT msg = 0; // the mouse message over the link
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg; // the link's text
};

struct TEXTRANGEW {
    CHARRANGE chrg;
    LPWSTR lpstrText = nullptr; // room for the range and a terminating zero
};

constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_OBJECT = 0x0002;
constexpr WORD SEL_MULTICHAR = 0x0004;
constexpr WORD SEL_MULTIOBJECT = 0x0008;

// --- clipboard -----------------------------------------------------------------------------
// The names under which rich text, alone and with its objects, is registered.
inline constexpr const char16_t* CF_RTF = u"Rich Text Format";
inline constexpr const char16_t* CF_RETEXTOBJ = u"RichEdit Text and Objects";

// --- streams -------------------------------------------------------------------------------
constexpr UINT SF_TEXT = 0x0001;
constexpr UINT SF_RTF = 0x0002;
constexpr UINT SF_RTFNOOBJS = 0x0003;
constexpr UINT SF_TEXTIZED = 0x0004;
constexpr UINT SF_UNICODE = 0x0010;
constexpr UINT SFF_PLAINRTF = 0x4000;
constexpr UINT SFF_SELECTION = 0x8000;

// The control calls back for each block: stream in asks for up to cb bytes and learns in
// *pcb how many came (0 ends the stream); stream out hands over cb bytes and learns in *pcb
// how many were taken. A non-zero answer stops the stream and lands in dwError.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);

struct EDITSTREAM {
    DWORD_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// --- character formats ---------------------------------------------------------------------
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_SUBSCRIPT = 0x00030000;
constexpr DWORD CFM_SUPERSCRIPT = CFM_SUBSCRIPT;
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;

constexpr DWORD CFE_BOLD = CFM_BOLD;
constexpr DWORD CFE_ITALIC = CFM_ITALIC;
constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
constexpr DWORD CFE_STRIKEOUT = CFM_STRIKEOUT;
constexpr DWORD CFE_PROTECTED = CFM_PROTECTED;
constexpr DWORD CFE_LINK = CFM_LINK;
constexpr DWORD CFE_SUBSCRIPT = 0x00010000;
constexpr DWORD CFE_SUPERSCRIPT = 0x00020000;
constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;

struct CHARFORMAT2W {
    UINT cbSize = sizeof(CHARFORMAT2W);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0; // twips
    LONG yOffset = 0; // twips, positive up
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    WCHAR szFaceName[LF_FACESIZE] = {0};
    WORD wWeight = 0;
    SHORT sSpacing = 0;
    COLORREF crBackColor = 0;
    DWORD lcid = 0;
    DWORD dwReserved = 0;
    SHORT sStyle = 0;
    WORD wKerning = 0;
    BYTE bUnderlineType = 0;
    BYTE bAnimation = 0;
    BYTE bRevAuthor = 0;
    BYTE bReserved1 = 0;
};
using CHARFORMAT2 = CHARFORMAT2W;

// --- paragraph formats ---------------------------------------------------------------------
constexpr int MAX_TAB_STOPS = 32;

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_RTLPARA = 0x00010000;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;

constexpr WORD PFE_RTLPARA = 0x0001;

constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

constexpr WORD PFN_BULLET = 1;

struct PARAFORMAT2 {
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    LONG dxStartIndent = 0; // first line, twips
    LONG dxRightIndent = 0;
    LONG dxOffset = 0; // later lines, relative to the first
    WORD wAlignment = 0;
    SHORT cTabCount = 0;
    LONG rgxTabs[MAX_TAB_STOPS] = {0}; // position in the low 24 bits, type in bits 24 to 27
    LONG dySpaceBefore = 0;
    LONG dySpaceAfter = 0;
    LONG dyLineSpacing = 0;
    SHORT sStyle = 0;
    BYTE bLineSpacingRule = 0;
    BYTE bOutlineLevel = 0;
    WORD wShadingWeight = 0;
    WORD wShadingStyle = 0;
    WORD wNumberingStart = 0;
    WORD wNumberingStyle = 0;
    WORD wNumberingTab = 0;
    WORD wBorderSpace = 0;
    WORD wBorderWidth = 0;
    WORD wBorders = 0;
};
