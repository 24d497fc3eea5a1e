// The standard and common controls as the program's code addresses them: class names,
// styles, the messages a control answers, the notifications it sends its parent
// (WM_COMMAND codes and WM_NOTIFY records) and the owner-draw records.
#pragma once

#include "platform/base/RichEdit.h" // the edit messages shared with the rich-edit control
#include "platform/base/WinDef.h"
#include "platform/base/WinGdi.h"
#include "platform/base/WinUser.h"

#include <cstdint>

// ---- Class names -----------------------------------------------------------------------------
inline constexpr char16_t WC_BUTTONW[] = u"Button";
// Declared inline, the array is one object across all translation units that include this header.
// Compare class names by content, since a name read back from a window lies in another buffer.
inline constexpr char16_t WC_STATICW[] = u"Static";
inline constexpr char16_t WC_EDITW[] = u"Edit";
inline constexpr char16_t WC_COMBOBOXW[] = u"ComboBox";
inline constexpr char16_t WC_LISTBOXW[] = u"ListBox";
inline constexpr char16_t WC_SCROLLBARW[] = u"ScrollBar";
inline constexpr char16_t TRACKBAR_CLASSW[] = u"msctls_trackbar32";
inline constexpr char16_t UPDOWN_CLASSW[] = u"msctls_updown32";
inline constexpr char16_t PROGRESS_CLASSW[] = u"msctls_progress32";
inline constexpr char16_t WC_TABCONTROLW[] = u"SysTabControl32";
inline constexpr char16_t WC_LISTVIEWW[] = u"SysListView32";
inline constexpr char16_t TOOLTIPS_CLASSW[] = u"tooltips_class32";

// ---- Dialog styles and messages --------------------------------------------------------------
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;
// Numbers counted from WM_USER belong to the window class that receives them. WM_USER + 1 is
// DM_SETDEFID to a dialog, TBM_GETRANGEMIN to a slider, PBM_SETRANGE to a progress bar and
// TTM_ACTIVATE to a tooltip, so a message sent to the wrong kind of window is taken for another
// one.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Stands in the high word of the answer to DM_GETDEFID when the dialog has a default button, whose
// id is then in the low word. An answer of 0 means there is none, so test the high word before
// using the id.
constexpr WORD DC_HASDEFID = 0x534B;
// A non-zero low word of lParam makes wParam the handle of the control to focus. With lParam zero,
// wParam is a direction: zero moves to the next control, non-zero to the previous one.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
// Sent to the owner of a sorted owner-drawn list that keeps no strings, as the control then has
// nothing of its own to order by. The answer is negative, zero or positive, like that of a string
// comparison.
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
// Shared by controls that are not addressed singly, so it cannot be used to look one up. Cut to 16
// bits it reads 0xFFFF, which is unequal to this int.
constexpr int IDC_STATIC = -1;

// ---- Buttons ---------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_USERBUTTON = 0x8;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_PUSHBOX = 0xA;
constexpr DWORD BS_OWNERDRAW = 0xB;
// The button types are values from 0 to 0xF, not flags, so mask the style and compare for
// equality. Testing the bit of BS_CHECKBOX (0x2) alone would also accept BS_GROUPBOX (0x7) and
// BS_OWNERDRAW (0xB).
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
// Both bits of BS_LEFT and BS_RIGHT together (0x100 + 0x200), just as BS_VCENTER is BS_TOP with
// BS_BOTTOM. Check for the centred form first, or a centred button passes for a left-aligned one.
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_TOP = 0x400;
constexpr DWORD BS_BOTTOM = 0x800;
constexpr DWORD BS_VCENTER = 0xC00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_MULTILINE = 0x2000;
// Lets the focus notifications BN_SETFOCUS and BN_KILLFOCUS through to the parent; a button
// without this style does not send them.
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr DWORD BS_FLAT = 0x8000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
// Answers the check state in the low two bits combined with BST_PUSHED and BST_FOCUS. A checked
// button with the focus gives 0x1 + 0x8 = 0x9, so comparing the answer with BST_CHECKED fails;
// BM_GETCHECK gives the check state alone.
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT BCM_FIRST = 0x1600;
// lParam: a SIZE. A multi-line button given a width in cx answers in cy the height its text
// wraps to at that width; otherwise it answers the size that shows its text on one line.
constexpr UINT BCM_GETIDEALSIZE = BCM_FIRST + 0x0001;

