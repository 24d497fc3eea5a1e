/*
 * Shows one page of the document's notes in a rich edit control that fills the view, and writes it
 * back when it was edited. ShowPage loads the current page and StorePage returns it to the notes.
 * Page commands, the lock and the window's end store a modified page first, because loading
 * replaces what the editor holds. m_pageLoaded keeps loading from counting as editing, while
 * m_pageModified marks text the notes do not have yet. A second, hidden editor, m_test, serves the
 * check for text in a page. Document hints reload or store the page from outside.
 */
#include "views/window/CvNotes.h"

#include "core/CxxGlobal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "views/window/CvDocSite.h"

#include <algorithm>

namespace {

// The editor tells its owner everything: changes, scrolling, keys and mouse, size
// requests, selection, dropped files, protection, corrections, input methods, language,
// object positions and links.
constexpr DWORD kNotesEventMask = ENM_CHANGE | ENM_UPDATE | ENM_SCROLL | ENM_SCROLLEVENTS | ENM_DRAGDROPDONE |
                                  ENM_KEYEVENTS | ENM_MOUSEEVENTS | ENM_REQUESTRESIZE | ENM_SELCHANGE |
                                  ENM_DROPFILES | ENM_PROTECTED | ENM_CORRECTTEXT | ENM_IMECHANGE |
                                  ENM_LANGCHANGE | ENM_OBJECTPOSITIONS | ENM_LINK;
// Shared by both editors: WS_VISIBLE is added only for the one shown. They start read-only, and
// ApplyLock opens the visible one when the notes are unlocked.
constexpr DWORD kNotesEditStyle =
    WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
// The program's own Notes width in pixels at 96 pixels per inch.
constexpr int kOwnNotesWidth = 280;
// The base the pixel sizes here are scaled from, and the answer when the screen's resolution
// cannot be had.
constexpr int kScreenDpi = 96;

// Waits with the pointer as an hourglass while a page moves between the editor and the notes.
class NotesWaitCursor {
public:
    // Constructor and destructor count up and down by one, so waits may nest and end on every way
    // out of a scope.
    NotesWaitCursor() {
        if (CWinApp* app = AfxGetApp())
            app->DoWaitCursor(1);
    }
    ~NotesWaitCursor() {
        if (CWinApp* app = AfxGetApp())
            app->DoWaitCursor(-1);
    }
    // A copy would count down a second time in its destructor.
    NotesWaitCursor(const NotesWaitCursor&) = delete;
    NotesWaitCursor& operator=(const NotesWaitCursor&) = delete;
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
CxxTString ReplaceAll(CxxTString text, const CxxTString& what, const CxxTString& with) {
    for (std::size_t at = text.find(what); at != CxxTString::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

CvNotes::CvNotes() {
    m_test.m_streamOutFormat = SF_TEXT;
}

CvNotes::~CvNotes() = default;

CRuntimeClass* CvNotes::RuntimeClass() {
    return AfxRuntimeClassOf<CvNotes>("CvNotes");
}

const CCommandMap& CvNotes::ClassCommandMap() {
    // Built once, on the first call, and chained to CView's map for commands not listed here.
    static const CCommandMap map = [] {
        CCommandMap m(&CView::ClassCommandMap());
        m.OnNotify(kEditId, EN_CHANGE, &CvNotes::OnEditChange);
        m.OnRange(ID_EDIT_COPY, ID_EDIT_COPY, &CvNotes::OnEditCommand);
        m.OnRange(ID_EDIT_CUT, ID_EDIT_CUT, &CvNotes::OnEditCommand);
        m.OnRange(ID_EDIT_PASTE, ID_EDIT_PASTE, &CvNotes::OnEditCommand);
        // The range takes in every id from undo to redo; OnEditCommand ignores those it does not
        // know.
        m.OnRange(ID_EDIT_UNDO, ID_EDIT_REDO, &CvNotes::OnEditCommand);
        m.OnUpdate(ID_EDIT_CUT, &CvNotes::OnUpdateCut);
        m.OnUpdate(ID_EDIT_COPY, &CvNotes::OnUpdateCopy);
        m.OnUpdate(ID_EDIT_PASTE, &CvNotes::OnUpdatePaste);
        m.OnUpdate(ID_EDIT_UNDO, &CvNotes::OnUpdateUndo);
        m.OnUpdate(ID_EDIT_REDO, &CvNotes::OnUpdateRedo);
        m.On(ID_TEXT_FONT, &CvNotes::OnFont);
        m.OnUpdate(ID_TEXT_FONT, &CvNotes::OnUpdateUnlocked);
        // The centre id has to lie between left and right to reach these handlers; they tell the
        // three apart by id.
        m.OnRange(ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_RIGHT, &CvNotes::OnAlign);
        m.OnUpdateRange(ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_RIGHT, &CvNotes::OnUpdateAlign);
        // Both ids go to one handler that flips the lock, whichever of them was chosen.
        m.On(ID_VIEW_LOCK_ON, &CvNotes::OnLockToggle);
        m.On(ID_VIEW_LOCK_OFF, &CvNotes::OnLockToggle);
        m.On(ID_NOTES_PAGE_PREV, &CvNotes::OnPagePrevious);
        m.On(ID_NOTES_PAGE_NEXT, &CvNotes::OnPageNext);
        m.On(ID_NOTES_PAGE_ADD, &CvNotes::OnPageAdd);
        m.On(ID_NOTES_PAGE_DELETE, &CvNotes::OnPageDelete);
        m.OnUpdate(ID_NOTES_PAGE_PREV, &CvNotes::OnUpdatePagePrevious);
        m.OnUpdate(ID_NOTES_PAGE_NEXT, &CvNotes::OnUpdatePageNext);
        m.OnUpdate(ID_NOTES_PAGE_ADD, &CvNotes::OnUpdatePageAdd);
        m.OnUpdate(ID_NOTES_PAGE_DELETE, &CvNotes::OnUpdatePageDelete);
        return m;
    }();
    return map;
}

CjeNotes* CvNotes::GetNotes() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CjeNotes*>(&doc->GetNotes()) : nullptr;
}

bool CvNotes::IsLocked() {
    // Without a document there is nothing to write into.
    CjeNotes* notes = GetNotes();
    return !notes || notes->m_locked;
}

// An information context is enough to ask for the resolution without drawing. A context that
// cannot be made, or a reported value of zero, gives 96.
int CvNotes::ScreenDpi(bool horizontal) const {
    CDC dc;
    if (!dc.CreateIC(u"DISPLAY"))
        return kScreenDpi;
    const int dpi = dc.GetDeviceCaps(horizontal ? LOGPIXELSX : LOGPIXELSY);
    return dpi > 0 ? dpi : kScreenDpi;
}

// Scales in floating point and rounds to the nearest pixel: at 144 dots per inch the result is one
// and a half times kTextInset.
int CvNotes::InsetForDpi(int dpi) {
    return static_cast<int>(dpi * kTextInset / static_cast<double>(kScreenDpi) + 0.5);
}

// --- creation and layout -----------------------------------------------------------------------

BOOL CvNotes::PreCreateWindow(CREATESTRUCT& cs) {
    // Keeps the view from painting over the editor that covers it.
    cs.style |= WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

int CvNotes::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetCaption();
    // A negative inset means not worked out yet; LayOut fills it in.
    m_insetLeft = m_insetTop = -1;
    const CRect none(0, 0, 0, 0);
    if (!m_edit.Create(kNotesEditStyle | WS_VISIBLE, none, this, kEditId))
        return -1;
    if (!m_test.Create(kNotesEditStyle, none, this, kTestEditId))
        return -1;
    // A rich edit control sends only the notifications its mask names. Without this, OnEditChange
    // would hear of no edits and OnNotify of no links.
    m_edit.SetEventMask(m_edit.GetEventMask() | kNotesEventMask);
    m_edit.SetAutoURLDetect(TRUE);
    ApplyLock();
    LayOut();
    ShowPage();
    return 0;
}

void CvNotes::ApplyLock() {
    if (m_edit.m_hWnd)
        m_edit.SetReadOnly(IsLocked() ? TRUE : FALSE);
}

void CvNotes::LayOut() {
    if (!m_edit.m_hWnd)
        return;
    GetClientRect(&m_clientRect);
    m_editRect = m_clientRect;
    m_edit.MoveWindow(m_editRect);
    RECT format{};
    m_edit.GetRect(&format);
    // Worked out once: the text stands a little off the window's edges.
    if (m_insetLeft < 0) {
        // Taken once, since a later GetRect may already include the inset and adding it again
        // would push the text further in. While the window has no size the test fails, as with 8
        // against a right edge of 0, and the inset stays -1 for the next layout to try again.
        const int x = format.left + InsetForDpi(ScreenDpi(true));
        if (x < format.right)
            m_insetLeft = x;
    }
    if (m_insetTop < 0) {
        const int y = format.top + InsetForDpi(ScreenDpi(false));
        if (y < format.bottom)
            m_insetTop = y;
    }
    // In a window smaller than the insets the control keeps its own formatting rectangle, as this
    // one would be empty.
    if (m_insetLeft > 0 && m_insetTop > 0 && m_insetLeft < format.right && m_insetTop < format.bottom) {
        format.left = m_insetLeft;
        format.top = m_insetTop;
        m_edit.SetRect(format);
    }
}

void CvNotes::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (m_edit.m_hWnd)
        LayOut();
}

void CvNotes::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    // The view has no text of its own; typing has to reach the editor.
    if (m_edit.m_hWnd)
        m_edit.SetFocus();
}

void CvNotes::OnDestroy() {
    // The child windows still exist while the parent handles its destruction, so this is the last
    // moment to read the editor. The OLE interfaces are let go before the windows they belong to.
    StorePageIfModified();
    m_edit.ReleaseRichEditOle();
    m_test.ReleaseRichEditOle();
    m_edit.DestroyWindow();
    m_test.DestroyWindow();
    CView::OnDestroy();
}

// --- pages -------------------------------------------------------------------------------------

void CvNotes::RefreshObjects() {
    // Makes the embedded objects resizable only while the notes are unlocked. Each object is
    // inserted anew with the changed flag, so this has to run again after the lock changes.
    IRichEditOle* ole = m_edit.GetRichEditOle();
    if (!ole)
        return;
    const bool locked = IsLocked();
    CHARRANGE selection;
    m_edit.GetSel(selection);
    // Runs backwards, so replacing an object does not disturb the indices still to come.
    for (LONG i = ole->GetObjectCount() - 1; i >= 0; --i) {
        REOBJECT object;
        // REO_GETOBJ_POLEOBJ hands over a counted reference, given back at the end of the pass.
        if (ole->GetObject(i, &object, REO_GETOBJ_POLEOBJ) != S_OK || !object.poleobj)
            continue;
        const DWORD flags = locked ? object.dwFlags & ~REO_RESIZABLE : object.dwFlags | REO_RESIZABLE;
        IStorage* storage = nullptr;
        if (m_edit.CreateObjectStorage(&storage)) {
            // The object takes its own place again, with its flag and a storage of its own.
            m_edit.SetSel(object.cp, object.cp + 1);
            REOBJECT again = object;
            again.cp = REO_CP_SELECTION;
            again.pstg = storage;
            again.dwFlags = flags & ~REO_SELECTED;
            ole->InsertObject(&again);
            storage->Release();
        }
        object.poleobj->Release();
    }
    // The loop moved the selection from object to object; the user's own comes back here.
    m_edit.SetSel(selection);
    // A page just shown has nothing to undo.
    m_edit.SendMessage(EM_EMPTYUNDOBUFFER);
}

void CvNotes::ShowPage() {
    NotesWaitCursor wait;
    // While this is false OnEditChange ignores the notifications that loading the page and
    // re-inserting its objects cause. Otherwise merely showing a page would mark the document as
    // modified.
    m_pageLoaded = false;
    if (CjeNotes* notes = GetNotes()) {
        notes->m_pages.PageToControl(m_edit);
        RefreshObjects();
    } else if (m_edit.m_hWnd) {
        m_edit.SetWindowText(u"");
    }
    m_pageLoaded = true;
}

void CvNotes::StorePage() {
    // Writes the editor's text to the notes whether or not it was modified. Without notes or an
    // editor it returns early and leaves m_pageModified as it is.
    CjeNotes* notes = GetNotes();
    if (!notes || !m_edit.m_hWnd)
        return;
    NotesWaitCursor wait;
    // Embedded objects are static pictures here: there is nothing in place to deactivate
    // and nothing of theirs to save.
    if (IRichEditOle* ole = m_edit.GetRichEditOle())
        ole->InPlaceDeactivate();
    notes->m_pages.ControlToPage(m_edit);
    if (notes->m_pages.UpdateHasText(m_edit, m_test))
        if (CvDocSite* site = GetSite())
            site->RecalcMainLayout();
    m_pageModified = false;
}

// Callers may use this before any step that replaces or reads the page; an unmodified page costs
// nothing.
void CvNotes::StorePageIfModified() {
    if (m_pageModified)
        StorePage();
}

// The page number counts from zero but is shown from one: current 1 of 3 puts 2 for %n and 3 for
// %t. With fewer than two pages the plain caption is used, which is also how SetCaption asks for
// it without notes.
CxxTString CvNotes::CaptionFor(int current, int count) {
    if (count < 2)
        return CxxMessages().GetText(IDS_NOTES_CAPTION);
    CxxTString text = CxxMessages().GetText(IDS_NOTES_PAGE_CAPTION);
    text = ReplaceAll(text, u"%n", CxxFormat(u"%d", current + 1));
    return ReplaceAll(text, u"%t", CxxFormat(u"%d", count));
}

void CvNotes::SetCaption() {
    CjeNotes* notes = GetNotes();
    const CxxTString caption =
        notes ? CaptionFor(notes->m_pages.m_currentPage, notes->m_pages.PageCount()) : CaptionFor(0, 0);
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_hWnd) {
        // An unchanged caption is not set again, which spares the title bar a repaint.
        if (frame->GetWindowText() != caption)
            frame->SetWindowText(caption.c_str());
    }
}

