#include "engine/document/parts/CjeMDigits.h"

#include "core/CxxArchive.h"
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPic.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

bool IsListedIn(const CaaMediaManager* manager, const CaaMedia* item) {
    return manager &&
           std::find(manager->m_list.begin(), manager->m_list.end(), item) != manager->m_list.end();
}

// Reads one skin from the bytes of a .jrd file.
bool ReadSkin(const BYTE* bytes, UINT size, CjrDigits& skin) {
    try {
        CxxArchiveMem ar;
        if (size && ar.RawWrite(bytes, 1, size) != size)
            return false;
        ar.Seek(0);
        ar.m_storing = false;
        skin.Serialize(ar);
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

// --- skin ----------------------------------------------------------------------------------

CjrDigits::~CjrDigits() {
    ReleasePicture();
}

CxxDynamic& CjrDigits::Creator() {
    return CxxDynamicCreator<CjrDigits>::Instance("CjrDigits");
}

void CjrDigits::ReleasePicture() {
    CaaPic* picture = std::exchange(m_picture, nullptr);
    const bool owned = std::exchange(m_ownsPicture, false);
    // A picture read as a back reference may already be gone with its first reader: it is
    // never touched here.
    if (!picture || !owned)
        return;
    if (IsListedIn(picture->m_owner, picture)) {
        CaaMedia* item = picture;
        picture->m_owner->Release(item);
        return;
    }
    delete picture;
}

void CjrDigits::SetPicture(CaaPic* picture) {
    if (picture == m_picture)
        return;
    if (picture)
        ++picture->m_refCount;
    ReleasePicture();
    m_picture = picture;
    m_ownsPicture = picture != nullptr;
    if (picture && picture->m_refCount > 0)
        --picture->m_refCount;
}

void CjrDigits::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    float area[4] = {m_left, m_top, m_right, m_bottom};
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_picture);
        ar.WriteArray(area, 4);
        return;
    }
    ReleasePicture();
    CaaPic* picture = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, picture, &isNew);
    m_picture = picture;
    m_ownsPicture = picture && isNew;
    ar.ReadArray(area, 4);
    m_left = area[0];
    m_top = area[1];
    m_right = area[2];
    m_bottom = area[3];
}

bool CjrDigits::LoadFromFile(const CxxFileSpec& file) {
    CxxMemFile bytes;
    if (!CaaLoadMediaFile(file, bytes))
        return false;
    CjrDigits read;
    if (!ReadSkin(bytes.GetData(), bytes.GetSize(), read))
        return false;
    Swap(read);
    return true;
}

bool CjrDigits::SaveToFile(const CxxFileSpec& file) const {
    try {
        CxxArchiveMem ar;
        ar.m_storing = true;
        const_cast<CjrDigits*>(this)->Serialize(ar);
        return ar.SaveToFile(file);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CjrDigits::IsSameAs(const CjrDigits& other) const {
    // Compared as floats, so that a NaN on either side is a difference.
    if (!(m_left == other.m_left && m_top == other.m_top && m_right == other.m_right &&
          m_bottom == other.m_bottom))
        return false;
    if (m_picture == other.m_picture)
        return true;
    if (!m_picture || !other.m_picture)
        return false;
    return m_picture->IsEqual(other.m_picture);
}

bool CjrDigits::UsesObject(const CaaMedia* object) const {
    return object && object == m_picture;
}

void CjrDigits::ForgetObject(const CaaMedia* object) {
    if (object && object == m_picture) {
        m_picture = nullptr;
        m_ownsPicture = false;
    }
}

void CjrDigits::Swap(CjrDigits& other) {
    std::swap(m_picture, other.m_picture);
    std::swap(m_ownsPicture, other.m_ownsPicture);
    std::swap(m_left, other.m_left);
    std::swap(m_top, other.m_top);
    std::swap(m_right, other.m_right);
    std::swap(m_bottom, other.m_bottom);
}

// --- media item ----------------------------------------------------------------------------

CjeMDigits::CjeMDigits() {
    m_type = kMediaTagJRD;
}

CjeMDigits::~CjeMDigits() {
    Clear();
}

CxxDynamic& CjeMDigits::Creator() {
    return CxxDynamicCreator<CjeMDigits>::Instance("CjeMDigits");
}

void CjeMDigits::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaMedia::Serialize(ar);
    if (m_storage == kStorageInDocument) {
        m_skin.Serialize(ar);
        return;
    }
    // Content kept elsewhere is fetched again from its source once the item is read; a
    // skin whose file is gone keeps its defaults and the document still loads.
    if (ar.IsLoading())
        Reload();
}

CaaPic* CjeMDigits::GetPicture() {
    return m_skin.GetPicture();
}

CaaPic* CjeMDigits::GetDisplayPicture() {
    return m_skin.GetPicture();
}

void CjeMDigits::SetOwner(CaaMediaManager* owner) {
    CaaMedia::SetOwner(owner);
    ForwardToPicture(owner);
}

void CjeMDigits::ForwardToPicture(CaaMediaManager* owner) {
    // Only an unlisted picture follows; a listed one stays with the list it is in.
    CaaPic* picture = m_skin.GetPicture();
    if (picture && !IsListedIn(picture->m_owner, picture))
        picture->SetOwner(owner);
}

void CjeMDigits::Clear() {
    m_skin.SetPicture(nullptr);
}

bool CjeMDigits::IsSameAs(const CaaMedia* other) const {
    if (!other || other->m_type != m_type)
        return false;
    const auto* digits = dynamic_cast<const CjeMDigits*>(other);
    return digits && m_skin.IsSameAs(digits->m_skin);
}

void CjeMDigits::GetOpenFilter(CxxTString& out) {
    out = u"Vexlora Digits (*.jrd)|*.jrd|All Files (*.*)|*.*||";
}

void CjeMDigits::GetSaveFilter(CxxTString& out) {
    out = u"Vexlora Digits (*.jrd)|*.jrd||";
}

bool CjeMDigits::SaveToFile(const CxxFileSpec& spec) {
    return m_skin.SaveToFile(spec);
}

bool CjeMDigits::LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile) {
    if (!memFile) {
        if (!m_skin.LoadFromFile(spec))
            return false;
    } else {
        if (memFile->GetSize() == 0 && !CaaLoadMediaFile(spec, *memFile))
            return false;
        CjrDigits read;
        if (!ReadSkin(memFile->GetData(), memFile->GetSize(), read))
            return false;
        m_skin.Swap(read);
    }
    ForwardToPicture(m_owner);
    return true;
}
