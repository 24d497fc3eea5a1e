// The object archive as a document file reaches it: any bytes are read as one object of
// whatever registered class the stream names, then the object is saved back, and a media
// manager goes through the clean-up of unreferenced items first, as after loading a
// document. A media list, a manager's or read alone, deletes no item itself (an item read
// may even say that it is referenced): its owner's purge does, as when a document closes.
// An object met first at a reference inside the one read (an icon's picture) is left to the
// owner of what was read, here the fuzzer: it goes after the object.
// Seeds: every registered class, default-made and stored (fuzz_seeds).
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "media/CaaMediaManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    CxxArchiveMem in;
    in.m_storing = true;
    in.RawWrite(data, 1, size);
    in.Seek(0);
    in.m_storing = false;

    void* object = nullptr;
    CxxReadObjectInfo info;
    try {
        if (!in.TryReadObject(object, &info))
            return 0;
    } catch (...) {
        return 0;
    }
    std::vector<std::pair<void*, const CxxDynamic*>> metFirst;
    in.TakeUnclaimed([&](void* pointer, const CxxDynamic& creator) {
        metFirst.emplace_back(pointer, &creator);
        return true;
    });
    if (!object || !info.isNew || !info.creator) {
        for (auto [pointer, creator] : metFirst)
            creator->Destroy(pointer);
        return 0;
    }
    auto* media =
        info.creator == &CaaMediaManager::Creator() ? static_cast<CaaMediaManager*>(object) : nullptr;
    CaaMediaList* items = nullptr;
    if (media)
        items = &media->m_list;
    else if (info.creator == &CaaMediaList::Creator())
        items = static_cast<CaaMediaList*>(object);
    try {
        if (media)
            media->DeleteUnreferenced();
        CxxArchiveMem out;
        out.m_storing = true;
        out.WriteObject(object, info.creator->GetTypeName());
    } catch (...) {
    }
    if (items) {
        CaaMediaManager owner;
        owner.m_list.swap(*items);
        owner.DeleteAll();
    }
    info.creator->Destroy(object);
    for (auto [pointer, creator] : metFirst)
        creator->Destroy(pointer);
    return 0;
}