constexpr int BST_UNCHECKED = 0x0;
constexpr int BST_CHECKED = 0x1;
constexpr int BST_INDETERMINATE = 0x2;
constexpr int BST_PUSHED = 0x4;
constexpr int BST_FOCUS = 0x8;

// Notification codes are unique within one kind of control, not between kinds: 0 is also
// STN_CLICKED, and 3 is both CBN_SETFOCUS and LBN_SELCANCEL. A WM_COMMAND handler must look at the
// control id as well as the code. Menu commands carry code 0 too, but with a zero lParam where a
// control passes its handle.
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_PAINT = 1;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

// Goes in wParam of BM_SETIMAGE and STM_SETIMAGE to say what kind of handle lParam is. It has to
// agree with the control's style, BS_BITMAP or BS_ICON for a button, SS_BITMAP or SS_ICON for a
// static.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

// ---- Statics ---------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// As with buttons, the static types are values to be compared after masking. SS_ETCHEDVERT (0x11)
// contains the bit of SS_CENTER (0x1) without being centred text.
constexpr DWORD SS_TYPEMASK = 0x1F;
// Shows an ampersand as it is. Without it the ampersand is dropped and the next character
// underlined, which spoils text such as file names.
constexpr DWORD SS_NOPREFIX = 0x80;
// Needed for STN_CLICKED and STN_DBLCLK; a static without it reports no clicks.
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// ---- Edit boxes (the rest is shared with the rich-edit control) ------------------------------
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_LOWERCASE = 0x10;
constexpr DWORD ES_PASSWORD = 0x20;
// Turns away typed characters that are not digits, but pasted text can still bring others in, so
// the text needs checking when it is read.
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETLINECOUNT = 0x00BA;
// Limits what the user can enter, in characters; text set by the program may be longer and is not
// cut. EM_SETLIMITTEXT is a second name for the same number, so a switch cannot have a case for
// both.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_MAXTEXT = 0x0501;

// ---- Combo boxes -----------------------------------------------------------------------------
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
// The three kinds of combo box share two bits, and this one is CBS_SIMPLE and CBS_DROPDOWN
// together. Compare style & 0x3 for equality, since a test for CBS_DROPDOWN alone also accepts a
// drop-down list.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
// Decides what an owner-drawn combo box stores. Without it the lParam of CB_ADDSTRING is kept as
// the item's data rather than copied as text, so whatever it points at must outlive the item.
// LBS_HASSTRINGS does the same for list boxes.
constexpr DWORD CBS_HASSTRINGS = 0x200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x400;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
// Carries no buffer size: the control writes the whole text and a terminating zero. Ask
// CB_GETLBTEXTLEN first and make room for one character more; LB_GETTEXT and LB_GETTEXTLEN pair up
// in the same way.
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
// Matches the beginning of an item, so "Ar" finds "Arial"; CB_FINDSTRINGEXACT needs the whole
// text. The search starts after the index in wParam and wraps round, and -1 searches from the top.
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
// An index of -1 clears the selection and is answered with CB_ERR although it worked. The parent
// gets no CBN_SELCHANGE for a change made this way, so dependent controls have to be updated by
// the caller.
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
// Also a possible item value: CB_GETITEMDATA gives the same answer for a failure and for stored
// data of -1.
constexpr int CB_ERR = -1;

constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
// Comes after the changed text has been shown, while CBN_EDITUPDATE comes before it is drawn.
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

// ---- List boxes ------------------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_MULTIPLESEL = 0x8;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
constexpr DWORD LBS_NOSEL = 0x4000;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
// For multiple-selection lists: wParam says whether to select, lParam which item, with -1 meaning
// all of them. Single-selection lists use LB_SETCURSEL, where the index is in wParam instead.
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
// In a multiple-selection list this is the item with the focus, which need not be selected. Use
// LB_GETSELCOUNT and then LB_GETSELITEMS to learn the selection there.
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr int LB_ERR = -1;

constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// ---- Scroll bar controls ---------------------------------------------------------------------
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// ---- Sliders (trackbars) ---------------------------------------------------------------------
constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_VERT = 0x2;
// Zero, so it cannot be found by a bit test: a slider is horizontal when TBS_VERT is absent.
constexpr DWORD TBS_HORZ = 0x0;
constexpr DWORD TBS_TOP = 0x4;
constexpr DWORD TBS_BOTH = 0x8;
constexpr DWORD TBS_NOTICKS = 0x10;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs both ends into lParam, minimum in the low word and maximum in the high word, which limits
// them to 16 bits. Larger ranges go through TBM_SETRANGEMIN and TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
// The scroll codes a slider reports with WM_HSCROLL or WM_VSCROLL.
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
// This code and TB_THUMBTRACK carry the position in the high word of wParam. With the other codes
// the handler has to ask for it with TBM_GETPOS.
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// ---- Spin buttons (up-down) ------------------------------------------------------------------
constexpr DWORD UDS_WRAP = 0x1;
constexpr DWORD UDS_SETBUDDYINT = 0x2;
constexpr DWORD UDS_ALIGNRIGHT = 0x4;
constexpr DWORD UDS_ALIGNLEFT = 0x8;
// Takes the window just before the spin in z-order as its buddy, so in a dialog the edit box must
// be created directly ahead of it. UDM_SETBUDDY names the buddy outright.
constexpr DWORD UDS_AUTOBUDDY = 0x10;
constexpr DWORD UDS_ARROWKEYS = 0x20;
constexpr DWORD UDS_HORZ = 0x40;
constexpr DWORD UDS_NOTHOUSANDS = 0x80;
// The maximum is in the low word of lParam and the minimum in the high word, the reverse of
// TBM_SETRANGE; both are 16 bits. UDM_SETRANGE32 takes the minimum in wParam and the maximum in
// lParam.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// Common-control notifications have negative numbers, cast here to match the unsigned code in
// NMHDR: -722 becomes 4294966574. Such a code does not fit the 16 bits WM_COMMAND has for one, so
// these come by WM_NOTIFY.
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

// Sent before the position changes: iPos is still the old value and iDelta the proposed step, so 5
// and 1 announce 6. A non-zero answer refuses the step. As in the other notification records, the
// NMHDR comes first, so the lParam of WM_NOTIFY can be read as an NMHDR and cast once the code is
// known.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// ---- Progress bars ---------------------------------------------------------------------------
constexpr DWORD PBS_SMOOTH = 0x1;
constexpr DWORD PBS_VERTICAL = 0x4;
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
// Advances by the step of PBM_SETSTEP and starts again from the minimum after passing the maximum,
// whereas PBM_DELTAPOS stops at the end of the range.
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

// ---- Tab controls ----------------------------------------------------------------------------
constexpr DWORD TCS_BUTTONS = 0x100;
constexpr DWORD TCS_MULTILINE = 0x200;
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Sends the parent neither TCN_SELCHANGING nor TCN_SELCHANGE, so the caller must switch the
// visible page itself.
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
// Converts the rectangle in lParam in place. wParam zero turns the control's area into the page
// area inside it; non-zero finds the control size needed around a given page.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
// Differs from the list view's LVIF_PARAM (0x4). In an LVITEMW mask the value 0x8 means
// LVIF_STATE, so the two families of flags must not be mixed.
constexpr UINT TCIF_PARAM = 0x8;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Comes while the old tab is still selected, and a non-zero answer keeps it there. TCN_SELCHANGE
// follows once the new tab is current.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

struct TCITEMW {
    // Names the fields that count; one filled in without its flag is ignored. LVITEMW and
    // LVCOLUMNW work the same way with their own flags.
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    char16_t* pszText = nullptr;
    // Size of the buffer at pszText when text is read back; when text is set, its terminating zero
    // marks the end.
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

// ---- List views ------------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0;
constexpr DWORD LVS_REPORT = 0x1;
constexpr DWORD LVS_SMALLICON = 0x2;
constexpr DWORD LVS_LIST = 0x3;
constexpr DWORD LVS_TYPEMASK = 0x3;
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// Searches after the index in wParam for an item with the LVNI flags in lParam and answers -1 when
// there is none. Start with -1 and feed each answer back in to walk through a selection.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
// Changes just the bits named in stateMask: LVIS_SELECTED there with a state of 0 deselects the
// item and leaves its focus alone. An index of -1 applies the change to all items.
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
// Creates the row, so iSubItem must be 0; texts of further columns are set afterwards with
// LVM_SETITEMW or LVM_SETITEMTEXTW.
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
// Has to be placed in the left field of the RECT before LVM_GETITEMRECT is sent, as that field
// says which part of the item is wanted.
constexpr int LVIR_BOUNDS = 0;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
// A control let go of the mouse capture it took for a click (a spin after its arrow).
constexpr UINT NM_RELEASEDCAPTURE = static_cast<UINT>(-16);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);

struct LVITEMW {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};

// Moving the selection reports the item that loses it and the item that gains it separately.
// Compare the LVIS_SELECTED bit of uNewState and uOldState to react once, to the gain.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};

