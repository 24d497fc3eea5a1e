#include "engine/document/objects/CjeSOBList.h"

#include "core/CxxArchive.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOB.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

namespace {

// Broadcasts run several times for every item recorded: a list of the usual length is
// copied onto the stack, without asking the heap. The copy is what is walked, because a
// member may leave the list meanwhile.
constexpr std::size_t kOnStack = 32;

template <class F>
void ForEach(const std::vector<CjeSOB*>& members, F f) {
    if (members.size() > kOnStack) {
        const std::vector<CjeSOB*> snapshot(members);
        for (CjeSOB* object : snapshot)
            f(object);
        return;
    }
    CjeSOB* copy[kOnStack];
    const auto end = std::copy(members.begin(), members.end(), copy);
    for (auto it = copy; it != end; ++it)
        f(*it);
}

} // namespace

CjeSOBList::~CjeSOBList() = default;

CxxDynamic& CjeSOBList::Creator() {
    return CxxDynamicCreator<CjeSOBList>::Instance("CjeSOBList");
}

bool CjeSOBList::Accepts(const CjeSOB* object) const {
    return object != nullptr;
}

void CjeSOBList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ReadMembers(ar);
}

void CjeSOBList::ReadMembers(CxxArchive& ar) {
    CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
    if (ar.IsStoring()) {
        ar.WriteInt32(Count());
        for (CjeSOB* object : m_members)
            ArchiveWriteObjectPtr(ar, object);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), 2);
    for (std::int32_t i = 0; i < count; ++i) {
        CjeSOB* object = nullptr;
        bool isNew = false;
        ArchiveReadObjectPtr(ar, object, &isNew);
        if (!object || !Accepts(object)) {
            // A refused object that this list brought in belongs to nobody.
            if (isNew)
                delete object;
            ar.Fail(CxxArchive::kErrorFormat);
        }
        m_members.push_back(object);
        if (m_ownsMembers)
            ar.ClaimObject(CxxMostDerived(object));
    }
}

void CjeSOBList::SerializeLegacy(CxxArchive& ar, int subversion) {
    if (ar.IsLoading())
        ar.SerializeClass(Creator());
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->SerializeLegacy(ar, subversion); });
}

void CjeSOBList::MarkAllReferences() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->MarkReferences(); });
}

void CjeSOBList::UnmarkAllReferences() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->UnmarkReferences(); });
}

// --- look-ups ---

int CjeSOBList::IndexOf(const CjeSOB* object) const {
    int i = 0;
    for (const CjeSOB* member : m_members) {
        if (member == object)
            return i;
        ++i;
    }
    return -1;
}

CjeSOB* CjeSOBList::GetAt(int position) const {
    if (position < 0 || position >= Count())
        return nullptr;
    auto it = m_members.begin();
    std::advance(it, position);
    return *it;
}

bool CjeSOBList::FindBySymbol(const CxxTString& text, CjeSOB*& found) const {
    for (CjeSOB* member : m_members)
        if (member->GetSymbol() == text) {
            found = member;
            return true;
        }
    found = nullptr;
    return false;
}

bool CjeSOBList::FindByName(const CxxTString& text, CjeSOB*& found) const {
    for (CjeSOB* member : m_members)
        if (member->GetName() == text) {
            found = member;
            return true;
        }
    found = nullptr;
    return false;
}

int CjeSOBList::ComparePositions(const CjeSOB* a, const CjeSOB* b) const {
    if (a == b)
        return 0;
    for (const CjeSOB* member : m_members) {
        if (member == a)
            return -1;
        if (member == b)
            return 1;
    }
    return 0;
}

int CjeSOBList::FindReferenceDepth(CjeSOB* target, int mode, int& flags) const {
    int best = 0;
    const std::vector<CjeSOB*> snapshot(m_members.Contiguous());
    for (CjeSOB* member : snapshot) {
        int memberFlags = 0;
        const int depth = member->References(target, mode, memberFlags);
        if (depth > 0 && (best == 0 || depth < best)) {
            best = depth;
            flags = memberFlags;
        }
    }
    return best;
}

bool CjeSOBList::AnyUsesMedia(CaaMedia* media) const {
    for (CjeSOB* member : m_members)
        if (member->UsesMedia(media))
            return true;
    return false;
}

// --- changes ---

void CjeSOBList::Append(CjeSOB* object) {
    if (Accepts(object))
        m_members.push_back(object);
}

