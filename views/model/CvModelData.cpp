/*
 * Keeps the boxes of the model in drawing order with their selection and zoom, stores them with
 * the document and ties them to the objects that own them. The drawing and the selection hold bare
 * pointers, so a box must leave both before it is destroyed. Loading takes two steps: Serialize
 * reads the drawing, then BindAfterLoad matches it with the document's objects, and does so again
 * on the DocumentLoaded hint. New boxes are made and placed by CreateVOB but enter the drawing
 * only through Append. The derived part supplies VOBOf, on which selecting rests, and turns run
 * hints into box refreshes.
 */
#include "views/model/CvModelData.h"

#include "core/CxxArchive.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "views/model/CvModelVOB.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

// Counts a stored container claims, checked against the bytes left: every entry takes at
// least one byte, so a larger count is damage and is refused before anything is made.
std::int32_t ReadEntryCount(CxxArchive& ar) {
    const std::int32_t count = ar.ReadInt32();
    // The sign is tested first because the cast would turn a negative count into a huge unsigned
    // one. With 200 bytes left, a count of 201 is refused and 200 passes.
    if (count < 0 || static_cast<std::uint64_t>(count) > ar.BytesLeft())
        ar.Fail(CxxArchive::kErrorFormat);
    return count;
}

// Reads one box of a stored container: a reference to a box read with its object, or a
// box of the container's own (kept in `own` until someone binds it).
CvModelVOB* ReadBox(CxxArchive& ar, std::vector<std::unique_ptr<CvModelVOB>>* own) {
    CvModelVOB* vob = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, vob, &isNew);
    if (vob && isNew) {
        // Without a list to keep it in, a newly made box would have no owner, so it is freed and
        // the read fails. The line after this block relies on Fail not returning.
        if (!own) {
            delete vob;
            ar.Fail(CxxArchive::kErrorFormat);
        }
        own->emplace_back(vob);
    }
    return vob;
}

// Carries the caller's list of new boxes into the containers' Serialize, whose signature has no
// room for it. It is null except while CvModelData::Serialize reads its drawing, and each thread
// has its own.
thread_local std::vector<std::unique_ptr<CvModelVOB>>* t_boxesRead = nullptr;

// Turns a stored or requested zoom into a usable one: NaN, infinity, zero and negatives give 1.0,
// 10 gives 4.0 and 0.05 gives 0.125. NaN has to be caught before the clamp, which would pass it
// through.
double SaneZoom(double zoom) {
    // The view divides by it.
    if (!std::isfinite(zoom) || zoom <= 0)
        return 1.0;
    return std::clamp(zoom, CvModelData::kMinZoom, CvModelData::kMaxZoom);
}

// Only four zeros count as empty, which is how a box without a place is recognised; a rectangle of
// zero width elsewhere is not empty here.
bool IsEmptyRect(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

} // namespace

// ---- the stored containers ----------------------------------------------------------------

CxxDynamic& CvModelVOBArray::Creator() {
    return CxxDynamicCreator<CvModelVOBArray>::Instance("CvModelVOBArray");
}

// The stored form is the class record, a 32-bit count and that many object references. Reading
// appends to what the array holds and drops null references, so the size may end up below the
// count.
void CvModelVOBArray::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CvModelVOB* vob : *this)
            ArchiveWriteObjectPtr(ar, vob);
        return;
    }
    const std::int32_t count = ReadEntryCount(ar);
    for (std::int32_t i = 0; i < count; ++i)
        if (CvModelVOB* vob = ReadBox(ar, t_boxesRead))
            push_back(vob);
}

CxxDynamic& CvModelVOBList::Creator() {
    return CxxDynamicCreator<CvModelVOBList>::Instance("CvModelVOBList");
}

