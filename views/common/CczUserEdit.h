// The in-place value editor: an edit box laid over one cell of a data table, with a spin
// to its right that steps a number by one unit of its last shown decimal. It edits one item
// of one channel at a time (a text channel's text, or a model variable's value) and writes
// the value back into the channel when the edit ends, announcing it with the value-edited
// hint. The table creates its two windows once, starts an edit on a cell, forwards the
// spin's notifications and moves the editor from row to row.
#pragma once

#include "core/CxxFontSpec.h"
#include "core/CxxTString.h"
#include "framework/CaaEdit.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/CGdiObject.h"

class CczUserEdit;
class CjeChannel;

// The window the editor works in: Enter, Up and Down move the edit to another row. The
// host ends the running edit before it starts the next one.
class CczUserEditHost {
public:
    virtual ~CczUserEditHost() = default;
    virtual void MoveEditorNext() = 0;
    virtual void MoveEditorUp() = 0;
    virtual void MoveEditorDown() = 0;
};

class CczUserEditEdit : public CaaEdit {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    // Makes the font from the font description again and gives it to the box.
    void RecreateFont();

    CxxFontSpec m_fontSpec;
    CFont m_font;
    CczUserEdit* m_editor = nullptr;
};

class CczUserEditSpin : public CSpinButtonCtrl {
public:
    void OnKillFocus(CWnd* pNewWnd) override;

    CczUserEdit* m_editor = nullptr;
};

class CczUserEdit {
public:
    CczUserEdit();
    CczUserEdit(const CczUserEdit&) = delete;
    CczUserEdit& operator=(const CczUserEdit&) = delete;
    ~CczUserEdit();

    // Both windows start hidden; false when either cannot be made.
    bool CreateControls(CWnd* parent, UINT editId, UINT spinId);
    void SetHost(CczUserEditHost* host) { m_host = host; }
    CczUserEditHost* GetHost() const { return m_host; }
    void SetFontSpec(const CxxFontSpec& spec);

    // Ends a running edit first, then edits the item over the cell with the whole text
    // selected.
    void Start(const RECT& cell, CjeChannel* owner, int item);
    // Stores what the box holds when it changed (typed or stepped); a number that does not
    // read is not stored: the edit then ends as Cancel ends it.
    void EndEdit();
    // Puts back the value and text the edit started from; the item is written only when it
    // no longer holds them.
    void Cancel();
    void OnSpin(NMUPDOWN* notification);
    void HideControls();
    // The cell moved (its table scrolled): the box and the spin follow it by the same
    // distance and show again; nothing without an edit.
    void Shift(int dx, int dy);

    // Whether the box holds what an edit may end with: any text for a text channel, an
    // empty text or one number otherwise. When it does not, the text is selected so the
    // user sees what to correct, and the answer is false.
    bool CanLeave();
    // The edit box and the spin: focus moving between them keeps the edit running.
    bool IsOwnWindow(const CWnd* window) const;

    bool IsEditing() const { return m_owner != nullptr; }
    CjeChannel* GetOwner() const { return m_owner; }
    int GetItem() const { return m_item; }
    CczUserEditEdit& GetEdit() { return m_edit; }
    CczUserEditSpin& GetSpin() { return m_spin; }
    const CxxTString& GetCurrentText() const { return m_text; }
    double GetCurrentValue() const { return m_value; }

private:
    bool IsTextOwner() const;
    // Whether the item still holds the value (or text) the edit started from.
    bool HoldsSavedContent() const;
    // Takes the box's text as current; false when a number was expected and none reads.
    bool ReadEditBox();
    void WriteBack();
    void FillEditBox();
    void Place(const RECT& cell);
    void Finish();

    CjeChannel* m_owner = nullptr; // not owned
    int m_item = -1;
    CczUserEditSpin m_spin;
    CczUserEditEdit m_edit;
    double m_savedValue;
    CxxTString m_savedText;
    double m_value;
    CxxTString m_text;
    bool m_busy = false;
    // A spin step rewrote the box: the edit is a change even when the text came back to
    // what it was.
    bool m_stepped = false;
    CczUserEditHost* m_host = nullptr;
};
