/*
 * Holds ordered lists of model objects and passes the document's operations and run events on to
 * their members. A plain list only points at its members; the master list also owns objects,
 * keeping the order in m_members and the ownership in m_owned, two records that have to change
 * together. Broadcasts run over a view, an unchanging block of the member pointers, so that
 * members may join or leave the list while one is under way. Reading from an archive hands each
 * object to KeepRead, where the two sorts of list differ over who owns it. The rest are look-ups
 * by position, symbol or name, and the search for unused names and symbols.
 */
#include "engine/document/objects/CjeSOBList.h"

#include "core/CxxArchive.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOB.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

namespace {

// Every member at the start of a broadcast hears it: a member may leave the list meanwhile,
// and the view keeps the members as they were.
template <class F>
void ForEach(const CjeSOBMembers& members, F f) {
    // A member removed during the broadcast is still called when its turn comes, so it must stay
    // alive until the broadcast ends. One that joins meanwhile is not in this view and first hears
    // the next broadcast.
    const CjeSOBMembers::View view(members);
    const std::size_t count = view.size();
    for (std::size_t i = 0; i < count; ++i)
        f(view[i]);
}

} // namespace

// A block that a view still uses outlives the list: it is only marked retired, since deleting it
// here would leave that view reading freed memory.
CjeSOBMembers::~CjeSOBMembers() {
    if (m_block) {
        if (m_block->views == 0)
            delete m_block;
        else
            m_block->retired = true;
    }
}

// Copies the list into a block of pointers and asks each member SensesAlone once, so that a sample
// need not make that virtual call per member. The answer stands until the next rebuild, so it must
// not change while the object stays in an unchanged list.
void CjeSOBMembers::Rebuild() const {
    // A block in a view stays as it is for it; the members go into a new one.
    Block* block = m_block;
    if (!block || block->views > 0)
        block = new Block;
    try {
        block->members.assign(m_list.begin(), m_list.end());
        block->alone.resize(block->members.size());
    } catch (...) {
        if (block != m_block)
            delete block;
        throw;
    }
    for (std::size_t i = 0; i < block->members.size(); ++i)
        block->alone[i] = block->members[i]->SensesAlone() ? 1 : 0;
    // A new block replaces an old one only when a view is using the old one, so the old one is
    // retired and not deleted.
    if (block != m_block) {
        if (m_block)
            m_block->retired = true;
        m_block = block;
    }
    // Recorded last, so that a failure further up never marks a half-filled block as up to date.
    m_blockVersion = m_version;
}

CjeSOBList::~CjeSOBList() = default;

// --- the master list ---

CjeSOBMasterList::~CjeSOBMasterList() {
    // In the list's order, as the document's reset deletes them; the list is emptied first,
    // so no broadcast can meet a member that is already gone.
    std::vector<std::unique_ptr<CjeSOB>> held;
    // Room for all owned objects is taken at once, so that no later push_back has to allocate
    // halfway through the handover.
    held.reserve(m_owned.size());
    // A member listed twice is moved only the first time, as its entry in m_owned is gone by the
    // second. A member without an entry is not owned here and is not destroyed.
    for (CjeSOB* member : m_members)
        if (auto it = m_owned.find(member); it != m_owned.end()) {
            held.push_back(std::move(it->second));
            m_owned.erase(it);
        }
    m_members.clear();
    // Adopted while the room for its place ran out: owned, but in no place.
    for (auto& [pointer, object] : m_owned)
        held.push_back(std::move(object));
    // Emptied before the first object is destroyed, so that a destructor that calls Release on
    // this list gets null and cannot disturb the loop below.
    m_owned.clear();
    for (std::unique_ptr<CjeSOB>& object : held)
        object.reset();
}

// Returns the object's address, or null for null. For an object held already, the second
// unique_ptr gives up its claim without deleting, and the object keeps its single place in the
// order.
CjeSOB* CjeSOBMasterList::Adopt(std::unique_ptr<CjeSOB> object) {
    CjeSOB* pointer = object.get();
    if (!pointer)
        return nullptr;
    // Held already: it keeps the one owner it has.
    if (m_owned.count(pointer))
        return object.release();
    m_owned.emplace(pointer, std::move(object));
    m_members.push_back(pointer);
    return pointer;
}

