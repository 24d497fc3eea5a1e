// The object archive as a document file reaches it: any bytes are read as one object of
// whatever registered class the stream names, then the object is saved back, and a media
// list goes through the clean-up of unreferenced items first, as after loading a document.
// Seeds: every registered class, default-made and stored (fuzz_seeds).
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "media/CaaMediaManager.h"
#include "tests/fuzz/FuzzSupport.h"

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
    if (!object || !info.isNew || !info.creator)
        return 0;
    try {
        if (info.creator == &CaaMediaManager::Creator())
            static_cast<CaaMediaManager*>(object)->DeleteUnreferenced();
        CxxArchiveMem out;
        out.m_storing = true;
        out.WriteObject(object, info.creator->GetTypeName());
    } catch (...) {
    }
    info.creator->Destroy(object);
    return 0;
}
