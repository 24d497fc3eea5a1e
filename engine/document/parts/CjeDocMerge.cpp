#include "engine/document/parts/CjeDocMerge.h"

#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace {

// The merged drawing starts this far below the bottom of the existing one.
constexpr LONG kDrawingGap = 24;

enum class Cause { kNone, kMemory, kOther };

// Why the running merge failed: the user hears "Not enough memory" only when memory ran out.
thread_local Cause t_cause = Cause::kNone;

void NoteCause(Cause cause) {
    if (t_cause == Cause::kNone || cause == Cause::kMemory)
        t_cause = cause;
}

// Runs one step and folds whatever it throws into a failure with its cause.
template <class Step>
bool RunStep(Step&& step) {
    try {
        if (step())
            return true;
        NoteCause(Cause::kOther);
    } catch (const std::bad_alloc&) {
        NoteCause(Cause::kMemory);
    } catch (...) {
        NoteCause(Cause::kOther);
    }
    return false;
}

// A copy came back empty. The duplicators fold every failure into null; when the factory
// can make the kind at all, what failed was the room for the copy.
void NoteFailedCopy(CjeSOBKind kind) {
    if (CjeMakeSOB(kind)) {
        NoteCause(Cause::kMemory);
    } else {
        NoteCause(Cause::kOther);
    }
}

bool IsVariableSourceKind(CjeSOBKind kind) {
    switch (kind) {
    case CjeSOBKind::AnalogChannel:
    case CjeSOBKind::Variable:
    case CjeSOBKind::TimingResult:
    case CjeSOBKind::TimingTime:
    case CjeSOBKind::SteppedVariable:
    case CjeSOBKind::FormulaVariable:
        return true;
    default:
        return false;
    }
}

void MoveDown(RECT& rect, LONG by) {
    rect.top += by;
    rect.bottom += by;
}

// Everything of the open document a merge may change, taken before its first step so that
// a failed merge can put it back. Taken in full before anything changes: running out of
// memory here costs nothing.
struct MergeSnapshot {
    struct Box {
        CjeVisualObject* visual;
        RECT first;
        RECT second;
    };

    int itemCount = 0;
    int capacity = 0;
    int itemsRecorded = 0;
    bool modified = false;
    bool hasData = false;
    int objectCount = 0;
    std::vector<std::pair<CjeSOB*, CjeSOB*>> groups;
    std::vector<Box> boxes;
    std::vector<CjeVisualObject*> drawing;
};

} // namespace

bool CjeDoc::MergeCopyObjects(CjeDoc* source, CjeSobSobMap& map) {
    CjeSys& sys = *m_sys;
    bool ok = true;
    const CjeLoggerPart* logger = source->GetActiveLogger();
    for (CjeSOB* object : source->GetSys()->GetAll()) {
        const CjeSOBKind kind = object->GetKind();
        auto* channel = dynamic_cast<CjeChannel*>(object);
        // The source's logger says what it uses, as the in-use flag is meant to: a sensing
        // document's timing channels that hold nothing and that nothing refers to are not
        // its data, whatever flag was stored with them.
        if (!object->m_inUse || (channel && logger && !logger->IsChannelUsable(channel)))
            continue;
        CjeSOB* target = nullptr;
        bool makesObject = true;
        if (IsVariableSourceKind(kind) && channel) {
            // A variable of the open document's own colour; the source's colour belonged
            // among the source's channels.
            target = sys.DuplicateAsVariable(channel, true, false, false);
        } else if (kind == CjeSOBKind::TextChannel && channel) {
            target = sys.DuplicateAsText(channel);
        } else if (kind == CjeSOBKind::Constant) {
            target = sys.DuplicateAsConstant(object);
        } else if (IsRangeKind(kind) && channel) {
            auto* range = dynamic_cast<CjeChannelRange*>(channel);
            auto* data = dynamic_cast<CjeChannel*>(map.TargetOf(range ? range->GetSource() : nullptr));
            target = sys.DuplicateAsRange(channel, data);
        } else if (kind == CjeSOBKind::Formula || kind == CjeSOBKind::Group || kind == CjeSOBKind::Rule) {
            // Completed by the later steps, once every object they refer to has its target.
            target = sys.CreateSOB(kind);
        } else if (IsTimeKind(kind)) {
            target = sys.GetTimeChannel();
            makesObject = false;
        } else if (kind == CjeSOBKind::ItemChannel) {
            target = sys.GetItemChannel();
            makesObject = false;
        } else {
            makesObject = false;
        }
        map[object] = target;
        if (!target && makesObject) {
            // The other objects are still tried, as they would be without the failure.
            NoteFailedCopy(IsVariableSourceKind(kind) ? CjeSOBKind::Variable : kind);
            ok = false;
        }
    }
    return ok;
}

