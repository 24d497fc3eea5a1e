/*
 * Connects a rich-edit window to OLE so that pasted and dropped objects have storage and the notes
 * decide what a paste takes. The window calls the embedded callback, which forwards to its owner:
 * QueryAcceptData picks a format or hands the data to PasteObject, and GetNewStorage asks for a
 * substorage. These substorages share one in-memory root, created on demand and released after the
 * window is gone. Two free functions at the end convert between the control's character format and
 * the font dialog's, which ChooseSelectionFont uses in both directions.
 */
#include "media/CaaRichEditCtrl.h"

#include "core/CxxFontSpec.h"
#include "core/CxxRichEdit.h"
#include "core/CxxTString.h"
#include "framework/CaadFont.h"
#include "platform/gdi/CDC.h"

#include <algorithm>

namespace {

// The compound file API demands exclusive sharing for substorages, so the root and its children
// can use one mode.
constexpr DWORD kStorageMode = STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE;

// Registering the same name again returns the same number, so calling this on each paste is
// harmless. Registered formats lie within 16 bits, so the cast loses nothing.
CLIPFORMAT Registered(const char16_t* name) {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name));
}

bool Available(IDataObject* data, CLIPFORMAT format) {
    FORMATETC f;
    f.cfFormat = format;
    // QueryGetData asks whether the format could be delivered without rendering it; the exact
    // comparison with S_OK rejects other success codes.
    return data && data->QueryGetData(&f) == S_OK;
}

int ScreenPixelsPerInch() {
    CDC dc;
    if (!dc.CreateIC(u"DISPLAY"))
        return 96;
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    // A value of zero would turn every font height computed from it into 0, which means a default
    // height, so 96 stands in.
    return dpi > 0 ? dpi : 96;
}

} // namespace

// --- the control -------------------------------------------------------------------------------

CaaRichEditCtrl::CaaRichEditCtrl() : m_xRichEditOleCallback(this) {}

CaaRichEditCtrl::~CaaRichEditCtrl() {
    // The window goes first: it holds the callback, which is part of this object, and the
    // OLE interface, which is part of the window.
    ReleaseRichEditOle();
    DestroyWindow();
    // The storages go last because objects in the window may use their substorages until the
    // window is destroyed.
    ReleaseStorages();
}

int CaaRichEditCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CRichEditCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    InstallOleCallback();
    ApplyDefaultFormat();
    return 0;
}

LRESULT CaaRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The notes take every key, Tab and Enter included, also inside a dialog.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

// Covers a control attached to an existing window, which does not pass through OnCreate here. Such
// a control gets the callback but not the default format, which its user must apply.
void CaaRichEditCtrl::PreSubclassWindow() {
    CRichEditCtrl::PreSubclassWindow();
    InstallOleCallback();
}

BOOL CaaRichEditCtrl::InstallOleCallback() {
    if (m_callbackInstalled)
        return TRUE;
    if (!SetOLECallback(&m_xRichEditOleCallback))
        return FALSE;
    // The flag is set after success only, so a refused callback can be tried again by a later
    // call.
    m_callbackInstalled = true;
    return TRUE;
}

void CaaRichEditCtrl::ApplyDefaultFormat() {
    PARAFORMAT2 pf;
    // Measured in twips, 1440 to the inch, 288 is the 0.2 inch tab distance.
    MakeParaFormat(pf, 288);
    SetParaFormat(pf);
    const CxxFontSpec font;
    CHARFORMAT2 cf;
    MakeCharFormat(cf, font.m_logFont, font.m_size * 2);
    SetDefaultCharFormat(cf);
    SetTargetDevice(nullptr, 0);
    // The new bits are added to the present mask so that notifications already asked for are kept.
    SetEventMask(GetEventMask() | ENM_CHANGE | ENM_SELCHANGE);
}

BOOL CaaRichEditCtrl::SetAlignment(int alignment) {
    PARAFORMAT2 pf;
    // The mask names the alignment alone, so indents, tabs and spacing of the selected paragraphs
    // stay as they are.
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = static_cast<WORD>(alignment);
    return SetParaFormat(pf);
}

