// A list of model-object pointers in a meaningful order (evaluation, display and
// comparison order): look-ups by name, symbol and position, free symbols and unique
// names for new objects, and the broadcasts of the run events to every member. A list
// never owns its members, save the system part's master list (CjeSOBMasterList), which
// owns every model object of the document.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

struct CjeReadings;

class CaaMedia;
class CjeDoc;
class CjeSOB;
class CxxArchive;
class CxxDynamic;

// The members in their order, with a contiguous copy kept for the broadcasts: they run
// several times for every item recorded, and walk the members from one block rather than
// from node to node, without copying them first. Every change goes through here, so the
// block cannot be left stale.
class CjeSOBMembers {
    struct Block {
        std::vector<CjeSOB*> members;
        // For each member, whether it senses alone (CjeSOB::SensesAlone).
        std::vector<unsigned char> alone;
        int views = 0;
        // Replaced while viewed: the last view deletes it.
        bool retired = false;
    };

public:
    using List = std::list<CjeSOB*>;
    using const_iterator = List::const_iterator;

    CjeSOBMembers() = default;
    CjeSOBMembers(const CjeSOBMembers&) = delete;
    CjeSOBMembers& operator=(const CjeSOBMembers&) = delete;
    ~CjeSOBMembers();

    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    std::size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    CjeSOB* front() const { return m_list.front(); }

    void push_back(CjeSOB* object) {
        m_list.push_back(object);
        ++m_version;
    }
    void push_front(CjeSOB* object) {
        m_list.push_front(object);
        ++m_version;
    }
    void insert(const_iterator before, CjeSOB* object) {
        m_list.insert(before, object);
        ++m_version;
    }
    void erase(const_iterator at) {
        m_list.erase(at);
        ++m_version;
    }
    void pop_front() {
        m_list.pop_front();
        ++m_version;
    }
    void clear() {
        m_list.clear();
        ++m_version;
    }

    // The members as they were when it was made, in one block: it stays whole while it
    // lives, whatever changes the list meanwhile (a member may leave during a broadcast).
    class View {
    public:
        explicit View(const CjeSOBMembers& members) { Take(members); }
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        ~View() { Drop(); }
        // The members as they are now.
        void Retake(const CjeSOBMembers& members) {
            Drop();
            Take(members);
        }
        std::size_t size() const { return m_block->members.size(); }
        CjeSOB* operator[](std::size_t i) const { return m_block->members[i]; }
        bool SensesAlone(std::size_t i) const { return m_block->alone[i] != 0; }
        std::uint64_t Version() const { return m_version; }

    private:
        void Take(const CjeSOBMembers& members) {
            members.Refresh();
            m_block = members.m_block;
            m_version = members.m_version;
            ++m_block->views;
        }
        void Drop() {
            if (--m_block->views == 0 && m_block->retired)
                delete m_block;
        }
        Block* m_block = nullptr;
        std::uint64_t m_version = 0;
    };

    // Changes with every change of the members.
    std::uint64_t Version() const { return m_version; }

private:
    void Refresh() const {
        if (!m_block || m_blockVersion != m_version)
            Rebuild();
    }
    void Rebuild() const;

    List m_list;
    std::uint64_t m_version = 0;
    mutable Block* m_block = nullptr;
    mutable std::uint64_t m_blockVersion = 0;
};

class CjeSOBList {
public:
    using Members = CjeSOBMembers;
    using const_iterator = Members::const_iterator;

    CjeSOBList() = default;
    CjeSOBList(const CjeSOBList&) = delete;
    CjeSOBList& operator=(const CjeSOBList&) = delete;
    virtual ~CjeSOBList();
    // Class version, the document as a reference, the count and the members as object
    // references: the first list that mentions an object carries it in full.
    virtual void Serialize(CxxArchive& ar);
    virtual void SerializeLegacy(CxxArchive& ar, int subversion);
    virtual void MarkAllReferences();
    virtual void UnmarkAllReferences();
    // Whether the list may hold the object (a channel list holds channels only).
    virtual bool Accepts(const CjeSOB* object) const;

    static CxxDynamic& Creator();

    void SetDoc(CjeDoc* doc) { m_doc = doc; }
    CjeDoc* GetDoc() const { return m_doc; }

    // --- look-ups ---
    const_iterator begin() const { return m_members.begin(); }
    const_iterator end() const { return m_members.end(); }
    // For a snapshot of the members (Members::View) that outlasts changes without a copy.
    const Members& GetMembers() const { return m_members; }
    int Count() const { return static_cast<int>(m_members.size()); }
    bool IsEmpty() const { return m_members.empty(); }
    bool Contains(const CjeSOB* object) const { return IndexOf(object) >= 0; }
    int IndexOf(const CjeSOB* object) const;
    CjeSOB* GetAt(int position) const;
    CjeSOB* First() const { return m_members.empty() ? nullptr : m_members.front(); }
    bool FindBySymbol(const CxxTString& text, CjeSOB*& found) const;
    bool FindByName(const CxxTString& text, CjeSOB*& found) const;
    // 0 for the same object or when neither is a member; -1 when a comes first, else 1.
    int ComparePositions(const CjeSOB* a, const CjeSOB* b) const;
    // The shortest positive reference chain of any member to the target, 0 when none.
    int FindReferenceDepth(CjeSOB* target, int mode, int& flags) const;
    bool AnyUsesMedia(CaaMedia* media) const;

