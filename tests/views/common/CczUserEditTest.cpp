// The in-place value editor over a small test table: a window with one column of cells that
// moves the editor from row to row as the Table window will, over a model variable and a
// text channel of an engine document that records the hints it sends.
#include "views/common/CczUserEdit.h"

#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/windows/CWinApp.h"
#include "tests/views/common/ViewsTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr UINT kEditId = 401;
constexpr UINT kSpinId = 402;
constexpr int kRowHeight = 20;

// Works on a copy, so that comparing a number cell does not depend on blanks around its digits.
std::u16string Trim(const std::u16string& text) {
    CxxTString t(text);
    t.Trim();
    return t;
}

struct SentHint {
    const void* sender;
    CjeHint hint;
    // A copy of the record behind the note, which is only lent for the duration of the call. It
    // keeps its default contents for hints other than ValueEdited.
    CjeVariableDrawn record;
};

class HintLog : public CjeDocOwner {
public:
    // Both ways of sending end in the same list, so the counts do not depend on which one the
    // editor or the document uses.
    void UpdateAllViews(const CjeHintNote& note) override { UpdateViews(note); }
    void UpdateViews(const CjeHintNote& note) override {
        SentHint sent{note.sender, note.hint, {}};
        if (note.hint == CjeHint::ValueEdited && note.VariableDrawn())
            sent.record = *note.VariableDrawn();
        hints.push_back(sent);
    }
    // The log only listens: each request to save is answered as not done.
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    int Count(CjeHint hint) const {
        int n = 0;
        for (const SentHint& h : hints)
            n += h.hint == hint;
        return n;
    }
    std::vector<SentHint> hints;
};

