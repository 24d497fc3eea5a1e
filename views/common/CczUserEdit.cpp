#include "views/common/CczUserEdit.h"

#include "core/CxxNumberFormat.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"

namespace {

CxxTString Trimmed(const CxxTString& text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return CxxTString(text.substr(first, last - first));
}

} // namespace

// --- the edit box ------------------------------------------------------------------------------

void CczUserEditEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CczUserEdit* editor = m_editor;
    CczUserEditHost* host = nullptr;
    switch (nChar) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
        if (!editor || !editor->IsEditing())
            break;
        // A number that does not read keeps the editor where it is: moving on would store
        // nothing the user typed, or something else than what was meant.
        if (!editor->CanLeave())
            return;
        host = editor->GetHost();
        if (!host) {
            editor->EndEdit();
            return;
        }
        if (nChar == VK_RETURN)
            host->MoveEditorNext();
        else if (nChar == VK_UP)
            host->MoveEditorUp();
        else
            host->MoveEditorDown();
        return;
    case VK_ESCAPE:
        if (editor && editor->IsEditing()) {
            editor->Cancel();
            return;
        }
        break;
    default:
        break;
    }
    CaaEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CczUserEditEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Their keys already did their work on the way down.
    if (nChar == u'\r' || nChar == 0x1B)
        return;
    CaaEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CczUserEditEdit::OnKillFocus(CWnd* pNewWnd) {
    CaaEdit::OnKillFocus(pNewWnd);
    if (m_editor && m_editor->IsEditing() && !m_editor->IsOwnWindow(pNewWnd))
        m_editor->EndEdit();
}

void CczUserEditEdit::RecreateFont() {
    if (!GetSafeHwnd())
        return;
    // The box lets go of the old font before it is deleted.
    SendMessage(WM_SETFONT, 0, FALSE);
    m_font.DeleteObject();
    if (m_fontSpec.CreateScaledFont(m_font, nullptr, 1.0))
        SetFont(&m_font, TRUE);
}

// --- the spin ----------------------------------------------------------------------------------

void CczUserEditSpin::OnKillFocus(CWnd* pNewWnd) {
    CSpinButtonCtrl::OnKillFocus(pNewWnd);
    if (m_editor && m_editor->IsEditing() && !m_editor->IsOwnWindow(pNewWnd))
        m_editor->EndEdit();
}

// --- the editor --------------------------------------------------------------------------------

CczUserEdit::CczUserEdit() : m_savedValue(kMissingValue), m_value(kMissingValue) {
    m_edit.m_editor = this;
    m_spin.m_editor = this;
}

CczUserEdit::~CczUserEdit() {
    // The windows may outlive the editor's interest in them; they must not call back.
    m_owner = nullptr;
    m_edit.m_editor = nullptr;
    m_spin.m_editor = nullptr;
}

bool CczUserEdit::CreateControls(CWnd* parent, UINT editId, UINT spinId) {
    if (!m_edit.Create(WS_CHILD | WS_BORDER, RECT{0, 0, 64, 32}, parent, editId))
        return false;
    if (!m_spin.Create(WS_CHILD, RECT{64, 0, 80, 32}, parent, spinId))
        return false;
    m_edit.RecreateFont();
    return true;
}

void CczUserEdit::SetFontSpec(const CxxFontSpec& spec) {
    m_edit.m_fontSpec.m_logFont = spec.m_logFont;
    m_edit.m_fontSpec.m_size = spec.m_size;
    m_edit.RecreateFont();
}

bool CczUserEdit::IsTextOwner() const {
    return m_owner && m_owner->GetKind() == CjeSOBKind::TextChannel;
}

bool CczUserEdit::IsOwnWindow(const CWnd* window) const {
    if (!window)
        return false;
    const HWND handle = window->GetSafeHwnd();
    return window == &m_edit || window == &m_spin ||
           (handle && (handle == m_edit.GetSafeHwnd() || handle == m_spin.GetSafeHwnd()));
}

void CczUserEdit::Start(const RECT& cell, CjeChannel* owner, int item) {
    if (m_owner)
        EndEdit();
    if (!owner || !m_edit.GetSafeHwnd())
        return;
    m_owner = owner;
    m_item = item;
    m_stepped = false;
    owner->GetValueTextOrEmpty(item, m_text);
    m_value = IsTextOwner() ? kMissingValue : owner->GetValue(item);
    m_savedText = m_text;
    m_savedValue = m_value;
    FillEditBox();
    Place(cell);
    m_edit.SetFocus();
    m_edit.SetSel(0, 0);
    m_edit.SetSel(0, -1);
}

void CczUserEdit::FillEditBox() {
    m_edit.SetSel(0, -1);
    m_edit.ReplaceSel(u"");
    if (IsTextOwner()) {
        m_edit.m_allowed.clear();
        m_edit.m_mask = CaaEdit::kDigits | CaaEdit::kLetters | CaaEdit::kOtherPrintable;
    } else {
        m_edit.SetSignedRealChars();
    }
    m_edit.ReplaceSel(m_text.c_str());
}

