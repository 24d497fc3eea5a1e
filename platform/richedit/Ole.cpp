/*
 * Keeps storages, clipboard format names and data objects in memory, and makes static picture
 * objects out of clipboard data. Lifetimes rest on reference counts: a new object starts with one
 * reference, which passes to whoever receives it, and a storage holds further ones on its lock
 * bytes and child storages. Registered format numbers serve as the keys under which a data object
 * stores its bytes. A caller that wants an object from data is refused a live one by
 * OleCreateFromData and can then ask OleCreateStaticFromData for a picture.
 */
#include "platform/richedit/Ole.h"

#include "platform/qt/RichEditEngine.h"

#include <QImageReader>
#include <QBuffer>

#include <cstring>
#include <mutex>

const CLSID CLSID_NULL{};
const IID IID_IUnknown{0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Each identity must differ from the others: QueryInterface compares them to decide which pointer
// type it may hand out.
const IID IID_IStorage{0x55504501, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 1}};
const IID IID_ILockBytes{0x55504502, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 2}};
const IID IID_IDataObject{0x55504503, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 3}};
const IID IID_IOleObject{0x55504504, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 4}};
const IID IID_IOleClientSite{0x55504505, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 5}};
const IID IID_IRichEditOle{0x55504506, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 6}};
const IID IID_IRichEditOleCallback{0x55504507, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 7}};
const IID IID_IViewObject{0x55504508, 0, 0, {0x55, 0x50, 0x45, 0x58, 0, 0, 0, 8}};

// --- storage ---------------------------------------------------------------------------------

namespace {

class MemoryLockBytes : public CountedInterface<ILockBytes, IID_ILockBytes> {
public:
    // No bytes are kept here; a storage made on this object holds its elements itself.
    ULONG Size() const override { return 0; }

private:
    // Private, so the object can be neither deleted directly nor put on the stack; the last
    // Release ends it.
    ~MemoryLockBytes() override = default;
};

// A storage is a tree of named elements. Children hold a reference to their parent's tree
// only through their own reference count: destroying an element drops the parent's
// reference, and the child lives on while someone else holds it.
class MemoryStorage : public CountedInterface<IStorage, IID_IStorage> {
public:
    // The storage holds its own reference, so the caller may release the lock bytes straight after
    // creation. Child storages are made with null.
    explicit MemoryStorage(ILockBytes* lockBytes) : m_lockBytes(lockBytes) {
        if (m_lockBytes)
            m_lockBytes->AddRef();
    }

    HRESULT CreateStorage(LPCWSTR name, DWORD mode, DWORD, DWORD, IStorage** storage) override {
        if (!storage)
            return E_POINTER;
        *storage = nullptr;
        if (!name || !*name)
            return E_INVALIDARG;
        std::u16string key(name);
        auto it = Find(key);
        if (it != m_elements.end()) {
            // With STGM_CREATE the old element loses only the tree's reference, so other holders
            // can go on using it. The new one goes to the end of the list.
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            it->second->Release();
            m_elements.erase(it);
        }
        // The child is born with a count of 1 and AddRef makes it 2. If the caller releases it (1)
        // and the element is then destroyed (0), it is deleted.
        auto* child = new MemoryStorage(nullptr);
        m_elements.emplace_back(key, child); // the element's own reference
        child->AddRef();                     // the caller's
        *storage = child;
        return S_OK;
    }

    HRESULT DestroyElement(LPCWSTR name) override {
        if (!name)
            return E_POINTER;
        auto it = Find(name);
        if (it == m_elements.end())
            return STG_E_FILENOTFOUND;
        // Released before the erase, which removes the pointer without touching the count.
        it->second->Release();
        m_elements.erase(it);
        return S_OK;
    }

    // Changes to the tree take effect at once, so there is nothing to write out.
    HRESULT Commit(DWORD) override { return S_OK; }

    std::vector<std::u16string> ElementNames() const override {
        std::vector<std::u16string> names;
        for (const auto& e : m_elements)
            names.push_back(e.first);
        return names;
    }

private:
    ~MemoryStorage() override {
        for (auto& e : m_elements)
            e.second->Release();
        if (m_lockBytes)
            m_lockBytes->Release();
    }

    // A linear search that matches names exactly, case included. The vector keeps creation order,
    // which ElementNames reports.
    std::vector<std::pair<std::u16string, MemoryStorage*>>::iterator Find(const std::u16string& name) {
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
            if (it->first == name)
                return it;
        }
        return m_elements.end();
    }