bool CjeDoc::MergeRangeSources(CjeDoc* source, CjeSobSobMap& map) {
    for (CjeSOB* object : source->GetSys()->GetAll()) {
        if (!IsRangeKind(object->GetKind()))
            continue;
        auto* from = dynamic_cast<CjeChannelRange*>(object);
        auto* to = dynamic_cast<CjeChannelRange*>(map.TargetOf(object));
        if (from && to)
            to->SetSource(dynamic_cast<CjeChannel*>(map.TargetOf(from->GetSource())));
    }
    return true;
}

bool CjeDoc::MergeFormulas(CjeDoc* source, CjeSobSobMap& map) {
    for (CjeSOB* object : source->GetSys()->GetAll()) {
        CjeSOB* target = object->GetKind() == CjeSOBKind::Formula ? map.TargetOf(object) : nullptr;
        if (target && !object->CompleteMergedCopy(*this, target, map))
            return false;
    }
    return true;
}

bool CjeDoc::MergeRules(CjeDoc* source, CjeSobSobMap& map) {
    for (CjeSOB* object : source->GetSys()->GetAll()) {
        CjeSOB* target = object->GetKind() == CjeSOBKind::Rule ? map.TargetOf(object) : nullptr;
        if (target && !object->CompleteMergedCopy(*this, target, map))
            return false;
    }
    return true;
}

bool CjeDoc::MergeGroups(CjeDoc* source, CjeSobSobMap& map) {
    for (CjeSOB* object : source->GetSys()->GetAll()) {
        if (object->GetKind() != CjeSOBKind::Group)
            continue;
        auto* from = dynamic_cast<CjeGroup*>(object);
        auto* to = dynamic_cast<CjeGroup*>(map.TargetOf(object));
        if (!from || !to)
            continue;
        for (CjeSOB* member : from->GetMembers())
            if (CjeSOB* target = map.TargetOf(member))
                to->AddMember(target);
        to->SetName(from->GetName());
        to->m_open = from->m_open;
    }
    return true;
}

bool CjeDoc::MergeModelViews(CjeDoc* source, CjeSobSobMap& map, const RECT& extent, int firstView) {
    const LONG down = (extent.bottom - extent.top) + kDrawingGap;
    for (const auto& [from, to] : map) {
        if (!from || !to || from == to || !from->GetVisual() || !to->GetVisual())
            continue;
        RECT first;
        RECT second;
        if (!from->GetVisual()->GetRects(first, second))
            continue;
        MoveDown(first, down);
        MoveDown(second, down);
        to->GetVisual()->SetRects(first, second);
    }

    // The new boxes take the source's stacking order behind the existing ones.
    std::map<CjeVisualObject*, CjeSOB*> owners;
    for (CjeSOB* object : source->GetSys()->GetAll())
        if (object->GetVisual())
            owners[object->GetVisual()] = object;
    const std::vector<CjeVisualObject*> drawing = m_modelData->GetDrawing();
    const auto existingEnd = drawing.begin() + std::clamp<std::ptrdiff_t>(firstView, 0, drawing.size());
    std::vector<CjeVisualObject*> order(drawing.begin(), existingEnd);
    const auto placed = [&order](CjeVisualObject* visual) {
        return std::find(order.begin(), order.end(), visual) != order.end();
    };
    for (CjeVisualObject* visual : source->GetModelData().GetDrawing()) {
        const auto owner = owners.find(visual);
        CjeSOB* target = owner == owners.end() ? nullptr : map.TargetOf(owner->second);
        if (target && target->GetVisual() && !placed(target->GetVisual()))
            order.push_back(target->GetVisual());
    }
    // Whatever else the drawing gained keeps its place behind them, so that no box is lost.
    for (auto it = existingEnd; it != drawing.end(); ++it)
        if (!placed(*it))
            order.push_back(*it);
    m_modelData->SetDrawing(order);
    return true;
}

