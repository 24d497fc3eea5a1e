// The program's document: the engine document with everything the framework side adds to
// it. It owns the document file (a thumbnail for the chooser, the engine document, and the
// window layout), the modified state, the rules that decide whether a document keeps its
// path, every save dialog, the idle step, the route of update hints (engine parts first,
// then every view), and the data windows with their recorded layout.
//
// One document is open at a time. While it has no data window a minimised frame with an
// empty view keeps it open.
#pragma once

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "framework/CaaPopupMenu.h"
#include "framework/CaaWins.h"
#include "media/CaaThumb.h"
#include "platform/metafile/MetaFile.h"
#include "platform/docview/CDocument.h"
#include "platform/windows/CWinApp.h"
#include "views/window/CvDocSite.h"

#include <string>
#include <vector>

class CaaMediaManager;
class CaaPic;
class CCmdUI;
class CDC;
class CjeChannel;
class CjeVisualObject;
class CDocTemplate;
class CPrintInfo;
class CFrameWnd;
class CMDIChildWnd;
class CView;
class CWnd;
class CxxArchive;
class CxxDynamic;
class CxxFileSpec;
class CxxTString;
struct CRuntimeClass;

// What the output commands ask of a data window's view: a picture of it and its printing.
// The Graph, Table, Chart, Model and Scope views answer it; a view that does not is left
// alone by those commands.
class CVexloraViewOutput {
public:
    virtual ~CVexloraViewOutput() = default;
    // An enhanced metafile of the view, which the caller then owns; null when it failed.
    // `declined` is set when the user refused to make a very large picture.
    virtual HENHMETAFILE CreatePicture(bool& declined) = 0;
    // Prints the view, or shows its print preview.
    virtual void PrintView(bool preview) = 0;
};
// A view's output side as the view itself answers it; null for a view that has none. The
// application asks it (CVexloraApp::ViewOutput).
CVexloraViewOutput* ViewOutputOf(CView* view);