// Takes the object out of both the order and the ownership record, and the caller owns it from
// then on. For an object not owned here it returns null and leaves the list as it was, even if the
// object is a member.
std::unique_ptr<CjeSOB> CjeSOBMasterList::Release(const CjeSOB* object) {
    auto owned = m_owned.find(object);
    if (owned == m_owned.end())
        return nullptr;
    auto at = std::find(m_members.begin(), m_members.end(), object);
    if (at != m_members.end())
        m_members.erase(at);
    std::unique_ptr<CjeSOB> released = std::move(owned->second);
    m_owned.erase(owned);
    return released;
}

// An object first read by another part of the archive was noted there as unclaimed, so this list
// has to claim it before owning it; a refused claim is a format error. An object that is new here
// needs no claim.
void CjeSOBMasterList::KeepRead(CxxArchive& ar, CjeSOB* object, bool isNew) {
    if (!isNew && !ar.ClaimObject(CxxMostDerived(object)))
        ar.Fail(CxxArchive::kErrorFormat);
    Adopt(std::unique_ptr<CjeSOB>(object));
}

CxxDynamic& CjeSOBList::Creator() {
    return CxxDynamicCreator<CjeSOBList>::Instance("CjeSOBList");
}

// Append, Prepend, the two inserts and ReadMembers all ask this before taking an object; at this
// level only null is refused.
bool CjeSOBList::Accepts(const CjeSOB* object) const {
    return object != nullptr;
}

void CjeSOBList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ReadMembers(ar);
}

// Serves both directions in spite of its name. The order is the document reference, the count,
// then one object pointer per member, and the storing and loading halves must keep to it together.
void CjeSOBList::ReadMembers(CxxArchive& ar) {
    CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
    if (ar.IsStoring()) {
        ar.WriteInt32(Count());
        for (CjeSOB* object : m_members)
            ArchiveWriteObjectPtr(ar, object);
        return;
    }
    const std::int32_t count = ar.ReadInt32();
    // Has to come before the cast below, which would turn -1 into the largest 64-bit number.
    if (count < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(count), 2);
    for (std::int32_t i = 0; i < count; ++i) {
        CjeSOB* object = nullptr;
        bool isNew = false;
        ArchiveReadObjectPtr(ar, object, &isNew);
        if (!object || !Accepts(object)) {
            // A refused object that this list brought in belongs to nobody.
            const std::unique_ptr<CjeSOB> refused(isNew ? object : nullptr);
            ar.Fail(CxxArchive::kErrorFormat);
        }
        KeepRead(ar, object, isNew);
    }
}

// This list does not own what it reads, so a new object is reported to the archive as still
// lacking an owner, for a master list to claim.
void CjeSOBList::KeepRead(CxxArchive& ar, CjeSOB* object, bool isNew) {
    m_members.push_back(object);
    if (isNew)
        ar.NoteUnclaimedObject();
}

// No count is read or written, so when loading, the members must already be in the list, in the
// order their data has in the archive. Only loading handles the class entry here.
void CjeSOBList::SerializeLegacy(CxxArchive& ar, int subversion) {
    if (ar.IsLoading())
        ar.SerializeClass(Creator());
    ForEach(m_members, [&](CjeSOB* o) { o->SerializeLegacy(ar, subversion); });
}

void CjeSOBList::MarkAllReferences() {
    ForEach(m_members, [](CjeSOB* o) { o->MarkReferences(); });
}