void CjeSOBList::Prepend(CjeSOB* object) {
    if (Accepts(object))
        m_members.push_front(object);
}

void CjeSOBList::InsertBefore(CjeSOB* object, const CjeSOB* before) {
    if (!Accepts(object))
        return;
    auto it = std::find(m_members.begin(), m_members.end(), before);
    m_members.insert(it, object);
}

void CjeSOBList::InsertAfter(CjeSOB* object, const CjeSOB* after) {
    if (!Accepts(object))
        return;
    auto it = std::find(m_members.begin(), m_members.end(), after);
    if (it == m_members.end())
        m_members.push_front(object);
    else
        m_members.insert(std::next(it), object);
}

void CjeSOBList::AddUnique(CjeSOB* object) {
    if (!Contains(object))
        Append(object);
}

void CjeSOBList::Remove(const CjeSOB* object) {
    auto it = std::find(m_members.begin(), m_members.end(), object);
    if (it != m_members.end())
        m_members.erase(it);
}

void CjeSOBList::MoveBefore(CjeSOB* object, const CjeSOB* before) {
    if (object == before || !Contains(object) || !Contains(before))
        return;
    Remove(object);
    InsertBefore(object, before);
}

void CjeSOBList::CopyFrom(const CjeSOBList& other) {
    m_members.clear();
    for (CjeSOB* object : other)
        Append(object);
}

void CjeSOBList::DeleteAutomatic() {
    for (;;) {
        auto it = std::find_if(m_members.begin(), m_members.end(),
                               [](CjeSOB* o) { return o->m_automatic && o->CanRemove(); });
        if (it == m_members.end())
            return;
        CjeSOB* object = *it;
        m_members.erase(it);
        object->Delete();
    }
}

void CjeSOBList::DeleteAll() {
    while (!m_members.empty()) {
        CjeSOB* object = m_members.front();
        m_members.pop_front();
        object->Delete();
    }
}

void CjeSOBList::DropReferenceAll(CjeSOB* object) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->DropReference(object); });
}

void CjeSOBList::DropMediaAll(CaaMedia* media) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->DropMedia(media); });
}

bool CjeSOBList::SetChanged(bool value) {
    bool any = false;
    for (CjeSOB* member : m_members) {
        if (member->m_changed != value)
            any = true;
        member->m_changed = value;
    }
    return any;
}

// --- names of new objects ---

bool CjeSOBList::UsesSymbol(const CxxTString& symbol, const CjeSOB* except) const {
    for (CjeSOB* member : m_members)
        if (member != except && member->GetSymbol() == symbol)
            return true;
    return false;
}

bool CjeSOBList::UsesName(const CxxTString& name, const CjeSOB* except) const {
    for (CjeSOB* member : m_members)
        if (member != except && member->GetName() == name)
            return true;
    return false;
}

void CjeSOBList::PickFreeSymbol(CxxTString& symbol, const CxxTString& letters) const {
    if (letters.IsEmpty())
        return;
    std::unordered_set<std::u16string> used;
    for (CjeSOB* member : m_members)
        used.insert(member->GetSymbol());
    // Longer combinations only once every shorter one is taken, so a symbol in use is never
    // handed out twice; four letters are more symbols than any document holds.
    const std::size_t n = letters.size();
    for (std::size_t length = 1; length <= 4; ++length) {
        std::vector<std::size_t> digits(length, 0);
        for (;;) {
            CxxTString candidate;
            for (std::size_t d : digits)
                candidate += letters[d];
            symbol = candidate;
            if (!used.count(candidate))
                return;
            std::size_t pos = length;
            while (pos > 0 && ++digits[pos - 1] == n)
                digits[--pos] = 0;
            if (pos == 0)
                break;
        }
    }
}

void CjeSOBList::MakeUniqueName(CxxTString& name) const {
    if (!UsesName(name, nullptr))
        return;
    const CxxTString base = name;
    for (int n = 2; n < INT_MAX; ++n) {
        name.Format(u"%s%d", base, n);
        if (!UsesName(name, nullptr))
            return;
    }
}

void CjeSOBList::MakeUniqueNameAndSymbol(CxxTString& symbol, CxxTString& name, const CjeSOB* except) const {
    MakeUniqueNameAndSymbolFor(symbol, name, except, CxxTString(), CxxTString());
}

