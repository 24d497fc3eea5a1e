/*
 * Gives the boxes of the model drawing their tooltips through a single tool that covers the view's
 * whole client area, so its text has to be changed as the pointer passes from box to box. SetUp
 * must have made the control before mouse moves or size changes have any effect. OnViewMouseMove
 * hands the control the plain text from TipLines and keeps the box in m_tipBox. Measuring and
 * painting then work the lines out again from that box through GetTipTexts, and decline with false
 * when there is no second line.
 */
#include "views/window/CvModelTooltip.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "views/common/FormulaStyle.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "views/model/CvModelKinds.h"
#include "views/model/CvModelVOB.h"
#include "views/window/CvModel.h"

namespace {

// AddTool, UpdateTipText and SetToolRect have to name the same id and view to reach the same tool.
constexpr UINT_PTR kModelTipTool = 1;

// A name "Rate" with value "5" and units "1/s" gives "Rate = 5 1/s"; without units the line ends
// at the value, with no trailing space.
CxxTString ValueLine(CjeSOB* object) {
    CxxTString value;
    object->GetValueText(value);
    CxxTString line = object->GetName() + u" = " + value;
    if (!object->GetUnits().empty())
        line += u" " + object->GetUnits();
    return line;
}

// The defining formula of a variable while it is in use, or null.
CjeDefinition* DefinitionInUse(CjeSOB* object) {
    // The cast also turns a null object into null, so callers need no check of their own.
    auto* variable = dynamic_cast<CjeChannelVariable*>(object);
    if (!variable || !variable->GetDefinition())
        return nullptr;
    CjeDefinition* definition = dynamic_cast<CjeDefinition*>(variable->GetDefinition());
    return definition && definition->HasTokens() ? definition : nullptr;
}

} // namespace

bool CvModelTipShowsFormula(CjeSOB* object) {
    // The page the user last chose in the variable editor: its formula page shows formulas,
    // its text pages the "depends upon" sentences.
    CjeDoc* doc = object ? object->GetDoc() : nullptr;
    // Page 2 is the formula page. Without a document, and so for a null object too, the answer is
    // the formula.
    return !doc || doc->m_variableWizardPage == 2;
}

bool CvModelTT::SetUp(CvModelRoot* view) {
    if (!view || !view->m_hWnd)
        return false;
    // A control that already has its window is kept. TTS_ALWAYSTIP shows tips even while the owner
    // window is inactive.
    if (!m_hWnd && !Create(view, TTS_ALWAYSTIP))
        return false;
    RECT client{};
    view->GetClientRect(&client);
    AddTool(view, u"", &client, kModelTipTool);
    // Only with a maximum width set does a tooltip control break its text at "\n"; the large value
    // keeps long formulas from being wrapped.
    SetMaxTipWidth(32767);
    SetDelayTime(TTDT_AUTOPOP, kHideDelayMs);
    SetDelayTime(TTDT_INITIAL, kInitialDelayMs);
    SetDelayTime(TTDT_RESHOW, kReshowDelayMs);
    m_tipBox = nullptr;
    m_active = true;
    return true;
}

// The control keeps the rectangle it was given, so without this call an enlarged view would show
// no tips in its new area.
void CvModelTT::FollowClientArea(CvModelRoot* view) {
    if (!m_hWnd || !view || !view->m_hWnd)
        return;
    RECT client{};
    view->GetClientRect(&client);
    SetToolRect(view, kModelTipTool, &client);
}

