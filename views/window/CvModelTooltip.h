// The Model window's tooltip: resting on a box shows its object — a name with its units, a
// value as "label = value units", and for a variable with a defining formula in use a second
// line with the formula or its "depends upon" sentence. The tip follows the box under the
// pointer: moving onto another box hides the first tip and starts the second after the
// initial delay; no tip shows while a new box is dragged in.
#pragma once

#include "core/CxxTString.h"
#include "views/common/CwactTooltipCtrl.h"

class CjeSOB;
class CvModelRoot;
class CvModelVOB;

// Whether a variable's tip shows its defining formula (else its "depends upon" sentence):
// the document's model-text setting.
bool CvModelTipShowsFormula(CjeSOB* object);

class CvModelTT : public CwactTooltipCtrl {
public:
    static constexpr int kInitialDelayMs = 200;
    static constexpr int kReshowDelayMs = 200;
    static constexpr int kHideDelayMs = 32767;

    // The control for the view, always shown, with the view's client area as its tool.
    bool SetUp(CvModelRoot* view);
    // Before the tool gets a mouse move: off when no box or another box is under the pointer,
    // on again for a box unless a new box is being dragged in.
    void OnViewMouseMove(CvModelRoot* view, POINT point, bool dragCreating);
    // The view's client area changed: the tool covers it again.
    void FollowClientArea(CvModelRoot* view);

    bool MeasureTip(RECT& rect) override;
    bool PaintTip() override;
    bool CustomPrepaint(NMTTCUSTOMDRAW* record) override;

    // The lines of an object's tip: the first, and the second (empty for one line).
    static void TipLines(CjeSOB* object, CxxTString& first, CxxTString& second);
    // The two-line tip's parts for the box's object; false for a plain one-line tip.
    bool GetTipTexts(CwactTipTexts& texts) const;

    CvModelVOB* GetTipBox() const { return m_tipBox; }
    bool IsTipActive() const { return m_active; }

private:
    CvModelVOB* m_tipBox = nullptr;
    bool m_active = false;
};