// Uses the same stored form as the array, so both loops have to change together if the form does.
void CvModelVOBList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        for (CvModelVOB* vob : *this)
            ArchiveWriteObjectPtr(ar, vob);
        return;
    }
    const std::int32_t count = ReadEntryCount(ar);
    for (std::int32_t i = 0; i < count; ++i)
        if (CvModelVOB* vob = ReadBox(ar, t_boxesRead))
            push_back(vob);
}

// ---- CvModelData --------------------------------------------------------------------------

CvModelData::CvModelData() {
    m_dataFlag = true;
}

CvModelData::~CvModelData() {
    // The boxes in the drawing belong to their objects and can outlive this part, so their pointer
    // back to it is cleared. One that already answers to another part is left alone.
    for (CvModelVOB* vob : m_vobs)
        if (vob->GetOwnerPart() == this)
            vob->SetOwnerPart(nullptr);
    m_vobs.clear();
    m_selection.clear();
    // These boxes are destroyed with the member after this body has run, so they too must lose
    // their pointer to the part first.
    for (auto& vob : m_ownBoxes)
        vob->SetOwnerPart(nullptr);
}

CxxDynamic& CvModelData::Creator() {
    return CxxDynamicCreator<CvModelData>::Instance("CvModelData");
}

// Fields are read in the order they are written, and the version decides which exist: the fit flag
// from 2, zoom and area from 3, the monitor flag from 4. A version 2 record therefore gets zoom
// 1.0, an empty area and a monitor flag of true.
void CvModelData::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring()) {
        m_vobs.Serialize(ar);
        ar.WriteBool(m_zoomToFit);
        ar.WriteDouble(m_zoom);
        for (LONG v : {m_lastArea.left, m_lastArea.top, m_lastArea.right, m_lastArea.bottom})
            ar.WriteInt32(v);
        ar.WriteBool(m_monitorFlag);
        return;
    }
    // The old layout goes before reading starts, so a read that fails leaves an empty drawing
    // rather than a mixture.
    for (CvModelVOB* vob : m_vobs)
        vob->SetOwnerPart(nullptr);
    m_vobs.clear();
    m_selection.clear();
    CvModelVOBArray read;
    std::vector<std::unique_ptr<CvModelVOB>> own;
    {
        // The previous list is put back on both ways out, because a pointer left to the local list
        // would dangle once this function returns or throws.
        auto* previous = t_boxesRead;
        t_boxesRead = &own;
        try {
            read.Serialize(ar);
        } catch (...) {
            t_boxesRead = previous;
            throw;
        }
        t_boxesRead = previous;
    }
    m_zoomToFit = version >= 2 ? ar.ReadBool() : false;
    m_zoom = 1.0;
    m_lastArea = RECT{};
    if (version >= 3) {
        m_zoom = SaneZoom(ar.ReadDouble());
        m_lastArea.left = ar.ReadInt32();
        m_lastArea.top = ar.ReadInt32();
        m_lastArea.right = ar.ReadInt32();
        m_lastArea.bottom = ar.ReadInt32();
    }
    m_monitorFlag = version >= 4 ? ar.ReadBool() : true;
    // Boxes are taken over only after the last field has been read. If an earlier read throws, the
    // local list frees the new boxes while m_vobs does not point at them yet.
    for (auto& vob : own)
        m_ownBoxes.push_back(std::move(vob));
    for (CvModelVOB* vob : read)
        if (IndexOfVOB(vob) < 0) {
            m_vobs.push_back(vob);
            vob->SetOwnerPart(this);
        }
    BindAfterLoad();
}