bool CjeDoc::MergeDataFile(CjeDoc* source) {
    if (!source || source == this || !source->GetSys() || !m_sys)
        return false;
    t_cause = Cause::kNone;

    MergeSnapshot before;
    RECT extent{};
    try {
        before.itemCount = m_itemCount;
        before.capacity = m_capacity;
        before.itemsRecorded = m_itemsRecorded;
        before.modified = m_modified;
        before.hasData = m_hasData;
        before.objectCount = m_sys->GetAll().Count();
        for (CjeSOB* object : m_sys->GetAll()) {
            before.groups.emplace_back(object, object->GetGroup());
            MergeSnapshot::Box box{object->GetVisual(), {}, {}};
            if (box.visual && box.visual->GetRects(box.first, box.second))
                before.boxes.push_back(box);
        }
        before.drawing = m_modelData->GetDrawing();
        extent = m_modelData->GetExtent();
    } catch (...) {
        CjeGlobal::ReportOutOfMemory();
        return false;
    }
    const int firstView = static_cast<int>(before.drawing.size());

    bool ok = RunStep([&] {
        if (source->m_itemCount > m_itemCount) {
            if (!Reserve(source->m_itemCount, 100) || !SetItemCount(source->m_itemCount)) {
                NoteCause(Cause::kMemory);
                return false;
            }
        }
        m_itemsRecorded = std::min(std::max(m_itemsRecorded, source->m_itemsRecorded), m_itemCount);
        return true;
    });
    {
        CjeSobSobMap map;
        ok = ok && RunStep([&] { return MergeCopyObjects(source, map); });
        ok = ok && RunStep([&] { return MergeRangeSources(source, map); });
        ok = ok && RunStep([&] { return MergeFormulas(source, map); });
        ok = ok && RunStep([&] { return MergeRules(source, map); });
        ok = ok && RunStep([&] { return MergeGroups(source, map); });
        ok = ok && RunStep([&] { return MergeModelViews(source, map, extent, firstView); });
    }

    if (ok) {
        SetModified();
        try {
            m_sys->RebuildEvalLists();
        } catch (...) {
            // The order is rebuilt again by the next edit; the merged data stand.
        }
        Recalculate(false);
        return true;
    }

    // Undo in the reverse order of the steps. The merge only ever appended objects to the
    // master list, so what lies beyond the old count is its own; each deletion takes the
    // object out of every list and drops every reference to it.
    CjeSOBList& all = m_sys->GetAll();
    for (int guard = all.Count(); all.Count() > before.objectCount && guard > 0; --guard)
        all.GetAt(all.Count() - 1)->Delete();
    for (const auto& [object, group] : before.groups)
        object->SetGroup(group);
    for (const MergeSnapshot::Box& box : before.boxes)
        box.visual->SetRects(box.first, box.second);
    try {
        m_modelData->SetDrawing(before.drawing);
        if (m_itemCount != before.itemCount)
            SetItemCount(before.itemCount);
        // Also when the count did not change: a grow that failed halfway leaves some
        // channels with more room than the document, and their orders store it.
        SetCapacity(before.capacity);
    } catch (...) {
        // Shrinking gives memory back; nothing here is expected to fail.
    }
    m_itemsRecorded = before.itemsRecorded;
    m_modified = before.modified;
    m_hasData = before.hasData;

    if (t_cause == Cause::kMemory)
        CjeGlobal::ReportOutOfMemory();
    else
        CxxGlobal::ErrorBoxById(IDS_MERGE_FAILED);
    return false;
}