// The pointer is borrowed: the control keeps the one reference and drops it in ReleaseRichEditOle,
// so callers must not release it. A failed fetch leaves null and is repeated on the next call.
IRichEditOle* CaaRichEditCtrl::GetRichEditOle() {
    if (!m_richEditOle)
        m_richEditOle = GetIRichEditOle();
    return m_richEditOle;
}

void CaaRichEditCtrl::ReleaseRichEditOle() {
    if (m_richEditOle) {
        m_richEditOle->Release();
        m_richEditOle = nullptr;
    }
}

BOOL CaaRichEditCtrl::CreateObjectStorage(IStorage** storage) {
    if (!storage)
        return FALSE;
    *storage = nullptr;
    if (!m_rootStorage) {
        // The second argument makes the global memory go away with the last reference to the lock
        // bytes, so no handle has to be kept.
        if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &m_lockBytes)) || !m_lockBytes) {
            m_lockBytes = nullptr;
            return FALSE;
        }
        if (FAILED(StgCreateDocfileOnILockBytes(m_lockBytes, kStorageMode, 0, &m_rootStorage)) ||
            !m_rootStorage) {
            m_rootStorage = nullptr;
            // Both pointers return to null when the root cannot be made, so the next call starts
            // afresh and lock bytes are not held without a root.
            m_lockBytes->Release();
            m_lockBytes = nullptr;
            return FALSE;
        }
    }
    CxxTString name;
    name.Format(u"REOLEStorage%d", m_storageCount);
    if (name.size() > 49)
        name.resize(49);
    if (FAILED(m_rootStorage->CreateStorage(name.c_str(), kStorageMode, 0, 0, storage)) || !*storage)
        return FALSE;
    // The number advances after success only, so the names in use run without gaps from 0 to
    // m_storageCount - 1, which is the range ReleaseStorages walks.
    ++m_storageCount;
    return TRUE;
}

void CaaRichEditCtrl::ReleaseStorages() {
    // Lock bytes are kept only together with a root, so without a root there is nothing to
    // release.
    if (!m_rootStorage)
        return;
    CxxTString name;
    for (int i = 0; i < m_storageCount; ++i) {
        name.Format(u"REOLEStorage%d", i);
        m_rootStorage->DestroyElement(name.c_str());
    }
    m_rootStorage->Commit(STGC_DEFAULT);
    // The root goes before the lock bytes, since it is the file that lies on them.
    m_rootStorage->Release();
    m_rootStorage = nullptr;
    if (m_lockBytes) {
        m_lockBytes->Release();
        m_lockBytes = nullptr;
    }
}

// Makes an object from the data in up to two attempts, each with its own storage and client site,
// then inserts it. The local references are dropped in every case; after a successful insertion
// the control holds its own.
BOOL CaaRichEditCtrl::PasteObject(IDataObject* data, CLIPFORMAT, HANDLE) {
    BeginWaitCursor();
    REOBJECT object;
    IUnknown* made = nullptr;
    auto prepare = [&] {
        object = REOBJECT();
        object.cp = REO_CP_SELECTION;
        object.dvaspect = DVASPECT_CONTENT;
        object.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
    };
    // Copes with an attempt that stopped at any step by releasing just what was obtained. The
    // pointers are set to null afterwards so that the second attempt cannot release them again.
    auto release = [&] {
        if (object.poleobj)
            object.poleobj->Release();
        if (made)
            made->Release();
        if (object.polesite)
            object.polesite->Release();
        if (object.pstg)
            object.pstg->Release();
        object.poleobj = nullptr;
        object.polesite = nullptr;
        object.pstg = nullptr;
        made = nullptr;
    };
    // A live object first; where there is none (here: always), a static picture.
    auto make = [&](bool staticPicture) {
        IRichEditOle* ole = GetRichEditOle();
        // A substorage made here stays in the root and keeps its number even if the attempt fails
        // later. When the first attempt of a first paste fails after this step, "REOLEStorage0"
        // remains unused and the static picture goes into "REOLEStorage1".
        if (!ole || !CreateObjectStorage(&object.pstg) || ole->GetClientSite(&object.polesite) != S_OK)
            return false;
        const HRESULT hr =
            staticPicture
                ? OleCreateStaticFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, object.polesite,
                                          object.pstg, reinterpret_cast<void**>(&made))
                : OleCreateFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, object.polesite, object.pstg,
                                    reinterpret_cast<void**>(&made));
        if (FAILED(hr) || !made)
            return false;
        if (made->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object.poleobj)) != S_OK)
            return false;
        // The control stores the class identifier with the object, so it must be filled in before
        // InsertObject.
        object.poleobj->GetUserClassID(&object.clsid);
        OleSetContainedObject(object.poleobj, TRUE);
        return true;
    };

    prepare();
    bool ok = make(false);
    if (!ok) {
        release();
        prepare();
        ok = make(true);
    }
    bool inserted = false;
    if (ok && GetRichEditOle()->InsertObject(&object) == S_OK) {
        inserted = true;
        CHARRANGE range;
        SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        // An object takes one character position and the caret ends up behind it: with the caret
        // at 6, the range 5 to 6 selects the object.
        range.cpMin = range.cpMax - 1;
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    release();
    EndWaitCursor();
    return inserted ? TRUE : FALSE;
}

