/*
 * A constant keeps the typed text and the number side by side: labels show the text, computation
 * takes the number, and SetConstantValue stores both together. Editing runs through the document's
 * dialog service, which gets the object itself in a request and reports a deletion there. Both
 * edit methods can end in Remove, so a caller checks the result before using the object again.
 */
#include "engine/document/objects/CjeConstant.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"

CjeConstant::CjeConstant() = default;
CjeConstant::~CjeConstant() = default;

CxxDynamic& CjeConstant::Creator() {
    return CxxDynamicCreator<CjeConstant>::Instance("CjeConstant");
}

void CjeConstant::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
    ar.Exchange(m_name, m_units, m_symbol, m_valueText, m_value);
}

CxxTString& CjeConstant::GetValueLabel(CxxTString& text) {
    GetLabelWithoutUnits(text);
    text += u" = ";
    text += m_valueText;
    text += u" ";
    text += m_units;
    return text;
}

void CjeConstant::InitNew() {
    // Without a system part there are no other objects to compare with, so symbol and name stay as
    // they were.
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CxxMsg& messages = CxxMessages();
    sys->GetAll().PickFreeSymbol(m_symbol, messages.GetText(IDS_CONSTANT_SYMBOLS));
    m_name = messages.GetText(IDS_NEW_CONSTANT_NAME);
    sys->GetAll().MakeUniqueName(m_name);
}

void CjeConstant::SetTexts(const CxxTString& name, const CxxTString& units, const CxxTString& symbol) {
    m_name = name;
    m_units = units;
    m_symbol = symbol;
}

void CjeConstant::SetConstantValue(double value, const CxxTString& text) {
    m_value = value;
    m_valueText = text;
}

bool CjeConstant::Edit() {
    CjeConstantEditRequest request;
    request.constant = this;
    // True means here that the constant still exists, not that anything was changed.
    if (!m_doc || !m_doc->Dialogs().Constant(request))
        return true;
    if (m_doc)
        m_doc->SetModified();
    if (request.deleted) {
        // The views hear of the deletion while the object still exists; after Remove no member may
        // be touched.
        if (m_doc)
            m_doc->UpdateAllViews(nullptr, CjeHint::ConstantDeleted, this);
        Remove();
        return false;
    }
    if (m_doc)
        m_doc->UpdateAllViews(nullptr, CjeHint::ConstantChanged, this);
    return true;
}

bool CjeConstant::EditNew() {
    CjeConstantEditRequest request;
    request.constant = this;
    // A missing document, a refused dialog and a deletion inside the dialog all count as not
    // accepted.
    const bool accepted = m_doc && m_doc->Dialogs().Constant(request) && !request.deleted;
    if (m_doc) {
        m_doc->m_recalcPending = false;
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, accepted ? CjeHint::ConstantChanged : CjeHint::ConstantDeleted, this);
    }
    if (!accepted)
        Remove();
    return accepted;
}