// The end of adding or deleting a page. Stepping to another page does without it, as the number of
// pages stays the same and neither focus nor layout has to change.
void CvNotes::AfterPageChange(bool focus) {
    ShowPage();
    if (focus && m_edit.m_hWnd)
        m_edit.SetFocus();
    SetCaption();
    if (CvDocSite* site = GetSite())
        site->RecalcMainLayout();
}

void CvNotes::OnPagePrevious() {
    CjeNotes* notes = GetNotes();
    if (!notes)
        return;
    // Must come before m_currentPage changes: StorePage names no page, so the text would otherwise
    // go to the wrong one.
    StorePageIfModified();
    CaaNotes& pages = notes->m_pages;
    if (pages.m_currentPage <= 0)
        return;
    // Also brings an index beyond the end back into range: current 7 with 3 pages gives 2.
    pages.m_currentPage = std::max(0, std::min(pages.m_currentPage - 1, pages.PageCount() - 1));
    ShowPage();
    SetCaption();
}

void CvNotes::OnPageNext() {
    CjeNotes* notes = GetNotes();
    if (!notes)
        return;
    StorePageIfModified();
    CaaNotes& pages = notes->m_pages;
    // On the last page, or with no pages at all, the command does no more than store.
    if (pages.m_currentPage + 1 >= pages.PageCount())
        return;
    pages.m_currentPage = std::max(0, std::min(pages.m_currentPage + 1, pages.PageCount() - 1));
    ShowPage();
    SetCaption();
}