// One column of cells, 60 pixels wide, rows of 20 below one another; the editor's host.
class CellHost : public CWnd, public CczUserEditHost {
public:
    CellHost() {
        // The window has to exist before the editor creates its box and spin as children of it.
        // The host is set last, once both controls are there.
        EXPECT_TRUE(CreateEx(0, nullptr, u"cells", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
        EXPECT_TRUE(editor.CreateControls(this, kEditId, kSpinId));
        editor.SetHost(this);
    }
    // The window goes in the destructor body, which runs before the members are destroyed, so the
    // editor still exists while its controls are taken down.
    ~CellHost() override { DestroyWindow(); }

    // In client coordinates: row 1 at the default width is left 20, top 20, right 80, bottom 40.
    static CRect Cell(int row, int width = 60) {
        return CRect(20, row * kRowHeight, 20 + width, (row + 1) * kRowHeight);
    }
    void Edit(CjeChannel* channel, int row) { editor.Start(Cell(row), channel, row); }

    // The editor calls these three when a key asks to leave the cell. Next and down both go one
    // row further, so only the letter recorded in `moves` tells Enter from the down key.
    void MoveEditorNext() override { MoveTo(editor.GetItem() + 1, u'n'); }
    void MoveEditorUp() override { MoveTo(editor.GetItem() - 1, u'u'); }
    void MoveEditorDown() override { MoveTo(editor.GetItem() + 1, u'd'); }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A spin reports to its parent and not to the editor, so the host has to pass the step on.
        // The result 0 lets the spin carry out its own change, and TRUE marks the message as
        // handled.
        if (header && header->code == UDN_DELTAPOS) {
            editor.OnSpin(reinterpret_cast<NMUPDOWN*>(lParam));
            *result = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }

    // The spin's click as the spin reports it to its parent.
    void ClickSpin(int delta) {
        NMUPDOWN step{};
        step.hdr.hwndFrom = editor.GetSpin().GetSafeHwnd();
        step.hdr.idFrom = kSpinId;
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        SendMessage(WM_NOTIFY, kSpinId, reinterpret_cast<LPARAM>(&step));
    }
    // Sent straight to the box and handled before the call returns, so a test can check the
    // outcome on its next line.
    void Key(UINT key) { editor.GetEdit().SendMessage(WM_KEYDOWN, key, 1); }
    void Type(const std::u16string& keys) {
        // One WM_CHAR for each character, so that the text passes the box's filter for keys just
        // as typing does. Setting the window text would go round it.
        for (char16_t c : keys)
            editor.GetEdit().SendMessage(WM_CHAR, c, 1);
    }
    // Replaces the box's text as typing over the selection would.
    void TypeOver(const std::u16string& keys) {
        editor.GetEdit().SetSel(0, -1);
        // Emptying the box is a step of its own, so an empty string simply leaves an empty cell
        // behind.
        editor.GetEdit().ReplaceSel(u"");
        Type(keys);
    }
    std::u16string Shown() { return editor.GetEdit().GetWindowText(); }
    CRect Placed(CWnd& window) {
        CRect r;
        window.GetWindowRect(&r);
        // Brings the screen rectangle into the host's client coordinates, the same ones that Cell
        // uses.
        ScreenToClient(&r);
        return r;
    }

    CczUserEdit editor;
    // The channel that the "a new start" exit opens again; null until a test sets it.
    CjeChannel* channel = nullptr;
    std::u16string moves;

private:
    void MoveTo(int row, char16_t how) {
        moves += how;
        // The owner is read before EndEdit, because the next Start needs the channel whatever
        // ending the edit clears. EndEdit comes before Start, so the old row is finished before
        // the new one opens.
        CjeChannel* owner = editor.GetOwner();
        editor.EndEdit();
        // Going up from row 0 gives -1: the edit ends and no other cell opens.
        if (row >= 0)
            editor.Start(Cell(row), owner, row);
    }
};

class InPlaceEditor : public testing::Test {
protected:
    InPlaceEditor() {
        doc.SetOwner(&log);
        variable.SetDoc(&doc);
        variable.SetKind(CjeSOBKind::Variable);
        variable.SetName(u"v");
        // One decimal is what makes the shown text differ from the stored value: 1.23456789
        // appears as 1.2. Many tests depend on that gap.
        variable.m_decimals = 1;
        // Four slots, of which item 3 stays missing. The channel's items are then taken only up to
        // 2, so a test that writes item 3 has to widen them.
        variable.GetValues().Resize(4, kMissingValue);
        variable.SetValue(0, 1.23456789);
        variable.SetValue(1, 2.5);
        variable.SetValue(2, -0.04);
        variable.AddItemAlways(2);
        text.SetDoc(&doc);
        text.SetKind(CjeSOBKind::TextChannel);
        // Three empty texts, with only item 0 taken into the channel's range; writing item 1 has
        // to extend it.
        text.GetTexts().Resize(3, CxxTString());
        text.SetText(0, u"first note");
        text.AddItemAlways(0);
    }
    // Detached first, so that nothing the members do while they are destroyed reaches the log.
    ~InPlaceEditor() override { doc.SetOwner(nullptr); }

    // Drops what the setup or the start of an edit has caused, so that later checks see only the
    // step under test.
    void Forget() {
        log.hints.clear();
        doc.m_modified = false;
    }
    // Compares the bytes, which is stricter than ==: 0.0 and -0.0 count as different, and a value
    // that went through its text and back is caught even if the change is tiny.
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    HintLog log;
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelVariable variable;
    CjeChannelText text;
    // Declared last and so destroyed first: the open editor is gone before the channels and the
    // document it points to.
    CellHost host;
};

TEST_F(InPlaceEditor, StartShowsTheCellsTextSelectedWithTheSpinBesideIt) {
    host.Edit(&variable, 0);
    ASSERT_TRUE(host.editor.IsEditing());
    EXPECT_EQ(Trim(host.Shown()), u"1.2");
    int start = -1, end = -1;
    host.editor.GetEdit().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(host.Shown().size()));
    EXPECT_TRUE(host.editor.GetEdit().IsWindowVisible());
    EXPECT_TRUE(host.editor.GetSpin().IsWindowVisible());
    const CRect box = host.Placed(host.editor.GetEdit());
    EXPECT_EQ(box, CellHost::Cell(0));
    const CRect spin = host.Placed(host.editor.GetSpin());
    EXPECT_EQ(spin.left, box.right);
    EXPECT_EQ(spin.Width(), 16);
    EXPECT_EQ(spin.top + spin.Height() / 2, box.top + box.Height() / 2) << "centred on the box";
    // The focus is checked only after the waiting messages have been handled.
    AfxPumpWaitingMessages();
    EXPECT_EQ(CWnd::GetFocus(), &host.editor.GetEdit());
}

TEST_F(InPlaceEditor, LeavingAnUntouchedCellLeavesTheValueBitForBitAndTheDocumentUnmodified) {
    // The cell shows 1.2: writing that back would round the value away.
    struct Exit {
        const char* name;
        std::function<void(CellHost&)> leave;
    };
    // Some exits open another cell: Enter and Down go to row 1 and the new start to row 3, while
    // Up from row 0 opens nothing.
    const std::vector<Exit> exits = {
        {"Enter", [](CellHost& h) { h.Key(VK_RETURN); }},
        {"Down", [](CellHost& h) { h.Key(VK_DOWN); }},
        {"Up", [](CellHost& h) { h.Key(VK_UP); }},
        {"EndEdit", [](CellHost& h) { h.editor.EndEdit(); }},
        {"focus elsewhere", [](CellHost& h) { h.SetFocus(); }},
        {"a new start", [](CellHost& h) { h.Edit(h.channel, 3); }},
    };
    // Needed by the last exit, whose function gets only the host.
    host.channel = &variable;
    for (const Exit& exit : exits) {
        host.Edit(&variable, 1);
        host.editor.EndEdit();
        Forget();
        host.Edit(&variable, 0);
        AfxPumpWaitingMessages();
        exit.leave(host);
        AfxPumpWaitingMessages();
        // Closes the cell that an exit may have opened, so this second edit is also shown to write
        // nothing and the next round starts with a closed editor.
        host.editor.EndEdit();
        EXPECT_TRUE(SameBits(variable.GetValue(0), 1.23456789)) << exit.name;
        EXPECT_FALSE(doc.m_modified) << exit.name;
        EXPECT_EQ(log.Count(CjeHint::ValueEdited), 0) << exit.name;
    }
}

TEST_F(InPlaceEditor, EnterWritesWhatWasTypedAndMovesToTheNextRow) {
    host.Edit(&variable, 0);
    Forget();
    host.TypeOver(u"7.25");
    host.Key(VK_RETURN);
    EXPECT_EQ(variable.GetValue(0), 7.25);
    EXPECT_TRUE(doc.m_modified);
    // Typing into a calculated variable has to switch it to its stored values, otherwise the next
    // calculation would replace the entry.
    EXPECT_TRUE(variable.GetUsesStoredValues()) << "a recalculation keeps what was typed";
    ASSERT_EQ(log.Count(CjeHint::ValueEdited), 1);
    const SentHint& sent = log.hints.front();
    // The hint names the editor as its sender, and its record names the variable and the one item
    // that changed, here 0 at both ends.
    EXPECT_EQ(sent.sender, &host.editor);
    EXPECT_EQ(sent.record.variable, &variable);
    EXPECT_EQ(sent.record.anchorItem, 0);
    EXPECT_EQ(sent.record.item, 0);
    EXPECT_EQ(host.moves, u"n");
    // Enter ran through the host: the value was written, then the editor opened on row 1 with that
    // row's own text.
    EXPECT_EQ(host.editor.GetItem(), 1);
    EXPECT_EQ(Trim(host.Shown()), u"2.5");

    // Typing into the last item widens the variable's items to take it in.
    host.Edit(&variable, 3);
    // The exponent form is read as a number: -1e2 is stored as -100.
    host.TypeOver(u"-1e2");
    host.editor.EndEdit();
    EXPECT_EQ(variable.GetValue(3), -100.0);
    EXPECT_EQ(variable.GetItemCount(), 4);
}

TEST_F(InPlaceEditor, EscapeRestoresTheStartingTextAndWritesOnlyAnItemThatNoLongerHoldsIt) {
    // Typing stores nothing, so after Escape the item still holds what the edit started
    // from: neither a write nor a hint, and the document is not modified.
    struct Typed {
        CjeChannel* channel;
        std::u16string text;
    };
    // The same rule is checked for a number and for a text, since the two are stored in different
    // kinds of channel.
    for (const Typed& typed : {Typed{&variable, u"99"}, Typed{&text, u"scribble"}}) {
        host.Edit(typed.channel, 0);
        Forget();
        host.TypeOver(typed.text);
        host.Key(VK_ESCAPE);
        EXPECT_FALSE(host.editor.IsEditing());
        EXPECT_FALSE(host.editor.GetEdit().IsWindowVisible());
        EXPECT_EQ(log.Count(CjeHint::ValueEdited), 0);
        EXPECT_FALSE(doc.m_modified);
    }
    EXPECT_TRUE(SameBits(variable.GetValue(0), 1.23456789)) << "the saved value, not its rounded text";
    EXPECT_EQ(text.GetText(0), u"first note");
    host.Edit(&variable, 0);
    host.TypeOver(u"99");
    host.Key(VK_ESCAPE);
    EXPECT_EQ(Trim(host.Shown()), u"1.2");
    // After Escape the box shows the rounded text, but the editor's current value is the full one
    // it started with.
    EXPECT_EQ(host.editor.GetCurrentValue(), 1.23456789);

    // An item that changed under the open editor gets the starting value back, and that is
    // a change the views and the document hear of.
    host.Edit(&variable, 1);
    Forget();
    // Changes the item behind the editor's back, from the 2.5 the edit started with to 8. Escape
    // compares the item with its starting value, finds a difference and writes.
    variable.SetValue(1, 8.0);
    host.Key(VK_ESCAPE);
    EXPECT_EQ(variable.GetValue(1), 2.5);
    ASSERT_EQ(log.Count(CjeHint::ValueEdited), 1);
    EXPECT_EQ(log.hints.front().record.variable, &variable);
    EXPECT_TRUE(doc.m_modified);
}

TEST_F(InPlaceEditor, AnEmptyCellStoresTheMissingValue) {
    host.Edit(&variable, 1);
    Forget();
    host.TypeOver(u"");
    host.editor.EndEdit();
    // Empty means missing, not 0: a stored 0 would count as a real value.
    EXPECT_EQ(variable.GetValue(1), kMissingValue);
    EXPECT_EQ(log.Count(CjeHint::ValueEdited), 1);

    // A missing value shows as an empty cell, and leaving it empty changes nothing.
    host.Edit(&variable, 1);
    EXPECT_EQ(host.Shown(), u"");
    Forget();
    // Start and end are both empty, so Enter finds nothing changed and the missing value is not
    // written a second time.
    host.Key(VK_RETURN);
    EXPECT_FALSE(doc.m_modified);
}

TEST_F(InPlaceEditor, ATextThatIsNoNumberIsNeverStored) {
    for (UINT key : {VK_RETURN, VK_UP, VK_DOWN}) {
        host.Edit(&variable, 1);
        Forget();
        // Each character is allowed in a number, so the filter lets all of them through. Only
        // reading the whole text shows that it is none.
        host.TypeOver(u"1.2.3");
        host.Key(key);
        EXPECT_TRUE(host.editor.IsEditing()) << key;
        EXPECT_EQ(host.editor.GetItem(), 1) << key;
        // The editor refuses before it asks the host to move, so no letter is recorded and the
        // cell stays open.
        EXPECT_EQ(host.moves, u"") << key;
        int start = -1, end = -1;
        host.editor.GetEdit().GetSel(start, end);
        EXPECT_EQ(start, 0) << "the text is selected to be typed over";
        EXPECT_EQ(end, 5);
        EXPECT_EQ(variable.GetValue(1), 2.5) << key;
        EXPECT_EQ(log.Count(CjeHint::ValueEdited), 0) << key;
    }
    // Losing the focus ends it as Escape does: the saved value stays, never 0, and the
    // document is not modified by an edit that stored nothing.
    AfxPumpWaitingMessages();
    // Without the focus in the box, the SetFocus below would take nothing away from it and the
    // check would prove nothing.
    ASSERT_EQ(CWnd::GetFocus(), &host.editor.GetEdit());
    host.SetFocus();
    AfxPumpWaitingMessages();
    EXPECT_FALSE(host.editor.IsEditing());
    EXPECT_EQ(variable.GetValue(1), 2.5);
    EXPECT_EQ(log.Count(CjeHint::ValueEdited), 0);
    EXPECT_FALSE(doc.m_modified);
}

TEST_F(InPlaceEditor, TheSpinStepsTheLastShownDecimalAndKeepsTheEditOpen) {
    host.Edit(&variable, 1);
    Forget();
    // A negative delta raises the value. With one decimal the step is 0.1, so 2.5 becomes 2.6, and
    // the two clicks down that follow give 2.4.
    host.ClickSpin(-1); // the upper arrow
    EXPECT_EQ(Trim(host.Shown()), u"2.6");
    host.ClickSpin(1);
    host.ClickSpin(1);
    EXPECT_EQ(Trim(host.Shown()), u"2.4");
    EXPECT_TRUE(host.editor.IsEditing());
    EXPECT_EQ(log.Count(CjeHint::ValueEdited), 0) << "stepping writes nothing yet";

    // Focus moving between the box and the spin keeps the edit running.
    host.editor.GetSpin().SetFocus();
    AfxPumpWaitingMessages();
    host.editor.GetEdit().SetFocus();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(host.editor.IsEditing());
    EXPECT_EQ(CWnd::GetFocus(), &host.editor.GetEdit());
    host.Key(VK_RETURN);
    // Repeated steps of 0.1 are not exact in binary, hence the comparison within a few units of
    // the last place.
    EXPECT_DOUBLE_EQ(variable.GetValue(1), 2.4);

    // A missing value steps from 0; stepping back to the text shown at the start still
    // stores the stepped (rounded) value.
    host.Edit(&variable, 3);
    host.ClickSpin(-1);
    EXPECT_EQ(Trim(host.Shown()), u"0.1");
    host.editor.EndEdit();
    host.Edit(&variable, 0);
    host.ClickSpin(-1);
    host.ClickSpin(1);
    EXPECT_EQ(Trim(host.Shown()), u"1.2");
    host.editor.EndEdit();
    // Comparing texts alone would call this cell untouched, because it shows 1.2 as it did at the
    // start. The steps count as a change, so 1.23456789 is replaced by 1.2.
    EXPECT_DOUBLE_EQ(variable.GetValue(0), 1.2);
}

TEST_F(InPlaceEditor, ANumericCellRefusesLettersButTheExponent) {
    host.Edit(&variable, 1);
    // The filter judges single characters: a and x are dropped, while digits, signs and both forms
    // of the exponent letter stay. The result need not be a number yet; that is decided when the
    // edit ends.
    host.TypeOver(u"1a2e-3E+x");
    EXPECT_EQ(host.Shown(), u"12e-3E+");
}

TEST_F(InPlaceEditor, ATextCellTakesAnyCharacterAndHasNoSpin) {
    host.Edit(&text, 0);
    EXPECT_EQ(host.Shown(), u"first note");
    EXPECT_FALSE(host.editor.GetSpin().IsWindowVisible());
    Forget();
    host.TypeOver(u"Salt & (pepper) 2x");
    EXPECT_EQ(host.Shown(), u"Salt & (pepper) 2x");
    host.Key(VK_DOWN);
    EXPECT_EQ(text.GetText(0), u"Salt & (pepper) 2x");
    EXPECT_EQ(log.Count(CjeHint::ValueEdited), 1);
    EXPECT_EQ(log.hints.front().record.variable, &text);
    // The down key has already opened item 1, so the text typed next goes there without another
    // Edit.
    EXPECT_EQ(host.editor.GetItem(), 1);

    // A new text in an empty item takes the item into the channel's range.
    host.TypeOver(u"second");
    host.editor.EndEdit();
    EXPECT_EQ(text.GetText(1), u"second");
    EXPECT_EQ(text.GetItemCount(), 2);
}

TEST_F(InPlaceEditor, ATextWiderThanTheCellWidensTheBoxEvenlyToBothSides) {
    text.SetText(1, u"a note far too long for its narrow cell");
    CRect cell = CellHost::Cell(1);
    host.editor.Start(cell, &text, 1);
    const CRect box = host.Placed(host.editor.GetEdit());
    // How far the box reaches past the cell on each side. An odd overflow cannot be halved, and
    // the spare pixel goes to the right: 7 pixels become 3 and 4.
    const int left = cell.left - box.left, right = box.right - cell.right;
    EXPECT_GT(left, 0);
    EXPECT_TRUE(right == left || right == left + 1) << left << " " << right;
    EXPECT_EQ(box.top, cell.top);
    EXPECT_EQ(box.bottom, cell.bottom);

    // What it overflowed by is about the text's width less the cell's inner width.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* font = host.editor.GetEdit().GetFont();
    // The text is measured in the box's own font, since another font would give another width. The
    // old font goes back in before the context is destroyed.
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int textWidth = dc.GetTextExtent(std::u16string(u"a note far too long for its narrow cell")).cx;
    if (old)
        dc.SelectObject(old);
    const int overflow = left + right;
    // The box grows by at least what the text lacks in the cell, plus up to 16 pixels for margins.
    // For a text 250 wide in the 60 pixel cell that allows 190 to 206.
    EXPECT_GE(overflow, textWidth - cell.Width());
    EXPECT_LE(overflow, textWidth - cell.Width() + 16);

    // A text that fits keeps the cell's width.
    host.Edit(&text, 0);
    // The widened box must not keep its size: each start places it anew from the cell it is given.
    EXPECT_EQ(host.Placed(host.editor.GetEdit()), CellHost::Cell(0));
}

TEST_F(InPlaceEditor, WithoutAnOwnerNothingIsWrittenOrPlaced) {
    // Without a channel Start opens nothing. The later calls of OnSpin, EndEdit and Cancel must
    // then do nothing either, since a host may send them at any time.
    host.editor.Start(CellHost::Cell(0), nullptr, 0);
    EXPECT_FALSE(host.editor.IsEditing());
    NMUPDOWN step{};
    step.iDelta = -1;
    host.editor.OnSpin(&step);
    host.editor.EndEdit();
    host.editor.Cancel();
    EXPECT_TRUE(log.hints.empty());
    EXPECT_FALSE(host.editor.GetEdit().IsWindowVisible());
}

} // namespace