void CvModelData::BindAfterLoad() {
    // Without a document or its object system nothing can be matched; the boxes read stay in
    // m_ownBoxes until a later call.
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    std::set<CvModelVOB*> owned;
    // The object's own visual decides which boxes are real. Each gets its object set here, since
    // code such as GetSelectedObjects goes from the box to the object.
    for (CjeSOB* object : sys->GetAll())
        if (auto* vob = dynamic_cast<CvModelVOB*>(object->GetVisual())) {
            vob->SetObject(object);
            owned.insert(vob);
        }
    // What no object owns is no box of this model.
    CvModelVOBArray kept;
    for (CvModelVOB* vob : m_vobs) {
        if (owned.count(vob))
            kept.push_back(vob);
        else
            vob->SetOwnerPart(nullptr);
    }
    // The swap has to come before m_ownBoxes is cleared, because clearing destroys boxes the old
    // drawing may still list.
    m_vobs.swap(kept);
    for (auto& vob : m_ownBoxes)
        vob->SetOwnerPart(nullptr);
    m_ownBoxes.clear();
    // Objects read without a box (a file written before the Model window kept its
    // layout) get a new one, placed as a new box.
    for (CjeSOB* object : sys->GetAll()) {
        // CreateVOB only makes and places the box. Filing is separate, and Append passes over
        // boxes already in the drawing, so running this again adds no duplicates.
        if (!object->GetVisual())
            CreateVOB(object);
        if (object->m_inUse)
            Append(object);
    }
}

// Deleted objects and withdrawn time channels leave the drawing and the selection, while a removed
// object only leaves the selection here. These steps can be repeated without harm, which matters
// because the derived part runs them on both tellings of a note.
void CvModelData::OnUpdate(const CjeHintNote& note) {
    switch (note.hint) {
    case CjeHint::ObjectDeleted:
    case CjeHint::TimeChannelWithdrawn:
        Remove(note.Object());
        break;
    case CjeHint::ObjectRemoved:
        Deselect(note.Object());
        break;
    case CjeHint::DocumentLoaded:
        // Also for the older layouts of the file that carried no part of this one.
        BindAfterLoad();
        break;
    default:
        break;
    }
}

// ---- what the engine calls ----------------------------------------------------------------

void CvModelData::CreateVOB(CjeSOB* object) {
    if (!object || object->GetVisual())
        return;
    // Some kinds have no box of their own making; the factory answers null for them and the object
    // stays without a visual.
    CvModelVOB* vob = CvMakeModelVOB(object->GetKind());
    if (!vob)
        return;
    vob->SetObject(object);
    // Ownership passes to the object here. This must precede AddObject, which finds the box
    // through the object's visual; the -1 asks for the box's default column.
    object->SetVisual(std::unique_ptr<CjeVisualObject>(vob));
    AddObject(object, -1);
}

void CvModelData::ShowVOB(CjeSOB* object, bool) {
    Append(object);
}

void CvModelData::HideVOB(CjeSOB* object, bool) {
    Remove(object);
}

RECT CvModelData::GetExtent() {
    RECT extent{};
    // The first box is copied instead of merged, since a union with the zero rectangle would pull
    // in the origin: a lone box at 200,100 would otherwise give an extent starting at 0,0.
    bool any = false;
    for (CvModelVOB* vob : m_vobs) {
        if (!IsVOBShown2(vob) || IsEmptyRect(vob->Rect()))
            continue;
        const RECT& r = vob->Rect();
        if (!any) {
            extent = r;
            any = true;
            continue;
        }
        extent.left = std::min(extent.left, r.left);
        extent.top = std::min(extent.top, r.top);
        extent.right = std::max(extent.right, r.right);
        extent.bottom = std::max(extent.bottom, r.bottom);
    }
    return extent;
}

std::vector<CjeVisualObject*> CvModelData::GetDrawing() {
    return std::vector<CjeVisualObject*>(m_vobs.begin(), m_vobs.end());
}

