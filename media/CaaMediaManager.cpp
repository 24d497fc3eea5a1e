/*
 * Keeps raw pointers to media items in one list and decides when an item enters it, is merged with
 * an equal one or is deleted. New pictures come from trying one kind after another, and a
 * unique_ptr holds the result until the list has taken it. Deletion normally goes by the reference
 * count, in one variant also by whether another listed item uses the item; the final purge ignores
 * both. Arrays of item pointers serve the holders and give their elements back through each item's
 * owner.
 */
#include "media/CaaMediaManager.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "core/CxxOwningArray.h"
#include "framework/CaaApp.h"
#include "framework/CaaPalette.h"
#include "media/CaaPicAFF.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "media/CaaPicWMF.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// Every object reference costs at least its two-byte tag.
constexpr std::uint64_t kMinObjectBytes = 2;

// A negative count fails before the cast, which would turn -1 into a huge unsigned number.
// CheckCount then gets the least size of one entry along with the count: 1000 object references
// stand for at least 2000 bytes.
std::int32_t ReadCount(CxxArchive& ar, std::uint64_t minBytes) {
    const std::int32_t n = ar.ReadInt32();
    if (n < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    ar.CheckCount(static_cast<std::uint64_t>(n), minBytes);
    return n;
}

// A new item of the kind, kept when load takes it; a kind that throws is one that failed.
template <class T, class Load>
std::unique_ptr<CaaMedia> TryKind(const Load& load) {
    // The allocation is inside the try as well, so running out of memory counts as a kind that
    // does not fit and the next one gets its turn. A rejected candidate is destroyed here together
    // with whatever it had loaded.
    try {
        auto candidate = std::make_unique<T>();
        if (load(*candidate))
            return candidate;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

// The picture kinds that recognise their own content, tried in this order; a bitmap last.
template <class Load>
std::unique_ptr<CaaMedia> FirstPictureKind(const Load& load) {
    if (auto m = TryKind<CaaPicAFF>(load))
        return m;
    if (auto m = TryKind<CaaPicJPG>(load))
        return m;
    if (auto m = TryKind<CaaPicWMF>(load))
        return m;
    // The last kind's result is returned as it is, so null here means that none of the four took
    // the content.
    return TryKind<CaaPicDIB>(load);
}

} // namespace

// --- list --------------------------------------------------------------------------------

CxxDynamic& CaaMediaList::Creator() {
    return CxxDynamicCreator<CaaMediaList>::Instance("CaaMediaList");
}

void CaaMediaList::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // The count precedes the items in the archive, hence two passes. Both must use the same
        // condition, or the reader would expect a wrong number of references: five entries with
        // one null and one transient item are stored as 3.
        std::int32_t n = 0;
        for (CaaMedia* item : *this)
            if (item && item->GetSaveKind() != kStorageTransient)
                ++n;
        ar.WriteInt32(n);
        for (CaaMedia* item : *this)
            if (item && item->GetSaveKind() != kStorageTransient)
                ArchiveWriteObjectPtr(ar, item);
        return;
    }
    const std::int32_t n = ReadCount(ar, kMinObjectBytes);
    std::unordered_set<const CaaMedia*> seen;
    // Reading appends to what is already listed. This size marks where the rollback has to stop,
    // so that earlier entries survive a failed read.
    const std::size_t before = size();
    // Items a channel's or a rule's reference met first: theirs until the whole list read.
    std::vector<CaaMedia*> metBefore;
    try {
        for (std::int32_t i = 0; i < n; ++i) {
            CaaMedia* item = nullptr;
            bool isNew = false;
            ArchiveReadObjectPtr(ar, item, &isNew);
            if (!item)
                continue;
            // The list owns its items: a second entry for one would have it deleted twice.
            if (!seen.insert(item).second)
                ar.Fail(CxxArchive::kErrorFormat);
            push_back(item);
            if (!isNew)
                metBefore.push_back(item);
        }
    } catch (...) {
        // The stream is unusable after a failed read, so nobody will purge what this read
        // listed: the items it made go with it. Those met first at a reference are still
        // pointed at there; they stay unclaimed, for the owner of what was read to take.
        while (size() > before) {
            // An item that failed as a duplicate was not pushed a second time, so each item of
            // this read stands here once and is deleted at most once.
            if (std::find(metBefore.begin(), metBefore.end(), back()) == metBefore.end())
                delete back();
            pop_back();
        }
        throw;
    }
    // Claiming waits until the loop has ended without a throw. A claim made earlier would stand
    // although the rollback takes the item off the list again.
    for (CaaMedia* item : metBefore)
        ar.ClaimObject(CxxMostDerived(item));
}