// Begins with the same fields in the same order as NMLISTVIEW and adds the keys held down. An
// iItem of -1 means the click hit no item.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

// ---- Tool-bar notifications ----------------------------------------------------------------
// The arrow of a drop-down button was pressed: WM_NOTIFY to the bar's owner with the
// button's command in iItem and the button's rectangle in the bar's client coordinates.
constexpr UINT TBN_DROPDOWN = 0U - 710U;
struct NMTOOLBARW {
    NMHDR hdr;
    int iItem = 0;
    RECT rcButton{0, 0, 0, 0};
};

// ---- Tooltips --------------------------------------------------------------------------------
constexpr UINT TTF_IDISHWND = 0x1;
// Lets the tooltip watch the tool's mouse messages itself. Without it the owner has to pass them
// on with TTM_RELAYEVENT.
constexpr UINT TTF_SUBCLASS = 0x10;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
// Setting a width also makes the tip wrap and honour line breaks; with -1, the initial state, the
// text stays on one line.
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADJUSTRECT = WM_USER + 31;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;
// The platform's own: shows the tip of a tool now at a screen point (lParam a
// TTSHOWTOOLINFO), standing in for the hover the toolkit detected.
constexpr UINT TTM_SHOWTOOLAT = WM_USER + 120;

// Tooltip styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

// The delays of TTM_SETDELAYTIME and TTM_GETDELAYTIME.
constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

// A tool whose text is asked for with TTN_NEEDTEXTW each time it shows.
inline char16_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<char16_t*>(static_cast<std::intptr_t>(-1));

// A tool asks its owner for the tip when it is about to show it: WM_NOTIFY with this record,
// the tool's id in idFrom. The owner writes the text into szText or points lpszText at its
// own; an empty text shows no tip.
constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_NEEDTEXTA = TTN_FIRST - 0;
// Codes run downwards from TTN_FIRST, so this is -530 as a signed number, and the subtraction
// wraps in unsigned arithmetic by design of the language.
constexpr UINT TTN_NEEDTEXTW = TTN_FIRST - 10;
// The tip is about to show (NMHDR, the tool's id in idFrom): a non-zero answer says the
// owner has placed and sized the tip window itself. TTN_POP: the tip was hidden.
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

struct NMTTDISPINFOW {
    NMHDR hdr;
    char16_t* lpszText = nullptr;
    // Holds 79 characters and the terminating zero. Longer text must be given through lpszText, in
    // storage that lives on after the handler returns, so not in a local buffer.
    char16_t szText[80] = {};
    void* hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
using TOOLTIPTEXTW = NMTTDISPINFOW;

// The pair hwnd and uId identifies a tool, so updating or deleting one needs the same two values
// it was added with. lpszText may be LPSTR_TEXTCALLBACKW, a marker and not an address, so compare
// it before reading through it.
struct TOOLINFOW {
    UINT cbSize = sizeof(TOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;
    UINT_PTR uId = 0;
    RECT rect{0, 0, 0, 0};
    void* hinst = nullptr;
    char16_t* lpszText = nullptr;
    LPARAM lParam = 0;
};

struct TTSHOWTOOLINFO {
    TOOLINFOW tool;    // hwnd and uId name the tool
    POINT point{0, 0}; // where the pointer is, in screen coordinates
};

// ---- Owner drawing ---------------------------------------------------------------------------
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// The action bits say why drawing is asked for; how the item should look is in itemState, whose
// ODS bits can be combined.
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_GRAYED = 0x2;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_CHECKED = 0x8;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_DEFAULT = 0x20;
// The item is being drawn in the combo box's selection field, not in its list.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_HOTLIGHT = 0x40;
constexpr UINT ODS_NOACCEL = 0x100;
constexpr UINT ODS_NOFOCUSRECT = 0x200;

// The record of WM_DRAWITEM: hDC draws into the item's control (for menus the menu's
// picture) and rcItem is the area of the item in it.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    // Can be -1 as an unsigned number when the list is empty or nothing is selected. Check for
    // that before asking for the item's text or data; the focus may still need drawing.
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    // Lent for the length of the message: select the original objects back into it before
    // returning.
    HDC hDC = nullptr;
    RECT rcItem{0, 0, 0, 0};
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// The owner answers by writing itemHeight, and for menus itemWidth too. A fixed-height list asks
// once, while it is being created and so before WM_INITDIALOG; a variable-height one asks for each
// item.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