void CvNotes::OnPageAdd() {
    CjeNotes* notes = GetNotes();
    if (!notes)
        return;
    StorePageIfModified();
    CaaNotes& pages = notes->m_pages;
    // A failure here or in the insertion ends the command before the current page moves or the
    // document is marked as modified.
    if (!pages.EnsurePage(pages.m_currentPage))
        return;
    const int added = pages.InsertPageAfter(pages.m_currentPage);
    if (added < 0)
        return;
    pages.m_currentPage = added;
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    AfterPageChange(true);
}

void CvNotes::OnPageDelete() {
    CjeNotes* notes = GetNotes();
    // The last remaining page cannot be deleted.
    if (!notes || notes->m_pages.PageCount() < 2)
        return;
    // Stored before the question, so after a "No" the page stays on show with its edits already in
    // the notes.
    StorePageIfModified();
    if (CxxGlobal::ShowMessageBox(CxxMessages().GetText(IDS_NOTES_DELETE_PAGE), MB_ICONQUESTION | MB_YESNO) !=
        IDYES)
        return;
    CaaNotes& pages = notes->m_pages;
    pages.DeletePage(pages.m_currentPage);
    // An index now past the end is pulled back: with current 2 and two pages left it becomes 1.
    if (pages.m_currentPage >= pages.PageCount())
        pages.m_currentPage = std::max(0, pages.PageCount() - 1);
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    AfterPageChange(true);
}