    ILockBytes* m_lockBytes;
    std::vector<std::pair<std::u16string, MemoryStorage*>> m_elements;
};

} // namespace

HRESULT CreateILockBytesOnHGlobal(HANDLE, BOOL, ILockBytes** lockBytes) {
    if (!lockBytes)
        return E_POINTER;
    *lockBytes = new MemoryLockBytes();
    return S_OK;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* lockBytes, DWORD, DWORD, IStorage** storage) {
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    if (!lockBytes)
        return E_INVALIDARG;
    *storage = new MemoryStorage(lockBytes);
    return S_OK;
}

// --- clipboard formats -------------------------------------------------------------------------

namespace {

// Guards g_formatNames. A format's number is 0xC000 plus its index there, so entries must not be
// removed or reordered once handed out.
std::mutex g_formatLock;
std::vector<std::u16string> g_formatNames;

// Folds only A to Z; other letters have to match exactly.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return s;
}

} // namespace

UINT RegisterClipboardFormatW(LPCWSTR name) {
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> lock(g_formatLock);
    const std::u16string key = Lower(name);
    for (std::size_t i = 0; i < g_formatNames.size(); ++i) {
        if (Lower(g_formatNames[i]) == key)
            return static_cast<UINT>(0xC000 + i);
    }
    // Tested after the search, so known names still resolve when the table is full. The last index
    // is 0x3FFE, giving 0xFFFE, which still fits the 16 bits of a CLIPFORMAT.
    if (g_formatNames.size() >= 0x3FFF)
        return 0;
    g_formatNames.emplace_back(name);
    return static_cast<UINT>(0xC000 + g_formatNames.size() - 1);
}

std::u16string GetClipboardFormatName(UINT format) {
    std::lock_guard<std::mutex> lock(g_formatLock);
    // The first test keeps the unsigned subtraction from wrapping for numbers below 0xC000.
    if (format < 0xC000 || format - 0xC000 >= g_formatNames.size())
        return {};
    return g_formatNames[format - 0xC000];
}

// --- data objects ------------------------------------------------------------------------------

void MemoryDataObject::SetData(CLIPFORMAT format, std::string bytes) {
    // Setting a format again replaces its bytes but keeps its place, so the order of preference is
    // that of the first calls.
    for (auto& f : m_formats) {
        if (f.first == format) {
            f.second = std::move(bytes);
            return;
        }
    }
    m_formats.emplace_back(format, std::move(bytes));
}

HRESULT MemoryDataObject::QueryGetData(FORMATETC* format) {
    if (!format)
        return E_POINTER;
    // Only cfFormat is compared; the aspect and the storage medium asked for play no part.
    for (const auto& f : m_formats) {
        if (f.first == format->cfFormat)
            return S_OK;
    }
    return DV_E_FORMATETC;
}

HRESULT MemoryDataObject::GetDataBytes(CLIPFORMAT format, std::string& bytes) {
    for (const auto& f : m_formats) {
        if (f.first == format) {
            bytes = f.second;
            return S_OK;
        }
    }
    return DV_E_FORMATETC;
}

std::vector<CLIPFORMAT> MemoryDataObject::Formats() {
    std::vector<CLIPFORMAT> formats;
    for (const auto& f : m_formats)
        formats.push_back(f.first);
    return formats;
}

// --- objects -----------------------------------------------------------------------------------

HRESULT OleCreateFromData(IDataObject*, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*,
                          void** object) {
    // The result is cleared even though the call always refuses, so callers do not pick up an old
    // pointer.
    if (object)
        *object = nullptr;
    return OLE_E_STATIC;
}

HRESULT OleCreateStaticFromData(IDataObject* data, REFIID riid, DWORD, FORMATETC*, IOleClientSite*, IStorage*,
                                void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!data)
        return E_INVALIDARG;
    richtext::Item item;
    if (!richedit::PictureFromData(data, item))
        return DV_E_FORMATETC;
    auto* ole = new richedit::ItemObject(std::move(item));
    // QueryInterface adds the caller's reference and the Release below drops the one from
    // creation. If riid is refused, that Release was the last and frees the object.
    HRESULT hr = ole->QueryInterface(riid, object);
    ole->Release();
    return hr;
}

// Containment is not recorded; only a null object is refused.
HRESULT OleSetContainedObject(IUnknown* object, BOOL) {
    return object ? S_OK : E_INVALIDARG;
}