// --- manager -----------------------------------------------------------------------------

CxxDynamic& CaaMediaManager::Creator() {
    return CxxDynamicCreator<CaaMediaManager>::Instance("CaaMediaManager");
}

void CaaMediaManager::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_list.Serialize(ar);
    // CaaMediaArray::ReleaseAll looks at an item's owner to decide who gets it back, so items just
    // read must learn their manager here.
    for (CaaMedia* item : m_list)
        if (item)
            item->SetOwner(this);
}

// Works on the holder's own pointer through the reference. Neither the list nor the item's count
// is touched; deleting is left to the clean-up methods.
void CaaMediaManager::Release(CaaMedia*& item) {
    item = nullptr;
}

bool CaaMediaManager::IsListed(const CaaMedia* item) const {
    return std::find(m_list.begin(), m_list.end(), item) != m_list.end();
}

void CaaMediaManager::DeleteUnusedWhere(bool (*match)(const CaaMedia*, std::uint32_t), std::uint32_t type) {
    for (auto it = m_list.begin(); it != m_list.end();) {
        CaaMedia* item = *it;
        // The cheap tests come first because IsUsed walks the whole list. There is a single pass,
        // so order counts: if unreferenced B uses unreferenced A and A is listed first, A stays
        // this time, B goes, and the next call removes A.
        if (item && item->m_refCount <= 0 && match(item, type) && !IsUsed(item)) {
            // The entry leaves the list before the item is deleted, so that later IsUsed calls do
            // not ask a deleted item.
            it = m_list.erase(it);
            delete item;
        } else {
            ++it;
        }
    }
}

void CaaMediaManager::DeleteUnused() {
    DeleteUnusedWhere([](const CaaMedia*, std::uint32_t) { return true; }, 0);
}

void CaaMediaManager::DeleteUnusedOfType(std::uint32_t type) {
    // A lambda without captures converts to the plain function pointer the helper takes, which is
    // why the type travels as a separate argument.
    DeleteUnusedWhere([](const CaaMedia* item, std::uint32_t t) { return item->m_type == t; }, type);
}

bool CaaMediaManager::IsUsed(const CaaMedia* item) const {
    for (CaaMedia* listed : m_list)
        if (listed && listed->UsesMedia(item))
            return true;
    return false;
}

// Reaches only holders that are in the list themselves; a pointer kept elsewhere is not cleared.
void CaaMediaManager::ForgetEverywhere(CaaMedia* item) {
    for (CaaMedia* listed : m_list)
        if (listed)
            listed->ForgetMedia(item);
}

CaaMedia* CaaMediaManager::GetDefaultPicture() {
    return nullptr;
}

CPalette* CaaMediaManager::GetPalette() {
    CaaApp* app = CaaGetApp();
    return app ? app->GetPalette() : nullptr;
}

CPalette* CaaMediaManager::GetDrawPalette() {
    // Goes through the virtual GetPalette, so a derived manager that overrides only that one
    // changes the drawing palette too.
    return GetPalette();
}

void CaaMediaManager::DeletePalette() {
    if (CaaApp* app = CaaGetApp())
        app->DeletePalette();
}

void CaaMediaManager::RebuildPalette() {
    if (CaaApp* app = CaaGetApp())
        app->BuildPalette();
}

void CaaMediaManager::CollectColours(CaaLogicalPalette& palette) {
    // The hook for derived managers runs first, so their colours are offered to the palette before
    // those of the items.
    OnCollectColours(palette);
    AddColours(palette);
}

void CaaMediaManager::OnCollectColours(CaaLogicalPalette&) {}

void CaaMediaManager::AddColours(CaaLogicalPalette& palette) {
    for (CaaMedia* item : m_list)
        if (item)
            item->AddColours(palette);
}

