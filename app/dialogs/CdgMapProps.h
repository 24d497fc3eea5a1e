// The first page of the channel editor: the properties of the channel, in one of three
// dialogs chosen by its kind (the item channel, a time channel, any other channel). Every
// control works on the editor's working copies; each change of a box or list is saved and
// shown again at once, so that what is enabled and the derived texts follow every keystroke.
#pragma once

#include "framework/CaaDialog.h"
#include "framework/CaaEdit.h"
#include "framework/CaaPopupButton.h"

class CdgMapWizard;

class CdgMapPropsBase : public CaaDialog {
public:
    CdgMapPropsBase(UINT templateId, CdgMapWizard* editor);

    // The number of increments after one step of its spin (+1 up, -1 down): the next value
    // of 10, 20 ... 100, 200 ... 1000, held at 1000 and at 10.
    static int StepIncrementCount(int count, int step);
    // The display forms a list offers and the entry a stored form shows as: 0 symbol,
    // 1 name, and with `formula` 3 formula (a stored 2 reads as formula).
    static int DisplayFormEntry(int form, bool formula);
    static int DisplayFormOfEntry(int entry, bool formula, int old);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;

protected:
    // The page's own rows; Save reads them, Show fills and lays them out.
    virtual void SaveOwn() {}
    virtual void ShowOwn() {}
    virtual bool OffersFormula() const { return false; }
    // A spin of the page: true when it was one of its own.
    virtual bool OwnSpin(int id, int step);
    void SpinScale(double& value, CxxTString& text, int step);
    void SaveAndShow();
    void FillDisplayForms();

    CdgMapWizard* m_editor;
    CaaEdit m_maxEdit;
    bool m_showing = false;
};

class CdgMapVar : public CdgMapPropsBase {
public:
    explicit CdgMapVar(CdgMapWizard* editor);
    // The type after "Calculate using formula" (22 and back to 10) or "Increase
    // automatically" (21 and back to 10).
    static CjeSOBKind ToggledType(CjeSOBKind type, bool calculate);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void SaveOwn() override;
    void ShowOwn() override;
    bool OffersFormula() const override;
    bool OwnSpin(int id, int step) override;

private:
    CaaEdit m_startEdit;
    CaaEdit m_minEdit;
    CaaEdit m_stepEdit;
    CaaColorButton m_colour;
};

class CdgMapTime : public CdgMapPropsBase {
public:
    explicit CdgMapTime(CdgMapWizard* editor);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The end value the time channel reaches after the increments, in its units.
    static double EndValue(const CdgMapWizard& editor);

protected:
    void SaveOwn() override;
    void ShowOwn() override;
    bool OwnSpin(int id, int step) override;

private:
    bool UnitsEditable() const;
    bool ShowsCount() const;

    CaaEdit m_stepEdit;
    CaaEdit m_countEdit;
};

class CdgMapItem : public CdgMapPropsBase {
public:
    explicit CdgMapItem(CdgMapWizard* editor);
    BOOL OnInitDialog() override;
};
