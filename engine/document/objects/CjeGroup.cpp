/*
 * A group lists its members, and each member points back through its own group link; AddMember and
 * RemoveMember change both sides together, which keeps an object in one group at most. Loading
 * reads the list and the links separately, then drops the members whose link does not match. Bars
 * and graphs keep no channel list of their own: they ask their visual box, if there is one, and
 * then the base class.
 */
#include "engine/document/objects/CjeGroup.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <new>
#include <vector>

namespace {

// Group is not among these kinds, so AddMember does not nest one group in another.
bool IsGroupableKind(CjeSOBKind kind) {
    switch (kind) {
    case CjeSOBKind::Variable:
    case CjeSOBKind::Constant:
    case CjeSOBKind::Formula:
    case CjeSOBKind::SteppedVariable:
    case CjeSOBKind::FormulaVariable:
    case CjeSOBKind::Rule:
    case CjeSOBKind::Action:
        return true;
    default:
        return false;
    }
}

} // namespace

CjeGroup::CjeGroup() {
    m_kind = CjeSOBKind::Group;
}

CjeGroup::~CjeGroup() = default;

CxxDynamic& CjeGroup::Creator() {
    return CxxDynamicCreator<CjeGroup>::Instance("CjeGroup");
}

void CjeGroup::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
    // The base call comes first because it exchanges m_doc, which the list needs before its own
    // members are read.
    m_members.SetDoc(m_doc);
    m_members.Serialize(ar);
    ar.Exchange(m_name, m_open);
    if (ar.IsStoring())
        return;
    // A member that names another group (or this group among its members) would break the
    // one-group invariant, and RemoveAll could never take it out.
    std::vector<CjeSOB*> foreign;
    // The misfits are gathered first and removed afterwards, so the list does not change while it
    // is being walked.
    for (CjeSOB* member : m_members)
        if (!member || member == this || member->GetGroup() != this)
            foreign.push_back(member);
    for (CjeSOB* member : foreign)
        m_members.Remove(member);
}

bool CjeGroup::UsesObject(CjeSOB* object) {
    return (object && m_members.Contains(object)) || CjeSOB::UsesObject(object);
}

// Takes the object off the list but, unlike RemoveMember, leaves the object's own group link as it
// is.
void CjeGroup::DropReference(CjeSOB* object) {
    m_members.Remove(object);
    CjeSOB::DropReference(object);
}

CxxTString& CjeGroup::GetValueLabel(CxxTString& text) {
    return text = m_name;
}

void CjeGroup::InitNew() {
    m_name = CxxMessages().GetText(IDS_NEW_GROUP_NAME);
    if (CjeSOBList* all = CjeMasterList(m_doc))
        all->MakeUniqueName(m_name);
}

bool CjeGroup::AddMember(CjeSOB* object) {
    // An object that already has a group is refused even when that group is this one, so adding a
    // member twice returns false the second time.
    if (!object || object == this || object->GetGroup() || !IsGroupableKind(object->GetKind()))
        return false;
    try {
        m_members.Append(object);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The link is set once the list holds the object; when Append runs out of memory the object
    // stays ungrouped.
    object->SetGroup(this);
    return true;
}

bool CjeGroup::RemoveMember(CjeSOB* object) {
    if (!object || object->GetGroup() != this)
        return false;
    object->SetGroup(nullptr);
    m_members.Remove(object);
    return true;
}

bool CjeGroup::RemoveAll() {
    bool any = false;
    // Both branches take the first member out, so the loop ends with an empty list. The result is
    // true when at least one member was linked to this group.
    while (CjeSOB* first = m_members.First()) {
        if (RemoveMember(first))
            any = true;
        else
            m_members.Remove(first); // not ours: it only leaves the list
    }
    return any;
}

bool CjeGroup::OpenEditor() {
    if (m_doc)
        m_doc->GetDialog().OpenGroup(this);
    return true;
}

// --- bars and graphs ---

CjeMBar::CjeMBar() {
    m_kind = CjeSOBKind::ModelBar;
}

CjeMBar::~CjeMBar() = default;

CxxDynamic& CjeMBar::Creator() {
    return CxxDynamicCreator<CjeMBar>::Instance("CjeMBar");
}

void CjeMBar::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
}

CjeModelBox* CjeMBar::Box() const {
    // Null when there is no visual or it is of another class; the callers test for that.
    return dynamic_cast<CjeModelBox*>(GetVisual());
}

bool CjeMBar::UsesObject(CjeSOB* object) {
    CjeModelBox* box = Box();
    return (box && object && box->ShowsChannel(object)) || CjeSOB::UsesObject(object);
}

void CjeMBar::DropReference(CjeSOB* object) {
    if (CjeModelBox* box = Box())
        box->RefreshChannel(object);
    CjeSOB::DropReference(object);
}

bool CjeMBar::UsesMedia(CaaMedia* media) {
    CjeModelBox* box = Box();
    return box && box->UsesMedia(media);
}

void CjeMBar::DropMedia(CaaMedia* media) {
    if (CjeModelBox* box = Box())
        box->DropMedia(media);
}

// The CjeMBar constructor has already set ModelBar, which this body replaces.
CjeMGraph::CjeMGraph() {
    m_kind = CjeSOBKind::ModelGraph;
}

CjeMGraph::~CjeMGraph() = default;

CxxDynamic& CjeMGraph::Creator() {
    return CxxDynamicCreator<CjeMGraph>::Instance("CjeMGraph");
}

void CjeMGraph::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    // Goes straight to CjeSOB, so the archive holds no CjeMBar class record between the two;
    // calling CjeMBar::Serialize instead would change the stored layout.
    CjeSOB::Serialize(ar);
}