CaaMedia* CaaMediaManager::CreateFromFile(const CxxFileSpec& spec, bool pictures, bool) {
    if (!pictures)
        return nullptr;
    // Declared outside the lambda so that it outlives the single tries and each kind is handed the
    // same memory file.
    CxxMemFile shared;
    return FirstPictureKind([&](CaaMedia& candidate) { return candidate.LoadFile(spec, &shared); }).release();
}

CaaMedia* CaaMediaManager::CreateFromResource(HMODULE module, UINT id, bool pictures) {
    if (!pictures)
        return nullptr;
    return FirstPictureKind([&](CaaMedia& candidate) { return candidate.LoadResource(module, id); })
        .release();
}

// Tries a single kind, unlike CreateFromFile. A failed load reaches AddMerged as null and comes
// back as null.
CaaMedia* CaaMediaManager::AddPictureFile(const CxxFileSpec& spec) {
    CxxMemFile temporary;
    return AddMerged(
        TryKind<CaaPicGDIP>([&](CaaMedia& candidate) { return candidate.LoadFile(spec, &temporary); }));
}

CaaMedia* CaaMediaManager::CreateAndAdd(const CxxFileSpec& spec, bool pictures, bool sounds) {
    return AddMerged(std::unique_ptr<CaaMedia>(CreateFromFile(spec, pictures, sounds)));
}

void CaaMediaManager::ImportFilter(bool pictures, bool sounds, CxxTString& out) {
    out.clear();
    if (pictures) {
        out += u"Picture (*.aff;*.emf;*.wmf;*.jpg;*.bmp)|*.aff;*.emf;*.wmf;*.jpg;*.bmp|";
        out += u"Draw file (*.aff)|*.aff|";
        out += u"Enhanced Metafile (*.emf)|*.emf|";
        out += u"Metafile (*.wmf)|*.wmf|";
        out += u"JPEG (*.jpg)|*.jpg|";
        out += u"Bitmap (*.bmp)|*.bmp|";
    }
    if (sounds)
        out += u"Audio (*.wav)|*.wav|";
    // Each filter is a pair of shown text and pattern, both closed by a bar. The extra bar ends
    // the whole string, so this pair must stay last and new kinds go before it.
    out += u"All Files (*.*)|*.*||";
}

CaaMedia* CaaMediaManager::ImportMedia(CWnd* parent, bool pictures, bool sounds) {
    CxxTString filter;
    ImportFilter(pictures, sounds, filter);
    CxxFileSpec spec;
    // The caller gets null both when the prompt yields no file and when no kind can load the
    // chosen one.
    if (!PromptOpenFile(spec, filter.c_str(), parent))
        return nullptr;
    return CreateAndAdd(spec, pictures, sounds);
}

CaaMedia* CaaMediaManager::Add(CaaMedia* item) {
    return Add(std::unique_ptr<CaaMedia>(item));
}

// The item must not be listed yet, since nothing here looks for it. Adopt makes that check and
// AddMerged also compares contents.
CaaMedia* CaaMediaManager::Add(std::unique_ptr<CaaMedia> item) {
    if (!item)
        return nullptr;
    item->SetOwner(this);
    return Append(std::move(item));
}

