// What the channel editor's and the rule editor's calculator pages have in common: the list
// of the model's objects a formula may name, the keys of the pad with what each does to a
// formula and when it may be pressed, the display the formula is drawn in, and the sentence
// box that shows a cursor as its selection. Each page keeps only what is its own.
#pragma once

#include "core/CxxTString.h"
#include "platform/controls/Controls.h"
#include "platform/windows/Accelerators.h"
#include "views/common/FormulaStyle.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class CDC;
class CjeEval;
class CjeSOB;
class CjeSys;
class CWnd;

// A column of the list as wide as its widest text and its heading.
void CdgFitListColumn(CListCtrl& list, int column, const CxxTString& heading);

// --- the list of objects ---

// One row of the object list: an object, or none for a blank row.
struct CdgMapRow {
    CjeSOB* object = nullptr;
    // 0 blank, 1 item channel, 2 time channel, 3 value channel, 4 constant.
    int group = 0;
};

// The rows a page offers: the item and time channels when shown, a blank row, the value
// channels, a blank row, the constants; blank rows only between groups.
std::vector<CdgMapRow> CdgModelObjectRows(CjeSys* sys);

// The text a page shows for an object: its name (true) or its symbol.
using CdgObjectText = std::function<CxxTString(CjeSOB* object, bool name)>;
// The object's own name or symbol.
CxxTString CdgOwnObjectText(CjeSOB* object, bool name);

// The "Symbol" and "Name" columns of an empty object list.
void CdgAddObjectColumns(CListCtrl& list);
// The rows into the list, reusing those it has; both columns sized to their texts, and the
// name column widened to the list's width when that is wider.
void CdgFillObjectList(CListCtrl& list, const std::vector<CdgMapRow>& rows, const CdgObjectText& text);

// --- the keys ---

// The calculator pages' keys: outside an edit box a key is the keypad's (the accelerator
// table, loaded into `keys` on first use); in a box it belongs to the box. True when the
// key was taken for the page.
bool CdgTranslateKeypadKey(CWnd& page, HACCEL& keys, MSG* msg);

// The digit a digit button or a digit key of the table types; empty for any other id.
CxxTString CdgKeypadDigit(int id);
// The button a key of the table stands for (point, signs, operators, brackets, "Delete");
// the id itself for any other.
int CdgKeypadButton(int command);

// What a key common to every formula pad does to the formula: signs, operators, brackets,
// the point, "#", the functions, area and rate, and the change sign. False for a key it does
// not know (digits, "Delete", "Clear" and the page's own keys are the page's); `edited` tells
// whether the formula changed.
bool CdgPressFormulaKey(CjeEval& eval, int id, bool& edited);
// Enables the common keys by what may follow in the formula; rate needs the time channel
// shown. Keys the page does not have are passed over.
void CdgEnableFormulaKeys(CWnd& page, const CjeEval& eval, bool timeShown);

// --- the display ---

// Where the formula measured as `measured` is drawn inside `area`: its end at the right
// edge when wider, centred up and down when lower.
RECT CdgPlaceFormula(const RECT& measured, const RECT& area);
// Paints the formula into the display control `displayId` of the page, `left` before it and
// `typed` (what the user is typing of a name) after it, greyed.
void CdgPaintFormulaDisplay(CWnd& page, CDC& dc, int displayId, const CxxTString& left,
                            const FormulaEvaluator& formula, const CxxTString& typed = CxxTString());
// What the painter reads of a page's formula, its objects named as the page names them.
class CdgFormulaSource : public FormulaEvaluator {
public:
    CdgFormulaSource(CjeEval& eval, CdgObjectText text) : m_eval(eval), m_text(std::move(text)) {}
    const CxxEvalTokenV& GetTokens() const override;
    bool IsChangeFormula() const override;
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override;
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument* doc) const override;

private:
    CjeEval& m_eval;
    CdgObjectText m_text;
};

// --- symbols and names typed on the keyboard ---

// A symbol or name typed on a calculator page (not into a box). A letter starts the symbol or
// name of an object of the list, and letters and digits go on with it while some object's
// symbol or name begins so; a symbol or name that nothing else continues goes into the
// formula at once, the others when a key follows that continues none (or on OK). A name that
// no object has, or an object that cannot stand where the formula has got to, is refused with
// a message.
class CdgTypedName {
public:
    struct Page {
        CWnd* window = nullptr;
        // The display the typed text is shown beside, and the list whose first row it may
        // name is shown selected.
        int displayId = 0;
        CListCtrl* list = nullptr;
        std::function<std::vector<CdgMapRow>()> rows;
        // The symbol (false) or name (true) of an object as the page shows it.
        CdgObjectText text;
        // The object of a row when the page lets it be picked now, else none.
        std::function<CjeSOB*(int row)> objectOfRow;
        std::function<void(CjeSOB* object)> pick;
        // A digit key of the keypad pressed (its command).
        std::function<void(int command)> digitKey;
    };
    explicit CdgTypedName(Page page) : m_page(std::move(page)) {}

    // A character typed on the page; true when it was taken.
    bool Type(char16_t c);
    // Puts the object of the typed name into the formula; false, with a message, when no
    // object has that name or it cannot stand there. Nothing is pending afterwards.
    bool Resolve();
    // Forgets what was typed and shows that.
    void Drop();
    // Forgets what was typed, as a click in the list does, without showing it.
    void Forget() { m_typed.clear(); }
    const CxxTString& Text() const { return m_typed; }
    // The page's keyboard messages (those typed into a box are the box's): 1 taken, 0 to give its character
    // (a digit that goes on with a name), -1 not the typed name's.
    int PreTranslate(const MSG& msg);
    // A button or key command of the page, before it acts: OK and `validating` take the
    // typed name in as they validate, Cancel and `dropping` drop it, any other first puts it
    // into the formula. False when a refused name takes the command with it.
    bool BeforeCommand(int id, std::initializer_list<int> validating, std::initializer_list<int> dropping);

private:
    CjeSOB* ObjectNamed(const CxxTString& text) const;
    int NamesStartingWith(const CxxTString& text) const;
    void Show();

    Page m_page;
    CxxTString m_typed;
};

// --- the sentence ---

// The sentence box of a description page: it shows the sentence's cursor as its selection
// and takes nothing from the mouse but a left click, which the page turns into a move of
// that cursor, so that no selection of the user's can stand for it.
class CdgSentenceEdit : public CEdit {
public:
    // Selects the characters that show the cursor and scrolls them into view.
    void SetHighlight(int first, int last);
    int HighlightFirst() const { return m_first; }
    int HighlightLast() const { return m_last; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A left click on the character at `character` of the text, on line `line`.
    virtual void CharClicked(int line, int character) = 0;

private:
    void RestoreHighlight();

    int m_first = 0;
    int m_last = 0;
    int m_repainting = 0;
    bool m_selecting = false;
};