void CjeSOBList::UnmarkAllReferences() {
    ForEach(m_members, [](CjeSOB* o) { o->UnmarkReferences(); });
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

// The first match in list order wins; without a match, found is set to null, so an earlier value
// in it does not survive.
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

// Gives -1 when a comes first and 1 when b does. If only one of them is in the list, that one
// counts as the earlier; if neither is, the result is 0, as for equal pointers.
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

// Finds the shortest reference chain from any member to the target, 0 if there is none. With
// depths 3, 0, 2, 2 the result is 2, with the flags of the first member that gave 2. When nothing
// refers to the target, the caller's flags stay untouched.
int CjeSOBList::FindReferenceDepth(CjeSOB* target, int mode, int& flags) const {
    int best = 0;
    const CjeSOBMembers::View members(m_members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        CjeSOB* member = members[i];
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
    // If `before` is not a member, find gives the end and the object is appended.
    auto it = std::find(m_members.begin(), m_members.end(), before);
    m_members.insert(it, object);
}

void CjeSOBList::InsertAfter(CjeSOB* object, const CjeSOB* after) {
    if (!Accepts(object))
        return;
    // If `after` is not a member, the object goes to the front, unlike InsertBefore, which then
    // puts it last.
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

// Both objects must be members: without that check a missing `before` would send the object to the
// end of the list.
void CjeSOBList::MoveBefore(CjeSOB* object, const CjeSOB* before) {
    if (object == before || !Contains(object) || !Contains(before))
        return;
    Remove(object);
    InsertBefore(object, before);
}

// Copies pointers, not objects, in the same order; members of the other list that Accepts refuses
// here are left out.
void CjeSOBList::CopyFrom(const CjeSOBList& other) {
    m_members.clear();
    for (CjeSOB* object : other)
        Append(object);
}

// The search starts afresh after each deletion, because Delete announces itself through the
// document and may change this list, which would invalidate a kept iterator. The member leaves the
// list before Delete, so it cannot be found again.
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
    // Each member is taken off before its Delete runs, so the loop advances even when Delete
    // leaves this list alone, and it copes with a Delete that removes further members.
    while (!m_members.empty()) {
        CjeSOB* object = m_members.front();
        m_members.pop_front();
        object->Delete();
    }
}

void CjeSOBList::DropReferenceAll(CjeSOB* object) {
    ForEach(m_members, [&](CjeSOB* o) { o->DropReference(object); });
}

void CjeSOBList::DropMediaAll(CaaMedia* media) {
    ForEach(m_members, [&](CjeSOB* o) { o->DropMedia(media); });
}

// Sets every member's mark and tells whether at least one had a different value before.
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

// Tries the letters alone, then pairs, and so on. With letters "ab" and both a and b in use, the
// next candidate, aa, is taken if free. An empty set of letters leaves symbol as it was.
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
            // Counts up like an odometer, last letter first: with two letters, digits 0,1 wrap to
            // 0,0 and carry to 1,0, so "ab" is followed by "ba". When every digit has wrapped, pos
            // is 0 and the next length begins.
            while (pos > 0 && ++digits[pos - 1] == n)
                digits[--pos] = 0;
            if (pos == 0)
                break;
        }
    }
}

// A free name stays as it is. Otherwise numbers from 2 are put after the original text, not after
// the last attempt: if "Rate" and "Rate2" are taken, the result is "Rate3", not "Rate22".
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

// The empty old texts switch off the tests against the owner's former symbol and name.
void CjeSOBList::MakeUniqueNameAndSymbol(CxxTString& symbol, CxxTString& name, const CjeSOB* except) const {
    MakeUniqueNameAndSymbolFor(symbol, name, except, CxxTString(), CxxTString());
}

