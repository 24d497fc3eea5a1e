// The rich-edit control: formatted text with pictures and embedded objects, streamed in
// and out as RTF or plain text through the caller's callbacks, with the control's own
// character and paragraph format records, selection, undo, clipboard and the OLE callback
// through which its owner decides about objects, pastes and drops.
#pragma once

#include "platform/Ole.h"
#include "platform/RichEdit.h"

#include <functional>
#include <memory>
#include <string>

class CWnd;
namespace richedit {
class RichEditWidget;
}

// A notification of the control for its owner: EN_CHANGE, EN_SELCHANGE (chrg, seltyp) and
// EN_LINK (msg, wParam, lParam of the mouse message; chrg the link's text), each only when
// the event mask lets it through.
struct RichEditNotify {
    UINT code = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg;
    WORD seltyp = 0;
};

class CRichEditCtrl {
public:
    CRichEditCtrl();
    CRichEditCtrl(const CRichEditCtrl&) = delete;
    CRichEditCtrl& operator=(const CRichEditCtrl&) = delete;
    virtual ~CRichEditCtrl();

    // The control's window; hidden unless the style has WS_VISIBLE.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();
    // Whether the window exists: messages to a control without one do nothing and answer 0.
    bool HasWindow() const;
    UINT GetDlgCtrlID() const { return m_id; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    void SetSel(CHARRANGE& cr);
    void SetSel(long nStartChar, long nEndChar);
    WORD GetSelectionType() const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    DWORD GetDefaultCharFormat(CHARFORMAT2& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT2& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
    DWORD GetParaFormat(PARAFORMAT2& pf) const;
    BOOL SetParaFormat(PARAFORMAT2& pf);
    long GetTextLength() const;
    // The text of nFirst..nLast, paragraphs ending in CR, objects as U+FFFC.
    int GetTextRange(int nFirst, int nLast, std::u16string& text) const;
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    BOOL SetTargetDevice(HANDLE hDC, long lLineWidth);
    BOOL SetAutoURLDetect(BOOL bEnable = TRUE);
    void GetRect(RECT* lpRect) const;
    void SetRect(const RECT& rect);
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL Undo();
    BOOL Redo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    BOOL CanPaste(UINT nFormat = 0) const;
    void ReplaceSel(const char16_t* lpszNewText, BOOL bCanUndo = FALSE);

    // The control's OLE interface, with one reference for the caller; null without a window.
    IRichEditOle* GetIRichEditOle() const;
    BOOL SetOLECallback(IRichEditOleCallback* pCallback);

    void SetNotifySink(std::function<void(const RichEditNotify&)> sink);

protected:
    // Called once the window exists; -1 fails the creation and destroys it.
    virtual int OnCreate();
    // Called before the control takes a window made elsewhere.
    virtual void PreSubclassWindow();
    // What the control asks of dialog keys.
    virtual UINT OnGetDlgCode();

private:
    std::unique_ptr<richedit::RichEditWidget> m_widget;
    std::function<void(const RichEditNotify&)> m_sink;
    UINT m_id = 0;
};