// Takes over a new order. Null entries, visuals that are no model boxes and repeats are skipped,
// and boxes missing from the order lose their owner part and their selection.
void CvModelData::SetDrawing(const std::vector<CjeVisualObject*>& order) {
    for (CvModelVOB* vob : m_vobs)
        vob->SetOwnerPart(nullptr);
    m_vobs.clear();
    for (CjeVisualObject* visual : order) {
        auto* vob = dynamic_cast<CvModelVOB*>(visual);
        if (vob && IndexOfVOB(vob) < 0) {
            m_vobs.push_back(vob);
            vob->SetOwnerPart(this);
        }
    }
    m_selection.remove_if([this](CvModelVOB* vob) {
        if (IndexOfVOB(vob) >= 0)
            return false;
        vob->SetSelected(false);
        return true;
    });
}

// ---- the layout ---------------------------------------------------------------------------

CvModelVOB* CvModelData::GetVOB(int index) const {
    if (index < 0 || index >= static_cast<int>(m_vobs.size()))
        return nullptr;
    return m_vobs[static_cast<std::size_t>(index)];
}

int CvModelData::IndexOfVOB(const CvModelVOB* vob) const {
    if (!vob)
        return -1;
    const auto it = std::find(m_vobs.begin(), m_vobs.end(), vob);
    return it == m_vobs.end() ? -1 : static_cast<int>(it - m_vobs.begin());
}

// Goes from the box to its object and back to the object's present box, so a box without an object
// gives null. Select and DeselectVOB depend on this.
CvModelVOB* CvModelData::CheckVOB(CvModelVOB* vob) {
    return vob ? VOBOf(vob->GetObject()) : nullptr;
}

// The base knows no box for an object, so here CheckVOB gives null and Select, DeselectVOB and
// PlaceBeside do nothing. CvModelDataSymbol overrides it with the real lookup.
CvModelVOB* CvModelData::VOBOf(CjeSOB*) {
    return nullptr;
}

bool CvModelData::IsVOBShown(CvModelVOB* vob) {
    return vob && vob->IsShown();
}

bool CvModelData::IsVOBShown2(CvModelVOB* vob) {
    return vob && vob->IsShownForLinks();
}

void CvModelData::PlaceNew(CvModelVOB* vob, int column) {
    if (!vob)
        return;
    // The starting box is 64 wide and 48 high, or 32 wide for an item channel. Columns are 96
    // apart, so column 2 starts as left 204 and right 268, before the box is moved down past
    // others.
    RECT r{12, 12, 76, 60};
    if (vob->GetObject() && vob->GetObject()->GetKind() == CjeSOBKind::ItemChannel)
        r.right = 44;
    if (column < 0)
        column = vob->GetDefaultColumn();
    column = std::clamp(column, 0, kModelWorld / 96);
    r.left += 96 * column;
    r.right += 96 * column;
    MoveDownUntilFree(r, vob);
    vob->SetRectNormalized(r);
}

void CvModelData::AddObject(CjeSOB* object, int column) {
    // Falls back to the object's visual because VOBOf gives null in the base class.
    PlaceNew(VOBOf(object) ? VOBOf(object)
                           : (object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr),
             column);
}

void CvModelData::PlaceBeside(CjeSOB* anchor, CjeSOB* object) {
    CvModelVOB* of = VOBOf(anchor);
    CvModelVOB* vob = VOBOf(object);
    if (!of || !vob)
        return;
    const RECT& a = of->Rect();
    const RECT& r = vob->Rect();
    // Keeps the box's size and lines its top up with the anchor's, 64 to the right: an anchor
    // ending at 76 puts a 64 wide box from 140 to 204. Overlap with other boxes is not looked at.
    const RECT moved{a.right + 64, a.top, a.right + 64 + (r.right - r.left), a.top + (r.bottom - r.top)};
    vob->SetRect(moved, nullptr, m_doc);
    vob->EndMove(nullptr, m_doc);
}

void CvModelData::ResetFonts() {
    for (CvModelVOB* vob : m_vobs)
        vob->DropFont();
}

void CvModelData::Append(CjeSOB* object) {
    auto* vob = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    if (!vob || IndexOfVOB(vob) >= 0)
        return;
    m_vobs.push_back(vob);
    vob->SetOwnerPart(this);
}