void CjeSOBList::MakeUniqueNameAndSymbolFor(CxxTString& symbol, CxxTString& name, const CjeSOB* owner,
                                            const CxxTString& oldSymbol, const CxxTString& oldName) const {
    const CxxTString baseSymbol = symbol;
    const CxxTString baseName = name;
    for (int n = 1; n < INT_MAX; ++n) {
        CxxTString candidateSymbol;
        CxxTString candidateName;
        candidateSymbol.Format(u"%s%d", baseSymbol, n);
        candidateName.Format(u"%s%d", baseName, n);
        if (!oldSymbol.IsEmpty() && candidateSymbol == oldSymbol)
            continue;
        if (!oldName.IsEmpty() && candidateName == oldName)
            continue;
        if (!UsesSymbol(candidateSymbol, owner) && !UsesName(candidateName, owner)) {
            symbol = candidateSymbol;
            name = candidateName;
            return;
        }
    }
}

// --- broadcasts ---

void CjeSOBList::NotifyPrepareItem(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->PrepareItem(item); });
}
void CjeSOBList::NotifyMonitorStart() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->SaveMonitorValues(); });
}
void CjeSOBList::NotifyMonitorLive() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->RestoreMonitorValues(); });
}
void CjeSOBList::NotifySampleBegin() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->BeginSample(); });
}
void CjeSOBList::NotifySampleEnd() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->EndSample(); });
}
void CjeSOBList::NotifyLoggingEnd(int count) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->EndLogging(count); });
}
void CjeSOBList::NotifyRecalculateStart(int count) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->BeginRecalculate(count); });
}
void CjeSOBList::NotifyRecalculateItem(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->RecalculateItem(item); });
}
void CjeSOBList::NotifyTimingItem(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->TimingItem(item); });
}
void CjeSOBList::NotifySensingItem(int item, const CjeReadings& readings) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->SensingItemTimed(item, readings); });
}
void CjeSOBList::NotifySensingSample(int item, const CjeReadings& readings) {
    // The three broadcasts share one copy of the members, taken again only when a pass
    // changed them: this runs for every item recorded.
    CjeSOB* onStack[kOnStack];
    std::vector<CjeSOB*> onHeap;
    CjeSOB** first = onStack;
    CjeSOB** end = onStack;
    std::uint64_t version = 0;
    const auto take = [&] {
        const std::vector<CjeSOB*>& members = m_members.Contiguous();
        version = m_members.Version();
        if (members.size() > kOnStack) {
            onHeap = members;
            first = onHeap.data();
            end = first + onHeap.size();
        } else {
            first = onStack;
            end = std::copy(members.begin(), members.end(), onStack);
        }
    };
    take();
    for (CjeSOB** it = first; it != end; ++it)
        (*it)->BeginSample();
    if (m_members.Version() != version)
        take();
    for (CjeSOB** it = first; it != end; ++it)
        (*it)->SensingItemTimed(item, readings);
    if (m_members.Version() != version)
        take();
    for (CjeSOB** it = first; it != end; ++it)
        (*it)->EndSample();
}

void CjeSOBList::NotifySnapshotItem(int item, const CjeReadings& readings) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->SensingItemSnapshot(item, readings); });
}
void CjeSOBList::NotifyLiveItem(int item, const CjeReadings& readings) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->SensingItemLive(item, readings); });
}
void CjeSOBList::NotifyModelStart(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->BeginModel1(item); });
}
void CjeSOBList::NotifyModelItem(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->ModelItem1(item); });
}
void CjeSOBList::NotifyReplayStart(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->BeginReplay(item); });
}
void CjeSOBList::NotifyReplayItem(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->ReplayItem(item); });
}
void CjeSOBList::AddItemAll(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->AddItem(item); });
}
void CjeSOBList::ClearItemValueAll(int item) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->ClearItemValue(item); });
}
void CjeSOBList::CompactAll() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->Compact(); });
}
void CjeSOBList::DeleteFirstAll(int count) {
    ForEach(m_members.Contiguous(), [&](CjeSOB* o) { o->DeleteFirst(count); });
}
void CjeSOBList::ResetOrderAll() {
    ForEach(m_members.Contiguous(), [](CjeSOB* o) { o->ResetOrder(); });
}

bool CjeSOBList::PrepareReplay(int argument, int& length) {
    const std::vector<CjeSOB*> snapshot(m_members.Contiguous());
    for (CjeSOB* o : snapshot) {
        try {
            if (!o->PrepareReplay(argument, length))
                return false;
        } catch (...) {
            return false;
        }
    }
    return true;
}
