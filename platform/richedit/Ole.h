// The small part of OLE that the rich-edit control and its owners talk through: reference-
// counted interfaces, structured storage in memory, data objects that carry clipboard
// formats, and embedded objects. There are no object servers here: an object made from
// data is a static picture of it, and nothing embedded is ever activated or run.
#pragma once

#include "platform/base/RichEdit.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT OLE_E_STATIC = static_cast<HRESULT>(0x8004000B);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
extern const CLSID CLSID_NULL;

// Interface identities of this layer (they name our interfaces, nobody else's).
extern const IID IID_IUnknown;
extern const IID IID_IStorage;
extern const IID IID_ILockBytes;
extern const IID IID_IDataObject;
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IRichEditOle;
extern const IID IID_IRichEditOleCallback;
extern const IID IID_IViewObject;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// One interface with its reference count: one reference at birth, gone with the last.
template <class Interface, const IID& kInterfaceId>
class CountedInterface : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == kInterfaceId) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CountedInterface() = default;

private:
    ULONG m_refs = 1;
};

// --- structured storage ----------------------------------------------------------------------
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGC_DEFAULT = 0;

struct ILockBytes : IUnknown {
    virtual ULONG Size() const = 0;

protected:
    ~ILockBytes() = default;
};

struct IStorage : IUnknown {
    // A new storage under this one; an existing name is refused unless STGM_CREATE is given.
    virtual HRESULT CreateStorage(LPCWSTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage) = 0;
    virtual HRESULT DestroyElement(LPCWSTR name) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    // The names of the elements, in the order they were made (our form of enumeration).
    virtual std::vector<std::u16string> ElementNames() const = 0;

protected:
    ~IStorage() = default;
};

// Memory that the lock bytes hold; released with them when deleteOnRelease is set. The
// handle is accepted for the callers' sake: storage here always lives in its own memory.
HRESULT CreateILockBytesOnHGlobal(HANDLE hGlobal, BOOL deleteOnRelease, ILockBytes** lockBytes);
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* lockBytes, DWORD mode, DWORD reserved, IStorage** storage);

// --- data objects and clipboard formats ------------------------------------------------------
using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_METAFILEPICT = 3;
constexpr CLIPFORMAT CF_DIB = 8;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_ENHMETAFILE = 14;
constexpr CLIPFORMAT CF_DIBV5 = 17;

// Named formats get numbers from 0xC000 up, the same number for the same name (the case
// of the letters does not matter) for the life of the program.
UINT RegisterClipboardFormatW(LPCWSTR name);
// The name of a registered format, or empty.
std::u16string GetClipboardFormatName(UINT format);

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct IDataObject : IUnknown {
    // S_OK when the format is there, else DV_E_FORMATETC.
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    // The bytes of a format as the clipboard carries them: 8-bit text with its zero,
    // UTF-16 text with its zero, RTF, a packed DIB, EMF or PNG file bytes.
    virtual HRESULT GetDataBytes(CLIPFORMAT format, std::string& bytes) = 0;
    // Every format there, in the order of preference of the source.
    virtual std::vector<CLIPFORMAT> Formats() = 0;

protected:
    ~IDataObject() = default;
};

// A data object holding its formats in memory. It starts with one reference.
class MemoryDataObject : public CountedInterface<IDataObject, IID_IDataObject> {
public:
    MemoryDataObject() = default;
    MemoryDataObject(const MemoryDataObject&) = delete;
    MemoryDataObject& operator=(const MemoryDataObject&) = delete;

    void SetData(CLIPFORMAT format, std::string bytes);

    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetDataBytes(CLIPFORMAT format, std::string& bytes) override;
    std::vector<CLIPFORMAT> Formats() override;

private:
    ~MemoryDataObject() override = default;
    std::vector<std::pair<CLIPFORMAT, std::string>> m_formats;
};

// --- embedded objects ------------------------------------------------------------------------
constexpr DWORD OLERENDER_NONE = 0;
constexpr DWORD OLERENDER_DRAW = 1;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleClientSite : IUnknown {
protected:
    ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    // The class name the object's stream carried, or empty for a picture.
    virtual std::u16string GetUserType() = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;

protected:
    ~IOleObject() = default;
};

// What an object shows: its presentation drawn into a context.
struct IViewObject : IUnknown {
    // Draws the picture of the aspect (DVASPECT_CONTENT) to fill the rectangle, in the
    // context's logical units.
    virtual HRESULT Draw(DWORD drawAspect, HDC dc, const RECT* bounds) = 0;

protected:
    ~IViewObject() = default;
};