// Takes the box out of the drawing and the selection without destroying it; it stays with its
// object, and Append can file it again at the end.
void CvModelData::Remove(CjeSOB* object) {
    auto* vob = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    if (!vob)
        return;
    m_selection.remove(vob);
    m_vobs.erase(std::remove(m_vobs.begin(), m_vobs.end(), vob), m_vobs.end());
    vob->SetSelected(false);
    vob->SetOwnerPart(nullptr);
}

// Compares the pointer only and calls nothing on the box, so it can be used while the box is being
// destroyed.
void CvModelData::Forget(CvModelVOB* vob) {
    m_selection.remove(vob);
    m_vobs.erase(std::remove(m_vobs.begin(), m_vobs.end(), vob), m_vobs.end());
}

void CvModelData::Deselect(CjeSOB* object) {
    auto* vob = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    if (vob)
        m_selection.remove(vob);
}

void CvModelData::MoveBefore(CjeSOB* object, CjeSOB* before) {
    auto* vob = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    auto* at = before ? dynamic_cast<CvModelVOB*>(before->GetVisual()) : nullptr;
    if (!vob || !at || vob == at || IndexOfVOB(at) < 0)
        return;
    m_vobs.erase(std::remove(m_vobs.begin(), m_vobs.end(), vob), m_vobs.end());
    // The index is looked up after the erase because taking the box out may have shifted the
    // target. In A, B, C, moving A before C leaves B, C and inserts at 1, giving B, A, C.
    m_vobs.insert(m_vobs.begin() + IndexOfVOB(at), vob);
    vob->SetOwnerPart(this);
}

void CvModelData::Select(CvModelVOB* vob) {
    vob = CheckVOB(vob);
    if (!vob)
        return;
    if (std::find(m_selection.begin(), m_selection.end(), vob) == m_selection.end())
        m_selection.push_back(vob);
    vob->SetSelected(true);
    vob->Invalidate(nullptr);
}

void CvModelData::DeselectVOB(CvModelVOB* vob) {
    vob = CheckVOB(vob);
    if (!vob)
        return;
    vob->Invalidate(nullptr);
    vob->SetSelected(false);
    m_selection.remove(vob);
}

void CvModelData::DeselectAll() {
    // The hint goes out first, while the list and the boxes' flags still hold the old selection.
    if (m_doc)
        m_doc->UpdateAllViews(this, CjeHint::ModelData, nullptr);
    for (CvModelVOB* vob : m_selection)
        vob->SetSelected(false);
    m_selection.clear();
}

// A missing document or logger counts as idle, so deleting is refused only while an active logger
// is in another state.
bool CvModelData::IsIdle() const {
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    return !logger || logger->GetState() == CjeLoggerState::Idle;
}

RECT CvModelData::GetSelectionExtent(RECT rect) const {
    for (CvModelVOB* vob : m_selection) {
        const RECT& r = vob->Rect();
        // An empty incoming rectangle is replaced by the first box; a filled one is widened, so a
        // caller can pass an area that must stay included.
        if (rect.right <= rect.left || rect.bottom <= rect.top) {
            rect = r;
            continue;
        }
        rect.left = std::min(rect.left, r.left);
        rect.top = std::min(rect.top, r.top);
        rect.right = std::max(rect.right, r.right);
        rect.bottom = std::max(rect.bottom, r.bottom);
    }
    return rect;
}

bool CvModelData::CanDeleteSelection() {
    if (!IsIdle() || m_selection.empty())
        return false;
    // One removable object is enough; DeleteSelection leaves the others in place and selected.
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [](CvModelVOB* vob) { return vob->GetObject() && vob->GetObject()->CanRemove(); });
}