CaaMedia* CaaMediaManager::Append(std::unique_ptr<CaaMedia> item) {
    // Should the list fail to grow, the item goes with the owner here.
    try {
        m_list.push_back(item.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Ownership passes to the list only after push_back has succeeded; releasing earlier would
    // leak the item on failure.
    return item.release();
}

void CaaMediaManager::Adopt(CaaMedia* item) {
    if (!item)
        return;
    item->SetOwner(this);
    if (!IsListed(item))
        m_list.push_back(item);
}

CaaMedia* CaaMediaManager::AddMerged(std::unique_ptr<CaaMedia> item) {
    if (!item)
        return nullptr;
    // A listed item already belongs to the list. Releasing the unique_ptr keeps it from deleting
    // the item on return.
    if (IsListed(item.get()))
        return item.release();
    item->SetOwner(this);
    if (CaaMedia* existing = FindEqual(item.get())) {
        // The surviving item takes over the file of the new one if it has none itself. This must
        // happen before the return, where the new item is destroyed.
        if (existing->m_file.IsEmpty())
            existing->m_file = item->m_file;
        return existing;
    }
    return Append(std::move(item));
}

CaaMedia* CaaMediaManager::FindEqual(const CaaMedia* item) const {
    if (!item)
        return nullptr;
    for (CaaMedia* listed : m_list) {
        if (!listed)
            continue;
        if (listed == item)
            return listed;
        // Comparing the storage kind first spares the content comparison, and it means that equal
        // pictures stored in different ways stay separate items.
        if (listed->m_storage == item->m_storage && listed->IsEqual(item))
            return listed;
    }
    return nullptr;
}

// Takes the pointer off the list without deleting the item, which is then the caller's to keep or
// delete. The same pointer comes back even if it was not listed.
CaaMedia* CaaMediaManager::Remove(CaaMedia* item) {
    m_list.remove(item);
    return item;
}

void CaaMediaManager::DeleteUnreferenced() {
    for (auto it = m_list.begin(); it != m_list.end();) {
        // Fetched before the erase, which invalidates only the iterator of the erased entry in a
        // std::list.
        auto next = std::next(it);
        CaaMedia* item = *it;
        if (item && item->m_refCount <= 0) {
            // Use by another listed item does not protect an item here as it does in DeleteUnused;
            // the users are told to drop it instead, while all of them still exist.
            ForgetEverywhere(item);
            m_list.erase(it);
            delete item;
        }
        it = next;
    }
}

void CaaMediaManager::DeleteAll() {
    CaaMediaList items;
    // The manager's list is empty from here on, so a call that comes back to the manager during
    // the deletions meets no half-deleted entries.
    items.swap(m_list);
    for (CaaMedia* holder : items)
        for (CaaMedia* held : items)
            if (holder && held && holder != held && holder->UsesMedia(held))
                holder->ForgetMedia(held);
    for (CaaMedia* item : items)
        delete item;
}

// --- array -------------------------------------------------------------------------------

CxxDynamic& CaaMediaArray::Creator() {
    return CxxDynamicCreator<CaaMediaArray>::Instance("CaaMediaArray");
}

void CaaMediaArray::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring())
        CxxWriteObjectArray(ar, *this);
    else
        CxxReadObjectArray(ar, *this);
}

void CaaMediaArray::AddAllTo(CaaMediaManager& manager) {
    for (CaaMedia* item : *this)
        if (item)
            item->AddTo(manager);
}

int CaaMediaArray::IndexOf(const CaaMedia* item, int start) const {
    // A negative start counts as 0; cast directly, it would become a huge index. A start past the
    // end, such as 5 in an array of 3, finds nothing and gives -1.
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < size(); ++i)
        if ((*this)[i] == item)
            return static_cast<int>(i);
    return -1;
}

void CaaMediaArray::RemoveAll(const CaaMedia* item) {
    // Runs backwards because erase shifts the elements behind the erased one: with three elements
    // it visits 2, 1, 0 and skips none. The items themselves are left alone.
    for (std::size_t i = size(); i-- > 0;)
        if ((*this)[i] == item)
            erase(begin() + static_cast<std::ptrdiff_t>(i));
}

void CaaMediaArray::AddColours(CaaLogicalPalette& palette) {
    for (CaaMedia* item : *this)
        if (item)
            item->AddColours(palette);
}

void CaaMediaArray::ReleaseAll() {
    while (!empty()) {
        CaaMedia* item = back();
        if (item) {
            // Passes the array's own slot, not the local copy, because Release sets the holder's
            // pointer to null. An item without an owner that is still referenced is merely dropped
            // from the array.
            if (item->m_owner)
                item->m_owner->Release(back());
            else if (item->m_refCount <= 0)
                delete item;
        }
        pop_back();
    }
}

CaaMediaArray& CaaMediaArray::operator=(const CaaMediaArray& other) {
    // Without this test, assigning an array to itself would release the very elements about to be
    // copied.
    if (this == &other)
        return *this;
    ReleaseAll();
    insert(end(), other.begin(), other.end());
    return *this;
}
