// The rich-edit control: formatted text with pictures and embedded objects, streamed in
// and out as RTF or plain text through the caller's callbacks, with the control's own
// character and paragraph format records, selection, undo, clipboard and the OLE callback
// through which its owner decides about objects, pastes and drops. It is a child window
// (class RICHEDIT_CLASSW); EN_CHANGE reaches its parent as WM_COMMAND, EN_SELCHANGE and
// EN_LINK as WM_NOTIFY, each when the event mask lets it through.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/richedit/Ole.h"
#include "platform/base/RichEdit.h"

#include <string>

class CRichEditCtrl : public CWnd {
public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;

    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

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
    // The text of nFirst..nLast, paragraphs ending in CR, line breaks VT, objects U+FFFC.
    int GetTextRange(int nFirst, int nLast, std::u16string& text) const;
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    BOOL SetTargetDevice(HDC hDC, long lLineWidth);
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

protected:
    // Called before the control takes a window made elsewhere (a dialog's control).
    void PreSubclassWindow() override;

private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
};