    // --- changes ---
    void Append(CjeSOB* object);
    void Prepend(CjeSOB* object);
    // Inserts in front of `before`, or appends when `before` is no member.
    void InsertBefore(CjeSOB* object, const CjeSOB* before);
    // Inserts right after `after`, or prepends when `after` is no member.
    void InsertAfter(CjeSOB* object, const CjeSOB* after);
    void AddUnique(CjeSOB* object);
    void Remove(const CjeSOB* object);
    void RemoveAll() { m_members.clear(); }
    void MoveBefore(CjeSOB* object, const CjeSOB* before);
    void CopyFrom(const CjeSOBList& other);
    void DeleteAutomatic();
    void DeleteAll();
    void DropReferenceAll(CjeSOB* object);
    void DropMediaAll(CaaMedia* media);
    // Sets every member's changed byte; true when any was different before.
    bool SetChanged(bool value);

    // --- names of new objects ---
    // The first combination of `letters` that no member uses as its symbol: single letters,
    // then pairs, then triples and so on, the first letter varying slowest.
    void PickFreeSymbol(CxxTString& symbol, const CxxTString& letters) const;
    void MakeUniqueName(CxxTString& name) const;
    void MakeUniqueNameAndSymbol(CxxTString& symbol, CxxTString& name, const CjeSOB* except) const;
    void MakeUniqueNameAndSymbolFor(CxxTString& symbol, CxxTString& name, const CjeSOB* owner,
                                    const CxxTString& oldSymbol, const CxxTString& oldName) const;

    // --- broadcasts of the run events ---
    void NotifyPrepareItem(int item);
    void NotifyMonitorStart();
    void NotifyMonitorLive();
    void NotifySampleBegin();
    void NotifySampleEnd();
    void NotifyLoggingEnd(int count);
    void NotifyRecalculateStart(int count);
    void NotifyRecalculateItem(int item);
    void NotifyTimingItem(int item);
    // The readings of the item's moment go to every object.
    void NotifySensingItem(int item, const CjeReadings& readings);
    // One item's sample as the sensing logger takes it: NotifySampleBegin, NotifySensingItem
    // and NotifySampleEnd, one after the other.
    void NotifySensingSample(int item, const CjeReadings& readings);
    void NotifySnapshotItem(int item, const CjeReadings& readings);
    void NotifyLiveItem(int item, const CjeReadings& readings);
    void NotifyModelStart(int item);
    void NotifyModelItem(int item);
    void NotifyReplayStart(int item);
    void NotifyReplayItem(int item);
    void AddItemAll(int item);
    void ClearItemValueAll(int item);
    void CompactAll();
    void DeleteFirstAll(int count);
    void ResetOrderAll();
    // False at the first member that answers false or throws.
    bool PrepareReplay(int argument, int& length);

protected:
    void ReadMembers(CxxArchive& ar);
    // Keeps a member just read. A list that does not own it only points at it: one met
    // first here waits for its owner's read to claim it.
    virtual void KeepRead(CxxArchive& ar, CjeSOB* object, bool isNew);
    bool UsesSymbol(const CxxTString& symbol, const CjeSOB* except) const;
    bool UsesName(const CxxTString& name, const CjeSOB* except) const;

    Members m_members;
    CjeDoc* m_doc = nullptr;
};

// The system part's master list: the one list that owns its members. An object joins it
// by handing over its owner (Adopt) and leaves it only by taking its owner back (Release);
// whatever it still holds when it goes is destroyed in the list's order, first member
// first. Every other list only points at what this one holds.
class CjeSOBMasterList final : public CjeSOBList {
public:
    CjeSOBMasterList() = default;
    ~CjeSOBMasterList() override;

    // Appends the object and owns it from then on; the object, or null for none.
    CjeSOB* Adopt(std::unique_ptr<CjeSOB> object);
    // Takes the object out and hands its owner to the caller; null when it is no member.
    std::unique_ptr<CjeSOB> Release(const CjeSOB* object);

    // Membership and ownership change together, so the plain list changes are not offered.
    void Append(CjeSOB*) = delete;
    void Prepend(CjeSOB*) = delete;
    void InsertBefore(CjeSOB*, const CjeSOB*) = delete;
    void InsertAfter(CjeSOB*, const CjeSOB*) = delete;
    void AddUnique(CjeSOB*) = delete;
    void Remove(const CjeSOB*) = delete;
    void RemoveAll() = delete;
    void CopyFrom(const CjeSOBList&) = delete;
    void DeleteAutomatic() = delete;
    void DeleteAll() = delete;

protected:
    // A member read here is owned here: one made by this read, or one met first at a
    // reference and waiting for its owner. Anything else (named twice in the list, or
    // another reader's) would end up with two owners, and refuses the file.
    void KeepRead(CxxArchive& ar, CjeSOB* object, bool isNew) override;

private:
    std::unordered_map<const CjeSOB*, std::unique_ptr<CjeSOB>> m_owned;
};