void CvModelTT::OnViewMouseMove(CvModelRoot* view, POINT point, bool dragCreating) {
    if (!m_hWnd || !view)
        return;
    CvModelVOB* box = view->HitBox(point, nullptr, nullptr);
    // Switching off here is what makes the next box wait for the initial delay instead of taking
    // over a tip already on screen.
    if (!box || box != m_tipBox) {
        Activate(FALSE);
        m_active = false;
    }
    if (box && !dragCreating) {
        // Moving from box A to box B restarts with new text; further moves inside B do not. A drag
        // across B leaves m_tipBox at A but m_active false, so returning to A after the drag
        // restarts as well.
        const bool restart = box != m_tipBox || !m_active;
        if (restart) {
            CxxTString first, second;
            TipLines(box->GetObject(), first, second);
            UpdateTipText((second.empty() ? first : first + u"\n" + second).c_str(), view, kModelTipTool);
        }
        Activate(TRUE);
        m_active = true;
        // GetTipTexts reads the box from here, not from the text given to the control.
        m_tipBox = box;
        if (restart) {
            // The view relayed this move before the control was switched off for the old box;
            // relayed again, the new tip's delay runs from the move that reached the box, not
            // from the pointer's next move, which may never come.
            MSG move{};
            move.hwnd = view->m_hWnd;
            move.message = WM_MOUSEMOVE;
            move.lParam = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
            RelayEvent(&move);
        }
    } else if (!box) {
        m_tipBox = nullptr;
    }
}

void CvModelTT::TipLines(CjeSOB* object, CxxTString& first, CxxTString& second) {
    first.clear();
    second.clear();
    if (!object)
        return;
    // Channels and constants have a value to show; any other object gets its name with units, as
    // in "Mass (kg)".
    if (dynamic_cast<CjeChannel*>(object) || object->GetKind() == CjeSOBKind::Constant) {
        first = ValueLine(object);
        if (CjeDefinition* definition = DefinitionInUse(object)) {
            if (CvModelTipShowsFormula(object)) {
                second = definition->DefinitionLabel() + u" = " + definition->DefinitionText();
            } else {
                object->DependsUponText(second, nullptr, true);
                // An object with no sentence to offer falls back to its formula, so a definition
                // in use still gives a second line.
                if (second.empty())
                    second = definition->DefinitionLabel() + u" = " + definition->DefinitionText();
            }
        }
        return;
    }
    first = object->GetName();
    if (!object->GetUnits().empty())
        first += u" (" + object->GetUnits() + u")";
}

bool CvModelTT::GetTipTexts(CwactTipTexts& texts) const {
    CjeSOB* object = m_tipBox ? m_tipBox->GetObject() : nullptr;
    if (!object)
        return false;
    CxxTString first, second;
    TipLines(object, first, second);
    if (second.empty())
        return false;
    texts.name = first;
    texts.units.clear();
    texts.extra = second;
    texts.labelStyle = 0;
    // Null when no definition is in use or it is not a formula; the tip then keeps the plain text
    // in extra. The painter below holds this bare pointer, so texts must not outlive the formula;
    // the callers here keep it for one call.
    auto* formula = dynamic_cast<CjeFormula*>(DefinitionInUse(object));
    if (formula && formula->GetEvaluator() && CvModelTipShowsFormula(object)) {
        // The formula as the formula painter lays it out, as the box itself shows it.
        texts.extraPainter = [formula](CDC* dc, RECT& rect, bool draw) {
            CvEvalReader reader(formula->GetEvaluator());
            FormulaObject shown;
            shown.name = formula->GetOutputText(nullptr);
            shown.eval = &reader;
            FormulaStyle style;
            style.keywordMode = 0;
            style.DrawObjectFormula(dc, rect, draw, shown, nullptr);
        };
    }
    return true;
}

bool CvModelTT::MeasureTip(RECT& rect) {
    CwactTipTexts texts;
    return GetTipTexts(texts) && MeasureTwoLine(texts, rect);
}

bool CvModelTT::PaintTip() {
    CwactTipTexts texts;
    if (!GetTipTexts(texts))
        return false;
    // Made only once the texts are there: BeginPaint validates the update region, so a false
    // return after it would leave nothing for another painter to draw.
    CPaintDC dc(this);
    PaintTwoLineClassic(dc, texts);
    return true;
}

bool CvModelTT::CustomPrepaint(NMTTCUSTOMDRAW* record) {
    CwactTipTexts texts;
    if (!GetTipTexts(texts))
        return false;
    CustomPrepaintTwoLine(record, texts, ThemedExtra::BelowLabel);
    return true;
}