// Always adds a number, from 1 up, and the same one to both texts. With bases "F" and "Force", a
// member using symbol "F1" leads to "F2" and "Force2", even if "Force1" is free. The owner's own
// texts do not count as taken, but numbers that would give back its old symbol or old name are
// skipped.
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
    ForEach(m_members, [&](CjeSOB* o) { o->PrepareItem(item); });
}
void CjeSOBList::NotifyMonitorStart() {
    ForEach(m_members, [](CjeSOB* o) { o->SaveMonitorValues(); });
}
void CjeSOBList::NotifyMonitorLive() {
    ForEach(m_members, [](CjeSOB* o) { o->RestoreMonitorValues(); });
}
void CjeSOBList::NotifySampleBegin() {
    ForEach(m_members, [](CjeSOB* o) { o->BeginSample(); });
}
// The count that EndSample returns is not used here.
void CjeSOBList::NotifySampleEnd() {
    ForEach(m_members, [](CjeSOB* o) { o->EndSample(); });
}
void CjeSOBList::NotifyLoggingEnd(int count) {
    ForEach(m_members, [&](CjeSOB* o) { o->EndLogging(count); });
}
void CjeSOBList::NotifyRecalculateStart(int count) {
    ForEach(m_members, [&](CjeSOB* o) { o->BeginRecalculate(count); });
}
void CjeSOBList::NotifyRecalculateItem(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->RecalculateItem(item); });
}
void CjeSOBList::NotifyTimingItem(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->TimingItem(item); });
}
// Reaches SensingItemTimed, not SensingItem; the snapshot and live broadcasts further down call
// their own variants.
void CjeSOBList::NotifySensingItem(int item, const CjeReadings& readings) {
    ForEach(m_members, [&](CjeSOB* o) { o->SensingItemTimed(item, readings); });
}
// Does the work of NotifySampleBegin, NotifySensingItem and NotifySampleEnd in one call. With
// members A, B and C, where only B senses alone, the calls are: begin A, begin C, readings A, all
// of B, readings C, end A, end C.
void CjeSOBList::NotifySensingSample(int item, const CjeReadings& readings) {
    // The three broadcasts share one view of the members, taken again only when a pass
    // changed them: this runs for every item recorded. A member that senses alone takes its
    // three parts at once, at its place in the readings' pass.
    CjeSOBMembers::View view(m_members);
    for (std::size_t i = 0; i < view.size(); ++i)
        if (!view.SensesAlone(i))
            view[i]->BeginSample();
    // After a retake, later passes follow the new membership: a member that left hears no more of
    // this sample, and one that joined in the first pass starts with the readings.
    if (m_members.Version() != view.Version())
        view.Retake(m_members);
    for (std::size_t i = 0; i < view.size(); ++i) {
        if (view.SensesAlone(i))
            view[i]->SenseSampleAlone(item, readings);
        else
            view[i]->SensingItemTimed(item, readings);
    }
    if (m_members.Version() != view.Version())
        view.Retake(m_members);
    for (std::size_t i = 0; i < view.size(); ++i)
        if (!view.SensesAlone(i))
            view[i]->EndSample();
}

void CjeSOBList::NotifySnapshotItem(int item, const CjeReadings& readings) {
    ForEach(m_members, [&](CjeSOB* o) { o->SensingItemSnapshot(item, readings); });
}
void CjeSOBList::NotifyLiveItem(int item, const CjeReadings& readings) {
    ForEach(m_members, [&](CjeSOB* o) { o->SensingItemLive(item, readings); });
}
// Calls BeginModel1, as NotifyModelItem calls ModelItem1, and not the BeginModel and ModelItem
// without a number.
void CjeSOBList::NotifyModelStart(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->BeginModel1(item); });
}
void CjeSOBList::NotifyModelItem(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->ModelItem1(item); });
}
void CjeSOBList::NotifyReplayStart(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->BeginReplay(item); });
}
void CjeSOBList::NotifyReplayItem(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->ReplayItem(item); });
}
void CjeSOBList::AddItemAll(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->AddItem(item); });
}
void CjeSOBList::ClearItemValueAll(int item) {
    ForEach(m_members, [&](CjeSOB* o) { o->ClearItemValue(item); });
}
void CjeSOBList::CompactAll() {
    ForEach(m_members, [](CjeSOB* o) { o->Compact(); });
}
void CjeSOBList::DeleteFirstAll(int count) {
    ForEach(m_members, [&](CjeSOB* o) { o->DeleteFirst(count); });
}
void CjeSOBList::ResetOrderAll() {
    ForEach(m_members, [](CjeSOB* o) { o->ResetOrder(); });
}

// Stops at the first member that refuses, and an exception counts as a refusal. All members share
// the one length, so each sees what earlier ones put there, and after false it may hold the result
// of just some of them.
bool CjeSOBList::PrepareReplay(int argument, int& length) {
    const CjeSOBMembers::View members(m_members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        CjeSOB* o = members[i];
        try {
            if (!o->PrepareReplay(argument, length))
                return false;
        } catch (...) {
            return false;
        }
    }
    return true;
}