namespace {

TEST_F(InPlaceEditor, AChannelShownInThousandthsReadsTypedTextBackInItsOwnUnits) {
    // A range of a few thousandths is shown in thousandths (factor 0.001): the cell shows
    // 2.5 for 0.0025, and 4 typed into it means 0.004.
    variable.GetScale().SetDefaultRange(CjeMinMaxReal(0, 0.005));
    // The factor follows from the range only when it is updated; the assertion makes sure that the
    // test really runs with 0.001.
    variable.GetScale().UpdateFactor();
    ASSERT_DOUBLE_EQ(variable.GetScale().GetFactor(), 0.001);
    variable.SetValue(1, 0.0025);
    host.Edit(&variable, 1);
    EXPECT_EQ(Trim(host.Shown()), u"2.5");
    host.TypeOver(u"4");
    host.editor.EndEdit();
    // The typed 4 is multiplied by the factor on the way back: 4 * 0.001 = 0.004. Stored as typed,
    // it would be a thousand times too large.
    EXPECT_DOUBLE_EQ(variable.GetValue(1), 0.004);

    host.Edit(&variable, 1);
    // The step is one shown decimal, so 4 becomes 4.1 in the cell, which is 0.0001 in the
    // channel's own units.
    host.ClickSpin(-1);
    EXPECT_EQ(Trim(host.Shown()), u"4.1");
    host.editor.EndEdit();
    EXPECT_DOUBLE_EQ(variable.GetValue(1), 0.0041);
}

} // namespace

namespace {

TEST_F(InPlaceEditor, TheBoxTakesTheFontOfItsSpecification) {
    auto heightOf = [&] {
        CFont* font = host.editor.GetEdit().GetFont();
        LOGFONTW lf{};
        if (font)
            font->GetLogFont(&lf);
        // A negative lfHeight gives the character height and a positive one the cell height, so
        // only the size counts here. Without a font the result is 0, which the check for a height
        // above 0 catches.
        return std::abs(static_cast<int>(lf.lfHeight));
    };
    host.editor.SetFontSpec(TestFontSpec(100));
    const int ten = heightOf();
    host.editor.SetFontSpec(TestFontSpec(200));
    const int twenty = heightOf();
    EXPECT_GT(ten, 0);
    // Twice the size has to give twice the height; the 2 pixels allow for rounding to whole
    // pixels.
    EXPECT_NEAR(twenty, 2 * ten, 2);
    EXPECT_EQ(host.editor.GetEdit().m_fontSpec.m_size, 200);
}

} // namespace
