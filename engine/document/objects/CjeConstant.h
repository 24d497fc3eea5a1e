// A named value with units (kind 14) that formulae and the Model window use. The value text
// is what the user typed; the value is what formulae compute with.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOB.h"

class CjeConstant : public CjeSOB {
public:
    CjeConstant();
    ~CjeConstant() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::Constant; }
    const CxxTString& GetName() override { return m_name; }
    const CxxTString& GetUnits() override { return m_units; }
    const CxxTString& GetSymbol() override { return m_symbol; }
    // "a : g = 9.8 m/s": the label without units, the value text and the units.
    CxxTString& GetValueLabel(CxxTString& text) override;
    CxxTString& GetValueText(CxxTString& text) override { return text = m_valueText; }
    bool HasValue() override { return true; }
    // A free symbol and a name of its own among the document's objects.
    void InitNew() override;
    void SetTexts(const CxxTString& name, const CxxTString& units, const CxxTString& symbol) override;
    double GetConstantValue() override { return m_value; }
    void SetConstantValue(double value, const CxxTString& text) override;

    // The constant dialog on this constant. Edit is false only when the constant was
    // deleted; EditNew is true only when the new constant was accepted (it is gone
    // otherwise).
    bool Edit();
    bool EditNew();

    void SetName(const CxxTString& name) { m_name = name; }
    void SetUnits(const CxxTString& units) { m_units = units; }
    void SetSymbol(const CxxTString& symbol) { m_symbol = symbol; }

private:
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    CxxTString m_valueText = u"0";
    double m_value = 0.0;
};