void CaaRichEditCtrl::ChooseSelectionFont(CWnd* parent) {
    if (!GetSafeHwnd())
        return;
    CHARFORMAT2 current;
    // For a selection with mixed formatting the control clears the mask bits of attributes that
    // differ, and CharFormatToLogFont then leaves those at their defaults.
    current.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    GetSelectionCharFormat(current);
    LOGFONT font;
    CharFormatToLogFont(current, ScreenPixelsPerInch(), font);
    CaadFont dialog(&font, CF_SCREENFONTS | CF_EFFECTS | CF_TTONLY, nullptr, parent);
    dialog.m_cf.rgbColors = current.crTextColor;
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONT chosen;
    dialog.GetCurrentFont(&chosen);
    CHARFORMAT2 change;
    // The colour the dialog started from is passed as the previous one, so accepting the dialog
    // without touching the colour leaves the text colours alone.
    LogFontToCharFormat(chosen, dialog.GetSize(), dialog.GetColor(), current.crTextColor, change);
    SetSelectionCharFormat(change);
}

// --- the callback --------------------------------------------------------------------------------

HRESULT CaaRichEditCtrl::XRichEditOleCallback::QueryInterface(REFIID riid, void** out) {
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IRichEditOleCallback) {
        *out = static_cast<IRichEditOleCallback*>(this);
        // The pointer handed out carries a reference of its own, as COM requires; on failure the
        // output is set to null instead.
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The callback is part of the control: its references count the control's, which never
// deletes itself through them.
ULONG CaaRichEditCtrl::XRichEditOleCallback::AddRef() {
    return ++m_owner->m_refs;
}

ULONG CaaRichEditCtrl::XRichEditOleCallback::Release() {
    // The count starts at 1 and stops there: after one AddRef it is 2, one Release brings it back
    // to 1, and a further Release still returns 1.
    return m_owner->m_refs > 1 ? --m_owner->m_refs : 1;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::GetNewStorage(IStorage** storage) {
    // The control calls this when it needs storage for an object itself, for example while reading
    // rich text. Every cause of failure is reported as lack of memory.
    return m_owner->CreateObjectStorage(storage) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::GetInPlaceContext(void**, void**, void*) {
    // Refusing a context means that objects cannot be activated in place inside the notes.
    return E_INVALIDARG;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::ShowContainerUI(BOOL) {
    return E_NOTIMPL;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::QueryInsertObject(CLSID*, IStorage*, LONG) {
    return S_OK;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::DeleteObject(IOleObject*) {
    return S_OK;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD,
                                                               BOOL really, HANDLE metafile) {
    // The control is merely asking, as during a drag, so everything is accepted; the real choice
    // is made when the data is about to be pasted.
    if (!really)
        return S_OK;
    if (!format)
        return E_INVALIDARG;
    const CLIPFORMAT rtf = Registered(CF_RTF);
    const CLIPFORMAT objects = Registered(CF_RETEXTOBJ);
    // Rich text and text the control pastes itself.
    if (*format == rtf || *format == objects || *format == CF_TEXT)
        return S_OK;
    if (*format != 0)
        return m_owner->PasteObject(data, *format, metafile) ? S_FALSE : S_OK;
    // The order is the preference when the caller named no format: a clipboard holding both text
    // and a bitmap gives CF_TEXT, because it stands before CF_DIB.
    const CLIPFORMAT preferred[] = {objects,  rtf,       CF_TEXT,        CF_DIB,
                                    CF_DIBV5, CF_BITMAP, CF_ENHMETAFILE, CF_METAFILEPICT};
    for (CLIPFORMAT f : preferred) {
        if (Available(data, f)) {
            *format = f == objects ? 0 : f;
            return S_OK;
        }
    }
    return m_owner->PasteObject(data, *format, metafile) ? S_FALSE : S_OK;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::GetClipboardData(CHARRANGE* range, DWORD reco,
                                                                IDataObject** data) {
    IRichEditOle* ole = m_owner->GetRichEditOle();
    if (ole && data && ole->GetClipboardData(range, reco, data) == S_OK && *data)
        return S_OK;
    // This result makes the control build its own data object for the copy or drag.
    return E_NOTIMPL;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::GetDragDropEffect(BOOL drag, DWORD keyState, DWORD* effect) {
    if (!drag && effect) {
        const DWORD wanted = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        // The wanted effect replaces the offered set only if it is part of it. With copy and move
        // both offered and no key held, the result is move; with copy alone offered, it stays
        // copy.
        if (*effect & wanted)
            *effect = wanted;
    }
    return S_OK;
}

HRESULT CaaRichEditCtrl::XRichEditOleCallback::GetContextMenu(WORD, IOleObject*, CHARRANGE*, HMENU*) {
    return E_NOTIMPL;
}

// --- the font dialog's conversions -------------------------------------------------------------

void CharFormatToLogFont(const CHARFORMAT2& format, int logPixelsX, LOGFONT& font) {
    // Starting from a zeroed structure ends the face name with a null and leaves unnamed
    // attributes neutral: weight 0 and height 0 let the system choose.
    font = LOGFONT();
    if (format.dwMask & CFM_FACE) {
        std::size_t n = 0;
        // At most LF_FACESIZE - 1 characters are copied, which keeps room for the terminator.
        while (n < LF_FACESIZE - 1 && format.szFaceName[n])
            ++n;
        std::copy(format.szFaceName, format.szFaceName + n, font.lfFaceName);
    }
    if (format.dwMask & CFM_SIZE)
        font.lfHeight = -static_cast<LONG>(format.yHeight * static_cast<double>(logPixelsX) / 1440.0 + 0.5);
    if (format.dwMask & CFM_BOLD)
        font.lfWeight = (format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (format.dwMask & CFM_ITALIC) && (format.dwEffects & CFE_ITALIC);
    font.lfUnderline = (format.dwMask & CFM_UNDERLINE) && (format.dwEffects & CFE_UNDERLINE);
    font.lfStrikeOut = (format.dwMask & CFM_STRIKEOUT) && (format.dwEffects & CFE_STRIKEOUT);
}

void LogFontToCharFormat(const LOGFONT& font, int pointSize, COLORREF chosen, COLORREF previous,
                         CHARFORMAT2& format) {
    format = CHARFORMAT2();
    // Each style is named in the mask even when it is off, so a cleared effect bit removes bold or
    // italic from the selection instead of leaving it.
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    CopyFaceName(font, format);
    format.bPitchAndFamily = font.lfPitchAndFamily;
    // The dialog counts in tenths of a point and the control in twentieths, so 12 points arrive as
    // 120 and leave as 240.
    format.yHeight = pointSize * 2;
    format.dwEffects = FontEffects(font);
    if (chosen != previous) {
        format.dwMask |= CFM_COLOR;
        format.crTextColor = chosen;
    }
}
