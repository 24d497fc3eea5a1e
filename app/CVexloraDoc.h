// The program's document: the engine document with everything the framework side adds to
// it. It owns the document file (a thumbnail for the chooser, the engine document, and the
// window layout), the modified state, the rules that decide whether a document keeps its
// path, every save dialog, the idle step, the route of update hints (engine parts first,
// then every view), and the data windows with their recorded layout.
//
// One document is open at a time. While it has no data window a minimised frame with an
// empty view keeps it open.
#pragma once

#include "engine/document/CjeDoc.h"
#include "engine/document/CjeDocParts.h"
#include "framework/CaaWins.h"
#include "media/CaaThumb.h"
#include "platform/docview/CDocument.h"
#include "views/window/CvDocSite.h"

#include <string>

class CaaPic;
class CDocTemplate;
class CFrameWnd;
class CMDIChildWnd;
class CView;
class CWnd;
class CxxArchive;
class CxxDynamic;
class CxxFileSpec;
struct CRuntimeClass;

class CVexloraDoc : public CDocument, public CjeDocOwner, public CvDocSite {
public:
    CVexloraDoc();
    ~CVexloraDoc() override;
    CVexloraDoc(const CVexloraDoc&) = delete;
    CVexloraDoc& operator=(const CVexloraDoc&) = delete;

    static CxxDynamic& Creator();
    static CRuntimeClass* RuntimeClass();

    CjeDoc& GetEngineDoc() override { return m_engine; }

    // --- framework document ---
    void SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void OnChangedViewList() override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char16_t* lpszPathName) override;
    BOOL OnSaveDocument(const char16_t* lpszPathName) override;
    void OnCloseDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    BOOL DoSave(const char16_t* lpszPathName, BOOL bReplace = TRUE) override;
    BOOL DoFileSave() override;
    void OnIdle() override;
    void Serialize(CArchive& ar) override;
    // The class registry serialises through this name.
    void Serialize(CxxArchive& ar) { SerializeDocument(ar); }
    // The whole file, in the direction of the archive.
    virtual void SerializeDocument(CxxArchive& ar);

    // --- the engine document's owner ---
    // Engine parts first, then every view, the sender's included.
    void UpdateAllViews(const void* sender, int hint, void* object) override;
    void UpdateViews(const void* sender, int hint, void* object) override;
    bool SaveCopyAs() override;
    using CDocument::UpdateAllViews;

    // --- saving ---
    bool SaveWithDialog(const std::u16string& initialName, bool usePathIfEmpty, bool defaultNameIfEmpty,
                        bool alwaysAsk, UINT titleId, bool deleteOnFailure, bool adoptPath,
                        bool restoreModified);
    bool SaveAs();
    bool SaveSelectionAs();
    bool WriteToFile(const std::u16string& path, bool deleteOnFailure);
    void DefaultFileName(std::u16string& name);
    bool PromptFileName(std::u16string& name, UINT titleId);
    bool PromptExportFileName(CxxFileSpec& file, int exportKind);
    void OnSaveAs();
    void OnFileSave();

    // --- thumbnail ---
    // Renews the automatic thumbnail; a picture the user chose stays.
    void EnsureThumbnail();
    // Draws the main frame's client area into the thumbnail's picture.
    static bool CaptureMainWindow(CWnd* hide, CDC* dc, int width, int height, void* user);
    // The chooser's thumbnail of a document file, read from the head of the file only.
    static bool ReadThumbnail(CxxArchive& ar, CaaPic*& picture);
    static bool ReadThumbnailFromFile(const std::u16string& path, CaaPic*& picture, bool online);

    // --- windows ---
    CView* FindViewByClass(CRuntimeClass* viewClass) const;
    CFrameWnd* FindFrameByClass(CRuntimeClass* viewClass) const;
    CView* FindViewOfKind(int kind) const;
    CFrameWnd* FindFrameOfKind(int kind) const;
    int GetKindOfFrame(CWnd* frame) const;
    static int GetKindOfTemplate(CDocTemplate* pTemplate);
    CWnd* GetWindowOfKind(int kind) const;
    int GetActiveWindowKind() const;
    bool IsGraphVisible() const { return IsKindVisible(7); }
    bool IsTableVisible() const { return IsKindVisible(8); }
    bool IsModelVisible() const { return IsKindVisible(9); }
    bool IsChartVisible() const { return IsKindVisible(10); }
    bool IsNotesVisible() const { return IsKindVisible(11); }
    bool IsMovieVisible() const { return IsKindVisible(12); }

    bool OpenWindowOfTemplate(CDocTemplate* pTemplate);
    bool OpenKindAt(int kind, bool atRightEdge);
    bool CloseWindowOfKind(int kind);
    bool CloseWindowOfTemplate(CDocTemplate* pTemplate);
    bool OpenOrCloseTemplate(CDocTemplate* pTemplate, bool open);
    bool ShowWindowKind(int kind, bool open, bool atRightEdge);
    bool OpenModelWindow();
    // Fractions of the main frame's client area: left, top, right, bottom.
    bool PlaceKindRelative(CDocTemplate* pTemplate, const float* fractions);
    bool OpenGraphAt(bool open, const float* fractions);
    bool OpenTableAt(bool open, const float* fractions);
    bool OpenChartAt(bool open, const float* fractions);

    // --- layout ---
    bool ResetLayout(bool raiseErrors);
    void CaptureLayout();
    void RestoreLayout(const CaaWins& layout);
    void OnWindowPosChange(CWnd* window, const WINDOWPOS* position) override;
    bool AreWindowsTiled() const override { return m_currentLayout.m_tiled; }
    // Until the program's printer defaults arrive, a view that gives no context keeps the
    // pages it has; one that gives a context sets its pages up from it.
    void BroadcastPrinterDC(CDC* dc, CPrintInfo* info) override;
    void OnPopupMenuCommand(unsigned id) override;
    void CaptureLayoutAfterTile(CWnd* held);
    // Where the kind's window stood in the current layout, in MDI-client coordinates.
    bool GetRememberedRect(int kind, RECT& rect) const;

    // The engine document is made first and goes last of the members.
    CjeDoc m_engine;
    // True from the start of an open until the file's content was read.
    bool ContentNotRead = false;
    CaaWins m_currentLayout;
    CaaWins m_loadedLayout;
    CaaThumb m_thumb;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

private:
    bool IsKindVisible(int kind) const;
    void RefreshRecord(int kind, CWnd* frame, CWnd* inner);
    void OrderRecordsByStacking();

    bool m_inIdle = false;
    bool m_closing = false;
};

// The proportional mapping of a layout from the screen it was taken on to this one: each
// coordinate becomes floor(targetOrigin + 0.5 + (v - sourceOrigin) * targetExtent /
// sourceExtent), computed in 64 bits. Without source extents the rectangle is kept.
RECT MapLayoutRect(const RECT& rect, const RECT& source, const RECT& target);
// Keeps a rectangle from a file on the target area: at least the minimum size, and moved
// (then cut) so that it lies inside.
RECT ClampLayoutRect(const RECT& rect, const RECT& area, int minWidth, int minHeight);