void CvModelData::DeleteSelection() {
    if (!IsIdle() || m_selection.empty())
        return;
    // A snapshot of what may go, each box out of the selection before its object goes:
    // the time variable only leaves the model and would be found again for ever. A box
    // that left the selection meanwhile (its object went with another) is passed over.
    std::vector<CvModelVOB*> doomed;
    for (CvModelVOB* vob : m_selection)
        if (vob->GetObject() && vob->GetObject()->CanRemove())
            doomed.push_back(vob);
    for (CvModelVOB* vob : doomed) {
        // Removing one object may have destroyed a later box in the snapshot, so the pointer is
        // only compared with the selection before it is used.
        if (std::find(m_selection.begin(), m_selection.end(), vob) == m_selection.end())
            continue;
        CjeSOB* object = vob->GetObject();
        m_selection.remove(vob);
        vob->SetSelected(false);
        // Asked again because an earlier removal in this loop may have changed the answer.
        if (object && object->CanRemove())
            object->Remove();
    }
}

CvModelVOB* CvModelData::FindOverlap(const RECT& rect, const CvModelVOB* exclude) const {
    for (CvModelVOB* vob : m_vobs)
        if (vob != exclude && vob->Intersects(rect))
            return vob;
    return nullptr;
}

// Steps down by 60, which leaves 12 between stacked boxes 48 high: a top of 12 becomes 72, then
// 132. Past the bottom of the world the rectangle goes to top 0 with its height kept and false is
// returned, so it may overlap there.
bool CvModelData::MoveDownUntilFree(RECT& rect, const CvModelVOB* exclude) const {
    while (FindOverlap(rect, exclude)) {
        rect.top += 60;
        rect.bottom += 60;
        if (rect.bottom > kModelWorld) {
            rect.bottom -= rect.top;
            rect.top = 0;
            return false;
        }
    }
    return true;
}

void CvModelData::RefitVOB(CjeSOB* object) {
    auto* vob = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
    if (!vob)
        return;
    // Works on a copy and leaves the box itself out of the search, as it would otherwise collide
    // with its own place.
    RECT r = vob->Rect();
    MoveDownUntilFree(r, vob);
    vob->SetRectNormalized(r);
}

void CvModelData::ToggleZoomToFit() {
    // Whoever turns it over announces it (hint 119), once.
    m_zoomToFit = !m_zoomToFit;
}

std::vector<CjeSOB*> CvModelData::GetSelectedObjects() {
    std::vector<CjeSOB*> objects;
    for (CvModelVOB* vob : m_selection)
        if (CjeSOB* object = vob->GetObject())
            objects.push_back(object);
    return objects;
}

void CvModelData::SetZoom(double zoom, bool fit) {
    m_zoom = SaneZoom(zoom);
    m_zoomToFit = fit;
}

// ---- CvModelDataSymbol --------------------------------------------------------------------

CvModelDataSymbol::CvModelDataSymbol() = default;

CvModelDataSymbol::~CvModelDataSymbol() = default;

CxxDynamic& CvModelDataSymbol::Creator() {
    return CxxDynamicCreator<CvModelDataSymbol>::Instance("CvModelDataSymbol");
}

// The throttle keeps a document of its own, so both have to be set together.
void CvModelDataSymbol::SetDoc(CjeDoc* doc) {
    CvModelData::SetDoc(doc);
    m_throttle.SetDoc(doc);
}

void CvModelDataSymbol::Serialize(CxxArchive& ar) {
    // A file written while the neutral stand-in held this slot: a new layout, with a box
    // for every object.
    if (ReadStandInRecord(ar, Creator())) {
        m_zoom = 1.0;
        m_zoomToFit = false;
        m_monitorFlag = true;
        m_lastArea = RECT{};
        BindAfterLoad();
        return;
    }
    // Two class records follow each other, this class's and then the base's; the version that
    // governs the layout fields is the base's.
    ar.SerializeClass(Creator());
    CvModelData::Serialize(ar);
}

CvModelVOB* CvModelDataSymbol::VOBOf(CjeSOB* object) {
    return object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr;
}