// An object server would make a live object from the data; there are none here, so this
// answers OLE_E_STATIC and callers fall back to a static picture.
HRESULT OleCreateFromData(IDataObject* data, REFIID riid, DWORD renderOpt, FORMATETC* format,
                          IOleClientSite* site, IStorage* storage, void** object);
// A static picture of the data's first picture format (PNG, DIB, bitmap, enhanced or
// Windows metafile); DV_E_FORMATETC when the data holds no picture.
HRESULT OleCreateStaticFromData(IDataObject* data, REFIID riid, DWORD renderOpt, FORMATETC* format,
                                IOleClientSite* site, IStorage* storage, void** object);
HRESULT OleSetContainedObject(IUnknown* object, BOOL contained);

// --- the rich-edit control's OLE side --------------------------------------------------------
constexpr LONG REO_CP_SELECTION = -1;
constexpr LONG REO_IOB_SELECTION = -1;
constexpr LONG REO_IOB_USE_CP = -2;

constexpr DWORD REO_GETOBJ_NO_INTERFACES = 0x00000000;
constexpr DWORD REO_GETOBJ_POLEOBJ = 0x00000001;
constexpr DWORD REO_GETOBJ_PSTG = 0x00000002;
constexpr DWORD REO_GETOBJ_POLESITE = 0x00000004;
constexpr DWORD REO_GETOBJ_ALL_INTERFACES = 0x00000007;

constexpr DWORD REO_NULL = 0x00000000;
constexpr DWORD REO_RESIZABLE = 0x00000001;
constexpr DWORD REO_BELOWBASELINE = 0x00000002;
constexpr DWORD REO_INVERTEDSELECT = 0x00000004;
constexpr DWORD REO_DYNAMICSIZE = 0x00000008;
constexpr DWORD REO_BLANK = 0x00000010;
constexpr DWORD REO_SELECTED = 0x08000000;
constexpr DWORD REO_STATIC = 0x40000000;

constexpr DWORD RECO_PASTE = 0;
constexpr DWORD RECO_DROP = 1;
constexpr DWORD RECO_COPY = 2;
constexpr DWORD RECO_CUT = 3;
constexpr DWORD RECO_DRAG = 4;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

struct REOBJECT {
    DWORD cbStruct = sizeof(REOBJECT);
    LONG cp = 0;
    CLSID clsid;
    IOleObject* poleobj = nullptr;
    IStorage* pstg = nullptr;
    IOleClientSite* polesite = nullptr;
    SIZE sizel; // 0.01 mm
    DWORD dvaspect = DVASPECT_CONTENT;
    DWORD dwFlags = 0;
    DWORD dwUser = 0;
};

struct IRichEditOle : IUnknown {
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual LONG GetObjectCount() = 0;
    // Object iob in text order (REO_IOB_SELECTION: the one selected; REO_IOB_USE_CP: the one
    // at object->cp). The interfaces asked for by the flags come with a reference each.
    virtual HRESULT GetObject(LONG iob, REOBJECT* object, DWORD flags) = 0;
    // Inserts the object at object->cp (REO_CP_SELECTION: in place of the selection).
    virtual HRESULT InsertObject(REOBJECT* object) = 0;
    virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data) = 0;
    virtual HRESULT InPlaceDeactivate() = 0;

protected:
    ~IRichEditOle() = default;
};

// What the control asks its owner about objects, pastes and drops.
struct IRichEditOleCallback : IUnknown {
    virtual HRESULT GetNewStorage(IStorage** storage) = 0;
    virtual HRESULT GetInPlaceContext(void** frame, void** doc, void* frameInfo) = 0;
    virtual HRESULT ShowContainerUI(BOOL show) = 0;
    virtual HRESULT QueryInsertObject(CLSID* clsid, IStorage* storage, LONG cp) = 0;
    virtual HRESULT DeleteObject(IOleObject* object) = 0;
    // reco is RECO_PASTE or RECO_DROP; really is false for a question only. S_OK lets the
    // control paste *format (0: its own choice); S_FALSE says the owner has done it.
    virtual HRESULT QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                    HANDLE metafile) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
    virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data) = 0;
    // keyState carries the mouse messages' key flags (MK_CONTROL, MK_SHIFT).
    virtual HRESULT GetDragDropEffect(BOOL drag, DWORD keyState, DWORD* effect) = 0;
    virtual HRESULT GetContextMenu(WORD selectionType, IOleObject* object, CHARRANGE* selection,
                                   HMENU* menu) = 0;

protected:
    ~IRichEditOleCallback() = default;
};