void CczUserEdit::Place(const RECT& cell) {
    if (!m_owner)
        return;
    HideControls();
    CRect box(cell);
    m_edit.MoveWindow(box, FALSE);
    // How far the text runs past the box: where its first character moves to when the
    // caret is scrolled from the start to the end.
    m_edit.SetSel(0, 0);
    const int atStart = m_edit.PosFromChar(0).x;
    m_edit.SetSel(0, -1);
    const int atEnd = m_edit.PosFromChar(0).x;
    const int overflow = atStart - atEnd;
    if (overflow > 0) {
        box.left -= overflow / 2;
        box.right += overflow - overflow / 2;
    }
    CRect spin;
    m_spin.GetWindowRect(&spin);
    const int spinWidth = spin.Width(), spinHeight = spin.Height();
    const int top = box.top + (box.Height() - spinHeight) / 2;
    m_edit.MoveWindow(box, FALSE);
    m_spin.MoveWindow(CRect(box.right, top, box.right + spinWidth, top + spinHeight), FALSE);
    m_edit.ShowWindow(SW_SHOW);
    if (!IsTextOwner())
        m_spin.ShowWindow(SW_SHOW);
}

bool CczUserEdit::ReadEditBox() {
    m_text = m_edit.GetWindowText();
    if (IsTextOwner()) {
        m_value = kMissingValue;
        return true;
    }
    const CxxTString number = Trimmed(m_text);
    if (number.empty()) {
        m_value = kMissingValue;
        return true;
    }
    double value = 0;
    if (!TryParseNumber(number, value))
        return false;
    // The box shows the value divided by the channel's display factor.
    const double factor = m_owner ? m_owner->GetScale().GetFactor() : 1.0;
    m_value = factor != 0 ? value * factor : value;
    return true;
}

bool CczUserEdit::CanLeave() {
    if (!m_owner || IsTextOwner())
        return true;
    const CxxTString keptText = m_text;
    const double keptValue = m_value;
    const bool readable = ReadEditBox();
    m_text = keptText;
    m_value = keptValue;
    if (!readable) {
        m_edit.SetSel(0, -1);
        m_edit.OnRejectedChar();
    }
    return readable;
}

void CczUserEdit::EndEdit() {
    if (m_busy)
        return;
    if (!m_owner) {
        HideControls();
        return;
    }
    const CxxTString shown = m_edit.GetWindowText();
    // Walking through cells must leave every value as it was: only a changed text or a
    // spin step is written back, never the rounded text the cell was shown with.
    if (shown == m_savedText && !m_stepped) {
        m_text = m_savedText;
        m_value = m_savedValue;
        Finish();
        return;
    }
    if (!ReadEditBox()) {
        Cancel();
        return;
    }
    WriteBack();
    Finish();
}

void CczUserEdit::Cancel() {
    if (m_busy)
        return;
    if (!m_owner) {
        HideControls();
        return;
    }
    m_value = m_savedValue;
    m_text = m_savedText;
    m_edit.SetWindowText(m_savedText.c_str());
    // The editor writes nothing until the edit ends, so the item normally still holds what
    // the edit started from. Storing that again would be no change, yet it marks the document
    // modified and its hint starts a recalculation whose flags the next idle pass takes for
    // one: a document saved in between would ask to be saved again.
    if (!HoldsSavedContent())
        WriteBack();
    Finish();
}

bool CczUserEdit::HoldsSavedContent() const {
    if (IsTextOwner()) {
        CxxTString now;
        m_owner->GetValueTextOrEmpty(m_item, now);
        return now == m_savedText;
    }
    return m_owner->GetValue(m_item) == m_savedValue;
}

void CczUserEdit::Finish() {
    m_owner = nullptr;
    m_stepped = false;
    HideControls();
}

void CczUserEdit::HideControls() {
    if (m_edit.GetSafeHwnd())
        m_edit.ShowWindow(SW_HIDE);
    if (m_spin.GetSafeHwnd())
        m_spin.ShowWindow(SW_HIDE);
}

void CczUserEdit::Shift(int dx, int dy) {
    if (!m_owner || !m_edit.GetSafeHwnd())
        return;
    for (CWnd* window : {static_cast<CWnd*>(&m_edit), static_cast<CWnd*>(&m_spin)}) {
        CRect r;
        window->GetWindowRect(&r);
        if (CWnd* parent = window->GetParent())
            parent->ScreenToClient(&r);
        r.OffsetRect(dx, dy);
        window->MoveWindow(r, FALSE);
    }
    m_edit.ShowWindow(SW_SHOW);
    if (!IsTextOwner())
        m_spin.ShowWindow(SW_SHOW);
}

void CczUserEdit::WriteBack() {
    if (m_busy || !m_owner)
        return;
    m_busy = true;
    CjeChannel* owner = m_owner;
    if (IsTextOwner()) {
        owner->SetText(m_item, m_text);
        owner->AddItemAlways(m_item);
    } else {
        owner->SetValue(m_item, m_value);
        owner->AddItemAlways(m_item);
        // A free variable keeps what was typed into it; without this the recalculation
        // the hint starts would put its running value back.
        owner->SetUsesStoredValues(true);
    }
    if (CjeDoc* doc = owner->GetDoc()) {
        doc->m_modified = true;
        CjeVariableDrawn edited{owner, m_item, m_item};
        doc->UpdateAllViews(this, CjeHint::ValueEdited, &edited);
    }
    m_busy = false;
}

void CczUserEdit::OnSpin(NMUPDOWN* notification) {
    if (!notification || !m_owner || IsTextOwner())
        return;
    if (!ReadEditBox()) {
        m_edit.SetSel(0, -1);
        return;
    }
    const int direction = notification->iDelta < 0 ? -1 : notification->iDelta > 0 ? 1 : 0;
    m_value = m_owner->RoundValue(m_value, direction, -1, true);
    m_owner->FormatValueOrEmpty(m_text, m_value, true);
    m_stepped = true;
    m_edit.SetSel(0, -1);
    m_edit.ReplaceSel(m_text.c_str());
}