void CvModelDataSymbol::AddObject(CjeSOB* object, int column) {
    CvModelVOB* vob = VOBOf(object);
    if (!vob)
        return;
    // PlaceNew resets the size, so the old one is kept and put back. A box of 120 by 60 sent to a
    // free column 0 becomes 12,12,76,60 and is then widened to 12,12,132,72.
    const RECT before = vob->Rect();
    if (!IsEmptyRect(before)) {
        const LONG width = before.right - before.left, height = before.bottom - before.top;
        PlaceNew(vob, column);
        const RECT& placed = vob->Rect();
        RECT sized = placed;
        if (width > 0)
            sized.right = placed.left + width;
        if (height > 0)
            sized.bottom = placed.top + height;
        vob->SetRectNormalized(sized);
    } else {
        PlaceNew(vob, column);
    }
    // The free place was found for the standard size, so a larger box is checked again and moved
    // down if it now overlaps.
    RefitVOB(object);
}

void CvModelDataSymbol::OnUpdate(const CjeHintNote& note) {
    CvModelData::OnUpdate(note);
    // The document tells this part each hint twice in a row; the run's refresh counts
    // hints, so the second telling of the same note is passed over.
    const bool repeat = m_pendingRepeat && m_lastNote == &note && m_lastHint == note.hint;
    m_pendingRepeat = !repeat;
    m_lastNote = &note;
    m_lastHint = note.hint;
    if (repeat)
        return;
    const int monitorMode = m_doc ? m_doc->GetMonitor().GetSource() : 0;
    switch (note.hint) {
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
    case CjeHint::CursorReset:
    case CjeHint::CursorAnchorMoved:
    case CjeHint::CursorIntervalFixed:
        // With a monitor source set, the boxes are reset and begun afresh; otherwise refreshing
        // their values is enough.
        if (monitorMode != 0) {
            RunReset();
            RunBegin();
        } else {
            RunRefresh();
        }
        break;
    case CjeHint::LoggerStarted:
    case CjeHint::CursorMonitorSet:
        RunBegin();
        break;
    case CjeHint::RunningTick:
    case CjeHint::CursorRecalculated:
    case CjeHint::CursorMoved:
    case CjeHint::CursorShown:
    case CjeHint::CursorCleared:
    case CjeHint::CursorDragBegun:
    case CjeHint::CursorDragEnded:
        RunRefresh();
        break;
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorEmptied:
        RunReset();
        break;
    default:
        break;
    }
}

void CvModelDataSymbol::RunReset() {
    m_throttle.ClearActive();
    // Walks a copy, so a box that changes the drawing from its handler does not upset the loop.
    const CvModelVOBArray boxes = m_vobs;
    for (CvModelVOB* vob : boxes)
        vob->OnRunReset();
}

void CvModelDataSymbol::RunBegin() {
    m_throttle.Init(100, 4, m_doc ? m_doc->GetMonitor().GetDisplayFlag() : true);
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    // Set after Init, so the throttle starts from the logger's present item count, or 0 without a
    // logger.
    m_throttle.m_ownerValue = logger ? logger->GetItemsDone() : 0;
    const CvModelVOBArray boxes = m_vobs;
    for (CvModelVOB* vob : boxes)
        vob->OnRunBegin();
}

void CvModelDataSymbol::RunRefresh() {
    // Values are refreshed on each call, but painting waits until the throttle is due. A box keeps
    // its changed mark until then, so a change between two paints still shows at the next one.
    for (CvModelVOB* vob : m_vobs)
        vob->RefreshValue();
    if (!m_throttle.IsDue())
        return;
    const CvModelVOBArray boxes = m_vobs;
    for (CvModelVOB* vob : boxes)
        if (vob->IsChanged()) {
            vob->SetChanged(false);
            vob->Invalidate(nullptr);
        }
    m_throttle.Elapsed();
}