void CvNotes::OnLockToggle() {
    CjeNotes* notes = GetNotes();
    if (!notes)
        return;
    // The edits made while the notes were open are stored before the page is loaded again below.
    StorePageIfModified();
    notes->m_locked = !notes->m_locked;
    ApplyLock();
    // The reload runs RefreshObjects, which reads the new lock state to decide whether objects can
    // be resized; it therefore has to follow the flip.
    ShowPage();
    if (CvDocSite* site = GetSite())
        site->RecalcMainLayout();
}

// --- editing -----------------------------------------------------------------------------------

void CvNotes::OnEditChange() {
    if (!m_pageLoaded)
        return;
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    // The text itself reaches the notes only with the next StorePageIfModified.
    m_pageModified = true;
}

BOOL CvNotes::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kEditId && header->code == EN_LINK) {
        const auto* link = reinterpret_cast<const ENLINK*>(lParam);
        // EN_LINK comes for every kind of mouse message over a link, moves included; only
        // releasing the left button opens it.
        if (link->msg == WM_LBUTTONUP) {
            std::u16string address;
            m_edit.GetTextRange(link->chrg.cpMin, link->chrg.cpMax, address);
            if (CvDocSite* site = GetSite())
                site->OpenLink(address);
        }
        // A result of zero lets the editor go on with its own handling of the mouse message.
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CView::OnNotify(wParam, lParam, pResult);
}

