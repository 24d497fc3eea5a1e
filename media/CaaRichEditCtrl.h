// The rich-text control of the Notes window: a rich-edit control that keeps the objects
// pasted or dropped into the notes in storage of its own, decides which clipboard formats
// a paste takes, and carries the stream formats in which the notes pages move in and out
// of it. User-interface thread only.
#pragma once

#include "platform/richedit/CRichEditCtrl.h"
#include "platform/base/WinGdi.h"

class CaaRichEditCtrl : public CRichEditCtrl {
public:
    CaaRichEditCtrl();
    ~CaaRichEditCtrl() override;

    // Hands the control its OLE callback, once; false when the control refuses it (it then
    // edits text but takes no objects).
    BOOL InstallOleCallback();
    // Left-aligned paragraphs with a tab stop every 0.2 inch, the program's default font in
    // black on white, lines wrapped at the window, change and selection notifications.
    void ApplyDefaultFormat();
    // The alignment (a PFA_ value) of the selected paragraphs.
    BOOL SetAlignment(int alignment);
    // The control's OLE interface, fetched on first use and kept until released.
    IRichEditOle* GetRichEditOle();
    void ReleaseRichEditOle();
    // The framework's font dialog, starting from the selection's font and colour; on OK
    // the selection takes what was chosen.
    void ChooseSelectionFont(CWnd* parent);
    // The next object storage, "REOLEStorage0", "REOLEStorage1", ... under one root made on
    // first use; the caller gets one reference.
    BOOL CreateObjectStorage(IStorage** storage);
    // Inserts the data as an object at the selection and selects it; objects made from data
    // are static pictures here. The format and metafile are not used.
    BOOL PasteObject(IDataObject* data, CLIPFORMAT format, HANDLE metafile);

    // Stream formats used when a page moves into the control and out of it.
    int m_streamInFormat = SF_RTF;
    int m_streamOutFormat = SF_RTF;

    int GetStorageCount() const { return m_storageCount; }
    // The root of the object storages, without a reference (null until the first).
    IStorage* GetRootStorage() const { return m_rootStorage; }
    IRichEditOleCallback* GetOleCallback() { return &m_xRichEditOleCallback; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

private:
    class XRichEditOleCallback : public IRichEditOleCallback {
    public:
        explicit XRichEditOleCallback(CaaRichEditCtrl* owner) : m_owner(owner) {}
        virtual ~XRichEditOleCallback() = default;
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetNewStorage(IStorage** storage) override;
        HRESULT GetInPlaceContext(void** frame, void** doc, void* frameInfo) override;
        HRESULT ShowContainerUI(BOOL show) override;
        HRESULT QueryInsertObject(CLSID* clsid, IStorage* storage, LONG cp) override;
        HRESULT DeleteObject(IOleObject* object) override;
        HRESULT QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                HANDLE metafile) override;
        HRESULT ContextSensitiveHelp(BOOL enterMode) override;
        HRESULT GetClipboardData(CHARRANGE* range, DWORD reco, IDataObject** data) override;
        HRESULT GetDragDropEffect(BOOL drag, DWORD keyState, DWORD* effect) override;
        HRESULT GetContextMenu(WORD selectionType, IOleObject* object, CHARRANGE* selection,
                               HMENU* menu) override;

    private:
        CaaRichEditCtrl* m_owner;
    };

    void ReleaseStorages();

    XRichEditOleCallback m_xRichEditOleCallback;
    IRichEditOle* m_richEditOle = nullptr;
    int m_storageCount = 0;
    ILockBytes* m_lockBytes = nullptr;
    IStorage* m_rootStorage = nullptr;
    bool m_callbackInstalled = false;
    ULONG m_refs = 1;
};

// The selection's character format as the font dialog's starting point: the face, the
// height in pixels of a display with the given pixels per inch (negative: a character
// height), weight, italic, underline and strike-out where the format names them.
void CharFormatToLogFont(const CHARFORMAT2& format, int logPixelsX, LOGFONT& font);
// The dialog's choice as a change of the selection's format; the colour only when it
// differs from the one the selection had.
void LogFontToCharFormat(const LOGFONT& font, int pointSize, COLORREF chosen, COLORREF previous,
                         CHARFORMAT2& format);
