#include "engine/document/parts/CjeDocRoot.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"

namespace {

// Reads a reference to an object that must already be in the stream and equal `expected`.
template <class T>
T* ReadBackReference(CxxArchive& ar, T* expected) {
    T* read = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, read, &isNew);
    if (read && isNew) {
        // An owner object of its own inside a part would belong to nobody.
        delete read;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    if (read != expected)
        ar.Fail(CxxArchive::kErrorFormat);
    return read;
}

template <class T>
void WriteRootReference(CxxArchive& ar, T* pointer) {
    ArchiveWriteObjectPtr(ar, pointer);
}

} // namespace

void CjeExchangeDocReference(CxxArchive& ar, CjeDoc*& doc, CjeDoc* expected) {
    if (ar.IsStoring())
        WriteRootReference(ar, doc);
    else
        doc = ReadBackReference(ar, expected);
}

CjeDocRoot::~CjeDocRoot() = default;

CxxDynamic& CjeDocRoot::Creator() {
    return CxxDynamicCreator<CjeDocRoot>::Instance("CjeDocRoot");
}

void CjeDocRoot::SetDoc(CjeDoc* doc) {
    m_doc = doc;
}

void CjeDocRoot::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
}

bool CjeDocRoot::ReadStandInRecord(CxxArchive& ar, const CxxDynamic& own) {
    if (!ar.IsLoading() || ar.NextIsClass(own) || !ar.NextIsClass(Creator()))
        return false;
    CjeDocRoot::Serialize(ar);
    return true;
}

void CjeDocRoot::OnUpdate(const CjeHintNote&) {}

void CjeDocRoot::LoadTrailer(CxxArchive&, int) {}

CjeChRoot::~CjeChRoot() = default;

CxxDynamic& CjeChRoot::Creator() {
    return CxxDynamicCreator<CjeChRoot>::Instance("CjeChRoot");
}

void CjeChRoot::SetChannel(CjeChannel* channel) {
    m_channel = channel;
}

void CjeChRoot::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        WriteRootReference(ar, m_channel);
        return;
    }
    CjeChannel* read = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, read, &isNew);
    if (read && isNew) {
        delete read;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    if (m_channel && read != m_channel)
        ar.Fail(CxxArchive::kErrorFormat);
    m_channel = read;
}