// Cut, paste, undo and redo come back as EN_CHANGE when they alter the text, so no flag is set
// here.
void CvNotes::OnEditCommand(UINT id) {
    if (!m_edit.m_hWnd)
        return;
    switch (id) {
    case ID_EDIT_CUT:
        m_edit.SendMessage(WM_CUT);
        break;
    case ID_EDIT_COPY:
        m_edit.SendMessage(WM_COPY);
        break;
    case ID_EDIT_PASTE:
        m_edit.SendMessage(WM_PASTE);
        break;
    case ID_EDIT_UNDO:
        m_edit.SendMessage(EM_UNDO);
        break;
    case ID_EDIT_REDO:
        m_edit.SendMessage(EM_REDO);
        break;
    default:
        break;
    }
}

void CvNotes::OnFont() {
    m_edit.ChooseSelectionFont(this);
    // Set whatever came of the dialog; at worst an unchanged page is stored once more.
    m_pageModified = true;
    m_edit.SetFocus();
}

void CvNotes::OnAlign(UINT id) {
    const int alignment = id == ID_TEXT_ALIGN_RIGHT    ? PFA_RIGHT
                          : id == ID_TEXT_ALIGN_CENTRE ? PFA_CENTER
                                                       : PFA_LEFT;
    m_edit.SetAlignment(alignment);
    // The command may come from a toolbar or menu; the focus returns to the text.
    m_edit.SetFocus();
    m_pageModified = true;
}

// --- command states ----------------------------------------------------------------------------

void CvNotes::OnUpdateCut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLocked() && m_edit.m_hWnd && m_edit.GetSelectionType() != SEL_EMPTY);
}

void CvNotes::OnUpdateCopy(CCmdUI* pCmdUI) {
    // Unlike cutting, copying stays possible while the notes are locked.
    pCmdUI->Enable(m_edit.m_hWnd && m_edit.GetSelectionType() != SEL_EMPTY);
}

void CvNotes::OnUpdatePaste(CCmdUI* pCmdUI) {
    // Zero asks about any clipboard format the editor can take, not a particular one.
    pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanPaste(0));
}

void CvNotes::OnUpdateUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanUndo());
}

void CvNotes::OnUpdateRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_edit.m_hWnd && m_edit.CanRedo());
}

void CvNotes::OnUpdateUnlocked(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLocked());
}

void CvNotes::OnUpdateAlign(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLocked());
    if (!m_edit.m_hWnd)
        return;
    PARAFORMAT2 format;
    format.dwMask = PFM_ALIGNMENT;
    // On return the mask still holds PFM_ALIGNMENT only if all selected paragraphs share one
    // alignment.
    m_edit.GetParaFormat(format);
    const WORD wanted = pCmdUI->m_nID == ID_TEXT_ALIGN_RIGHT    ? PFA_RIGHT
                        : pCmdUI->m_nID == ID_TEXT_ALIGN_CENTRE ? PFA_CENTER
                                                                : PFA_LEFT;
    // The selection's paragraphs differ: neither checked nor clear.
    if (!(format.dwMask & PFM_ALIGNMENT))
        pCmdUI->SetCheck(2);
    else
        pCmdUI->SetCheck(format.wAlignment == wanted ? 1 : 0);
}