// Puts a text on the clipboard in its Unicode and its 8-bit form; the clipboard takes what
// it accepts and the rest is freed.
void PutTextOnClipboard(HGLOBAL unicode, HGLOBAL narrow);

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
    // Whether the file can be read and begins as a document does; when not, tells the user
    // why. Asked before the open document is closed for another, so that a file that is no
    // document leaves the open one as it was.
    static bool CheckDocumentFile(const std::u16string& path);

    // --- the engine document's owner ---
    // Engine parts first, then every view, the sender's included.
    void UpdateAllViews(const CjeHintNote& note) override;
    void UpdateViews(const CjeHintNote& note) override;
    bool SaveCopyAs() override;
    bool PassToModelView(CjeVisualObject* visual) override;
    // The engine's channel menu: menu resource 21198 loaded into the menu.
    bool LoadChannelMenu(CaaPopupMenu& menu) override;
    using CDocument::UpdateAllViews;
    using CjeDocOwner::UpdateAllViews;

    // --- saving ---
    // Where an empty name is looked for before the dialog asks for one.
    enum class SaveNameFallback { None, Path, PathThenTitle };
    // What the written file is to the document: its own file, which it takes as its path and
    // which leaves it unmodified, or a copy, after which it keeps its path and modified state.
    enum class SaveTarget { Document, Copy };
    struct SaveRequest {
        std::u16string name{};
        SaveNameFallback fallback = SaveNameFallback::PathThenTitle;
        // Otherwise the dialog comes only when no name was found.
        bool alwaysAsk = true;
        UINT titleId = AFX_IDS_SAVEFILE;
        SaveTarget target = SaveTarget::Document;
    };
    bool SaveWithDialog(const SaveRequest& request);
    bool SaveAs() override;
    bool SaveSelectionAs() override;
    bool WriteToFile(const std::u16string& path);
    void DefaultFileName(std::u16string& name);
    bool PromptFileName(std::u16string& name, UINT titleId);
    bool PromptExportFileName(CxxFileSpec& file, int exportKind);
    void OnSaveAs();
    void OnFileSave();

    // --- thumbnail ---
    // Renews the automatic thumbnail; a picture the user chose stays.
    void EnsureThumbnail();
    // The thumbnail command: a fresh automatic picture, then the thumbnail dialog.
    void EditThumbnail();
    // Draws the main frame's client area into the thumbnail's picture.
    static bool CaptureMainWindow(CWnd* hide, CDC* dc, int width, int height, void* user);
    // The chooser's thumbnail of a document file, read from the head of the file only.
    static bool ReadThumbnail(CxxArchive& ar, CaaPic*& picture);
    static bool ReadThumbnailFromFile(const std::u16string& path, CaaPic*& picture, bool online);

    // --- windows ---
    CView* FindViewByClass(CRuntimeClass* viewClass) const;
    CFrameWnd* FindFrameByClass(CRuntimeClass* viewClass) const;
    CView* FindViewOfKind(WindowKind kind) const;
    CFrameWnd* FindFrameOfKind(WindowKind kind) const;
    WindowKind GetKindOfFrame(CWnd* frame) const;
    static WindowKind GetKindOfTemplate(CDocTemplate* pTemplate);
    CWnd* GetWindowOfKind(WindowKind kind) const;
    WindowKind GetActiveWindowKind() const;
    // Whether the document has a window of the kind and it is shown.
    bool IsKindVisible(WindowKind kind) const;
    bool IsGraphVisible() const { return IsKindVisible(WindowKind::Graph); }
    bool IsTableVisible() const { return IsKindVisible(WindowKind::Table); }
    bool IsModelVisible() const { return IsKindVisible(WindowKind::Model); }
    bool IsChartVisible() const { return IsKindVisible(WindowKind::Chart); }
    bool IsNotesVisible() const { return IsKindVisible(WindowKind::Notes); }
    bool IsMovieVisible() const { return IsKindVisible(WindowKind::Movie); }

    bool OpenWindowOfTemplate(CDocTemplate* pTemplate);
    bool OpenKindAt(WindowKind kind, bool atRightEdge);
    bool CloseWindowOfKind(WindowKind kind);
    bool CloseWindowOfTemplate(CDocTemplate* pTemplate);
    bool OpenOrCloseTemplate(CDocTemplate* pTemplate, bool open);
    bool ShowWindowKind(WindowKind kind, bool open, bool atRightEdge);
    bool OpenModelWindow();
    // Fractions of the main frame's client area: left, top, right, bottom.
    bool PlaceKindRelative(CDocTemplate* pTemplate, const float* fractions);
    bool OpenGraphAt(bool open, const float* fractions);
    bool OpenTableAt(bool open, const float* fractions);
    bool OpenChartAt(bool open, const float* fractions);
    // The Table window's frame sized to its table, unless it is maximised.
    void FitTableFrame();

    // --- layout ---
    bool ResetLayout(bool raiseErrors);
    void CaptureLayout();
    void RestoreLayout(const CaaWins& layout);
    // The restored Notes column keeps the width the layout gives its text.
    void FitRestoredNotes(const CaaWins& layout);
    void OnWindowPosChange(CWnd* window, const WINDOWPOS* position) override;
    bool AreWindowsTiled() const override { return m_currentLayout.m_tiled; }
    void OnPopupMenuCommand(unsigned id) override;
    void CaptureLayoutAfterTile(CWnd* held);
    // Where the kind's window stood in the current layout, in MDI-client coordinates.
    bool GetRememberedRect(WindowKind kind, RECT& rect) const;
    // Floats the main frame's Key bar at a point of the window's client area and shows it.
    void FloatKeyBar(CWnd* window, POINT point);

    // --- output: pictures, data, printing, merging ---
    // PrinterDC with the printer record for the views' page layout. Without a context
    // the default printer's is made for it, or without a printer a PDF file's on the
    // default paper (what the print dialog offers then).
    void BroadcastPrinterDC(CDC* dc, CPrintInfo* info) override;
    // Both take over the picture.
    void PutPictureOnClipboard(HENHMETAFILE picture);
    void SavePictureFile(HENHMETAFILE picture, UINT templateId);
    // The name the picture dialog proposes: the document's name, the window's name and the
    // picture extension.
    std::u16string DefaultPictureName(UINT templateId);
    void CopyDataToClipboard();
    void OnPrint(bool preview);
    void OnMerge();
    // Reads the file apart from this document and merges its data in; false, with this
    // document as it was, when the file cannot be read or the merge fails.
    bool MergeFile(const std::u16string& path);
    // The picture commands of a window kind (Graph, Table, Model, Chart or Scope).
    void CopyPictureOfKind(WindowKind kind);
    void SavePictureOfKind(WindowKind kind);
    CVexloraViewOutput* FindViewOutput(WindowKind kind) const;

    // --- the command hub ---
    // The document's commands and their update rules join the message map.
    static void AddHubCommands(CCommandMap& map);
    void OnHubCommand(UINT id);
    BOOL OnPopupCommand(UINT id);
    void OnUpdateHubCommand(CCmdUI* pCmdUI);
    // The prompt and tooltip of the commands whose texts follow the logging mode.
    bool GetCommandPrompt(UINT command, CxxTString& text);
    void CyclePanes();
    void CollectScope();
    // The scope panel's choice of an axis input, applied through command 35403.
    void PostScopeSetInput(int slot, int value);
    void ApplyScopeSetInput();
    // True when there is a Scope view to redraw.
    bool RedrawScopeView();
    bool RefreshScopeView();
    bool RedrawScopeMainPane();
    bool RedrawScopeSecondPane();
    // The scope's menu at a point of the Scope view, while the scope is ready or capturing.
    void ShowScopeMenu(POINT point) override;
    void ShowCursorPaneText(const std::u16string& text) override;
    void UpdateScopeBars() override;
    // Hands the address to the main window's command that opens links (35258).
    void OpenLink(const std::u16string& address) override;
    void RecalcMainLayout() override;
    // The menu shows exactly the drawing menu's entries afterwards.
    void CopyFormulaMenuInto(CMenu& menu);
    // The drawing menu from the variables now, numbered from 34000 and ended by "New"; false
    // when it cannot be made.
    bool BuildDrawMenu();
    // The menu bar's Draw entry: the drawing menu copied into the popup. True while the
    // cursor is drawing a variable, when the entry stays a plain command.
    bool FillDrawNewMenu(CMenu& popup);
    void CopySpectrumData();
    void SaveSpectrumData();
    // The formula and draw buttons of the model tool bar.
    void ShowFormulaMenu(POINT point);
    void ShowDrawMenu(POINT point);
    // An entry of the drawing menu (its position) and an entry of a list menu (57000 on).
    void RunDrawMenuEntry(int position);
    void RunPopupEntry(UINT id);
    // The variable channels the formula and drawing menus list.
    std::vector<CjeChannel*> MenuVariables();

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
    // BroadcastPrinterDC with the choice of asking the system for its default queue (false:
    // only a printer already known is sent, none without one).
    void SendPrinterDC(CDC* dc, CPrintInfo* info, bool askSystem);
    void RefreshRecord(WindowKind kind, CWnd* frame, CWnd* inner);
    void OrderRecordsByStacking();
    // Takes the stored layout's window records, in their order, as the current ones, the
    // data windows' places mapped from the stored client area to this one.
    void AdoptStoredRecords(const CaaWins& stored, const RECT& source, const RECT& target);

    // The document's file as this program last read or wrote it. A file found different at
    // a save was written by another program meanwhile: the save asks before replacing it.
    struct DiskCopy {
        std::u16string path;
        long long seconds = 0;
        long long nanoseconds = 0;
        long long size = -1;
        unsigned long long inode = 0;
        bool known = false;
    };
    void RememberDiskCopy(const std::u16string& path);
    // True to go on with writing the path: it is not the file read, or it is unchanged, or
    // the user chose to replace the other program's changes.
    bool ConfirmReplacingChangedFile(const std::u16string& path);

    DiskCopy m_diskCopy;
    bool m_inIdle = false;
    bool m_closing = false;
    CaaPopupMenu m_formulaMenu;
    CaaPopupMenu m_drawMenu;
    CaaPopupMenu m_scopeMenu;
    std::vector<CjeChannel*> m_formulaChannels;
    std::vector<CjeChannel*> m_drawChannels;
    int m_scopeInputSlot = 0;
    int m_scopeInputValue = 0;
};

// The proportional mapping of a layout from the screen it was taken on to this one: each
// coordinate becomes floor(targetOrigin + 0.5 + (v - sourceOrigin) * targetExtent /
// sourceExtent), computed in 64 bits. Without source extents the rectangle is kept.
RECT MapLayoutRect(const RECT& rect, const RECT& source, const RECT& target);
// Keeps a rectangle from a file on the target area: at least the minimum size, and moved
// (then cut) so that it lies inside.
RECT ClampLayoutRect(const RECT& rect, const RECT& area, int minWidth, int minHeight);
