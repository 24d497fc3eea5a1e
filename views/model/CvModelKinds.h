// The kinds of boxes: each model object kind's colours, default column, shown test,
// drawing, editor, run-time mouse answers and the relations it reports for the
// connecting lines between boxes.
#pragma once

#include "views/common/FormulaStyle.h"
#include "views/model/CvModelVOB.h"

class CjeChannel;
class CjeEval;

// Kind colours of the program (palette-relative).
constexpr std::int32_t kModelInputColour = 0x02A0A0A0;
constexpr std::int32_t kModelVariableColour = 0x02A493E8;
constexpr std::int32_t kModelConstantColour = 0x02E0BE7F;
constexpr std::int32_t kModelFormulaColour = 0x02C0DCC0;
constexpr std::int32_t kModelBoundColour = 0x0200FFFF;
constexpr std::int32_t kModelGroupColour = 0x02E1FFFF;
constexpr std::int32_t kModelGroupStrongColour = 0x0280FFFF;

// Boxes of every channel kind: the value text of the monitor or the label, refreshed
// during a run.
class CvModelChannel : public CvModelVOB {
public:
    CvModelChannel() = default;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Draw(CDC* dc) override;
    bool IsShown() override;
    bool IsShownForLinks() override { return IsShown(); }
    void OnRunBegin() override { Invalidate(nullptr); }
    void OnRunReset() override { Invalidate(nullptr); }
    void RefreshValue() override;
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    void CloseValueSetter(CvModelViewSite* view) override;
    void OnRunLeftDown(CvModelViewSite* view) override;
    void OnRunRightDown(CvModelViewSite* view) override;
    bool OnLeftDoubleClick(CvModelViewSite*) override;
    void Edit() override;
    CxxTString GetName() override;

    // The text the value area shows now (the monitor's, the cursor's or the label).
    CxxTString ValueText();
    bool IsMarked();
    const CxxTString& LastValueText() const { return m_valueText; }

protected:
    CjeChannel* Channel() const;
    // The label form: 1 name, 2 sentence, 3 formula, any other the symbol.
    int DisplayForm() const;
    // The monitor's mode while the part's monitor flag is set, else 0.
    int MonitorMode() const;

    CxxTString m_valueText;
};

class CvModelInput : public CvModelChannel {
public:
    CvModelInput();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
};

class CvModelVariable : public CvModelChannel {
public:
    CvModelVariable();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    std::int32_t GetBodyColour() override;
    std::int32_t GetTitleColour() override;
    void Draw(CDC* dc) override;
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    int GetDefaultColumn() override { return 2; }
    bool IsBoundTo(CjeSOB* object) const;

private:
    bool IsBound() const;
    bool DefinitionInUse() const;
};

class CvModelRange : public CvModelChannel {
public:
    CvModelRange();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    int GetDefaultColumn() override { return 2; }
    bool IsBoundTo(CjeSOB* object) const;
};

class CvModelConstant : public CvModelVOB {
public:
    CvModelConstant();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    void OnRunBegin() override { Invalidate(nullptr); }
    void OnRunReset() override { Invalidate(nullptr); }
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    void Edit() override;
};

class CvModelFormula : public CvModelVOB {
public:
    CvModelFormula();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    bool IsShown() override;
    bool IsShownForLinks() override { return IsShown(); }
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    int GetDefaultColumn() override { return 1; }
    CxxTString GetName() override;
};

class CvModelCaption : public CvModelVOB {
public:
    CvModelCaption();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    void EndMove(CvModelViewSite* view, CjeDoc* doc) override;
    SIZE GetDefaultSize(int) override { return SIZE{64, 48}; }
    void Edit() override;
};

class CvModelGroup : public CvModelVOB {
public:
    CvModelGroup();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    void Offset(int dx, int dy, CvModelViewSite* view, CjeDoc* doc) override;
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    void OnRunLeftDown(CvModelViewSite* view) override;
    void OnRunRightDown(CvModelViewSite* view) override { OnRunLeftDown(view); }
    void Edit() override;
};

class CvModelRule : public CvModelVOB {
public:
    CvModelRule();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
    void Edit() override;
};

class CvModelAction : public CvModelVOB {
public:
    CvModelAction();
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Draw(CDC* dc) override;
    void EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) override;
};

// Whether the Model window shows rules and actions as formulas (else as sentences); the
// view's display switch.
void CvSetModelFormulaDisplay(bool formulas);
bool CvModelFormulaDisplay();

// What the formula painter reads of an engine evaluator; none reads as an empty formula.
class CvEvalReader : public FormulaEvaluator {
public:
    explicit CvEvalReader(CjeEval* eval) : m_eval(eval) {}
    const CxxEvalTokenV& GetTokens() const override;
    bool IsChangeFormula() const override;
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override;
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument*) const override;

private:
    CjeEval* m_eval;
    CxxEvalTokenV m_none;
};