void CvNotes::OnUpdatePagePrevious(CCmdUI* pCmdUI) {
    CjeNotes* notes = GetNotes();
    pCmdUI->Enable(notes && notes->m_pages.m_currentPage > 0);
}

void CvNotes::OnUpdatePageNext(CCmdUI* pCmdUI) {
    CjeNotes* notes = GetNotes();
    // With no pages the bound is -1, so the command is disabled then too.
    pCmdUI->Enable(notes && notes->m_pages.m_currentPage < notes->m_pages.PageCount() - 1);
}

void CvNotes::OnUpdatePageAdd(CCmdUI* pCmdUI) {
    // Enabled even without notes; OnPageAdd then returns without doing anything.
    pCmdUI->Enable(TRUE);
}

void CvNotes::OnUpdatePageDelete(CCmdUI* pCmdUI) {
    CjeNotes* notes = GetNotes();
    pCmdUI->Enable(notes && notes->m_pages.PageCount() >= 2);
}

// --- hints -------------------------------------------------------------------------------------

void CvNotes::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    switch (note.hint) {
    // The page is read afresh from the notes, and what the editor held is replaced. The lock is
    // applied too, since it belongs to the notes.
    case CjeHint::None:
        LayOut();
        ApplyLock();
        ShowPage();
        SetCaption();
        return;
    // Brings the notes level with the editor, so that whoever reads them next finds the text typed
    // so far.
    case CjeHint::NotesStoring:
        StorePageIfModified();
        return;
    case CjeHint::ViewActivated: {
        // The hint names the view it is meant for, and other views ignore it.
        const CjeViewActivation* a = note.Activation();
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    }
    default:
        return;
    }
}

// --- the frame's width -------------------------------------------------------------------------

void CvNotes::FrameWidthLimits(int clientWidth, bool ownWidth, int& minimum, int& maximum) {
    // In a client area 1000 pixels wide, the program's own width may run from 200 to 300, a given
    // width from 100 to 400.
    minimum = clientWidth * (ownWidth ? 20 : 10) / 100;
    maximum = clientWidth * (ownWidth ? 30 : 40) / 100;
}

// Sets the frame's width from a and b. With a at zero or below it is the program's own width, 420
// pixels at 144 dots per inch; with b above zero it is a / b inches, so 5 and 2 at 96 give 240;
// otherwise a is already in pixels. Nothing happens unless the frame is an MDI child whose main
// frame has its client window.
void CvNotes::FitFrameWidth(int a, int b) {
    CFrameWnd* frame = GetParentFrame();
    auto* child = dynamic_cast<CMDIChildWnd*>(frame);
    CMDIFrameWnd* main = child ? child->GetMDIFrame() : nullptr;
    if (!frame || !frame->m_hWnd || !main || !main->GetMDIClient() || !main->GetMDIClient()->m_hWnd)
        return;
    const int dpi = ScreenDpi(true);
    const bool own = a <= 0;
    const int wanted = own ? dpi * kOwnNotesWidth / kScreenDpi : (b > 0 ? dpi * a / b : a);
    CRect frameRect, viewClient, mdiClient;
    frame->GetWindowRect(&frameRect);
    GetClientRect(&viewClient);
    main->GetMDIClient()->GetClientRect(&mdiClient);
    // The wanted width is meant for the view, so what the frame adds around it comes on top.
    const int nonClient = std::max(0, frameRect.Width() - viewClient.Width());
    int minimum = 0, maximum = 0;
    FrameWidthLimits(mdiClient.Width(), own, minimum, maximum);
    // std::clamp needs a lower bound no greater than the upper one, hence the inner max. With the
    // own width at 96 dots per inch and 16 pixels of frame, 296 stands in a client area of 1000
    // but becomes 240 in one of 800.
    const int width = std::clamp(wanted + nonClient, minimum, std::max(minimum, maximum));
    // The frame goes to the top left corner of the MDI client area and takes its full height,
    // without being activated or changing its place in the stacking order.
    frame->SetWindowPos(nullptr, 0, 0, width, mdiClient.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
