// The channel editor: its properties first, then, for a model variable, the formula, its
// sentence, its links and its texts for rules. It is no single dialog but a run of modal
// pages, each ending with a code that says which page comes next. The editor lives on the
// caller's stack and holds a working copy of every value; the pages edit only the copies,
// and only OK carries them into the channel.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "engine/language/CjeDescText.h"

#include <cstdint>
#include <memory>

class CjeDesc;
class CjeEval;
class CjeSys;
class CdgMapWizard;

// The end codes of the pages.
enum CdgMapEnd : int {
    kMapOk = 1,
    kMapCancel = 2,
    kMapDelete = 1344,
    kMapTabChange = 23006,
    kMapProperties = 23009,
    kMapFormula = 23013,
    kMapText = 23014,
};

// The tab pages by index.
enum CdgMapTab : int { kMapTabLinks = 0, kMapTabDescription = 1, kMapTabFormula = 2 };

// The property pages by the kind of channel.
enum class CdgMapProps { Variable, Time, Item };

// Runs one page modally and gives its end code. The program's runner opens the dialogs;
// tests script the codes.
class CdgMapPageRunner {
public:
    virtual ~CdgMapPageRunner() = default;
    virtual int RunProperties(CdgMapWizard& editor, CdgMapProps page) = 0;
    // The page of the tab; on 23006 the page has stored the chosen tab in the editor.
    virtual int RunTab(CdgMapWizard& editor, int tab) = 0;
    virtual int RunText(CdgMapWizard& editor) = 0;
};

// The texts of objects as the editor shows them: the edited channel under its working name,
// symbol and units. In index mode every text is "_<position>_" in the document's master
// list, and such a text is read back to the object at that position.
class CdgMapNamer : public CjeSOBNamer {
public:
    explicit CdgMapNamer(CdgMapWizard* editor) : m_editor(editor) {}

    bool GetPlaceholderMode() const override { return m_indexMode; }
    void SetPlaceholderMode(bool on) override { m_indexMode = on; }
    CxxTString GetName(CjeSOB* object) override;
    CxxTString GetUnits(CjeSOB* object) override;
    CxxTString GetSymbol(CjeSOB* object) override;
    CxxTString GetLabel(CjeSOB* object) override;
    CxxTString GetNameOrSymbol(CjeSOB* object, bool useName);
    CjeChannel* FindChannel(const CxxTString& text, int sort) override;
    CjeSOB* FindConstant(const CxxTString& text, int sort) override;

    // The position an index text names: the number between its first two "_"; -1 when the
    // text holds no such number. A position is not checked against any list here.
    static int ReadIndexText(const CxxTString& text);

private:
    CjeSys* Sys() const;
    CxxTString IndexText(CjeSOB* object) const;
    // The object of the master list at the position the text names; null when the text
    // names no position or one outside the list (texts can come from a stored document).
    CjeSOB* FromIndexText(const CxxTString& text) const;
    bool IsEdited(CjeSOB* object) const;

    CdgMapWizard* m_editor;
    bool m_indexMode = false;
};

class CdgMapWizard {
public:
    // Without a runner the program's dialogs are run.
    explicit CdgMapWizard(CdgMapPageRunner* runner = nullptr);
    ~CdgMapWizard();
    CdgMapWizard(const CdgMapWizard&) = delete;
    CdgMapWizard& operator=(const CdgMapWizard&) = delete;

    // The editor the document's dialogs run.
    static bool RunEditor(CjeVariableEditRequest& request);

    // False when the channel's values could not be taken up (nothing was shown); otherwise
    // the outcome is in the request.
    bool Run(CjeVariableEditRequest& request);
    // The loading step of Run alone, for the pages' tests.
    bool Load(const CjeVariableEditRequest& request);

    // Names (true) or symbols in the formula texts.
    void SetDisplayMode(bool names);
    void SetAngleMode(bool radians);
    // The value with the working decimal places; "no data" and "invalid" (and false) for the
    // two missing-value marks.
    bool FormatValue(CxxTString& text, double value) const;
    // The working formula's text, or that of its sentence.
    CxxTString GetFormulaText(bool sentence);
    // Whether a changed sentence may be kept: it must read as a statement.
    bool AcceptSentence();

    CjeEval* Eval() const { return m_eval.get(); }
    CjeDesc* Sentence() const;
    CjeSys* Sys() const;
    CjeChannel* Channel() const { return m_channel; }
    // The channel is a model variable (kinds 10, 21, 22).
    bool IsModelVariable() const;
    CjeSOBKind ChannelKind() const;

    // --- the pages' state ---
    int m_tab = kMapTabFormula;
    bool m_formulaPages = false;
    bool m_textPage = false;
    bool m_deleteRequested = false;
    bool m_accepted = false;
    bool m_continueToFormula = false;
    bool m_formulaChanged = false;
    bool m_names = false;
    bool m_radians = false;
    bool m_placeAtCursor = false;

    // --- the working copies ---
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    int m_decimals = 0;
    // 0 symbol, 1 name, 3 formula (a stored 2 reads as formula).
    int m_displayForm = 0;
    CjeSOBKind m_type = CjeSOBKind::Variable;
    CjeSpan m_span;
    bool m_reset = false;
    double m_scaleMax = 100.0;
    double m_scaleMin = 0.0;
    CxxTString m_scaleMaxText;
    CxxTString m_scaleMinText;
    std::int32_t m_colour = 0;
    CjeDescTextV m_ruleTexts;
    int m_increments = 0;
    CxxTString m_incrementsText;

private:
    // One step of the run; true when another step follows.
    bool StepProperties();
    bool StepTabs();
    bool StepText();
    bool LoadProperties();
    bool LoadFormula();
    void ApplyProperties();
    void ApplyRuleTexts();
    void ApplyFormula();

    std::unique_ptr<CdgMapPageRunner> m_ownRunner;
    CdgMapPageRunner* m_runner;
    CjeChannel* m_channel = nullptr;
    std::unique_ptr<CjeEval> m_eval;
    CxxTString m_scaleMaxLoaded;
    CxxTString m_scaleMinLoaded;
};
