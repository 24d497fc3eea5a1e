// What the new-document chooser knows and decides, apart from its window: which folders
// become tabs (the user's documents, the "New" templates, one tab per sample folder, the
// online samples), which cells the current tab shows, how thumbnails arrive a few at a
// time, and what the user's choice means. The chooser dialog shows this state and feeds
// its events in; tests drive it directly.
#pragma once

#include "core/CxxFileSpec.h"
#include "media/CaaDirICO.h"
#include "media/CaaDirObj.h"

#include <atomic>
#include <functional>

class CaaOnlineDownloader;
class CaaPic;

// Reads only the thumbnail of a document file: true when the file reads as a document
// (the picture may then be null: a document without one); the caller owns the picture.
using CaaThumbReader = bool (*)(const CxxTString& path, CaaPic*& picture, bool fromWeb);

// A row of the caller's tab text table, which ends with a row of kind 0. Null or empty
// folder names match every folder.
struct CaaDirTabText {
    int kind;
    const CxxTString* folder;
    const CxxTString* caption;
    const CxxTString* help;
};

class CaaDirChooser {
public:
    enum Kind { kNone = 0, kUserDocs = 2, kNew = 3, kExtra = 4, kSamples = 5, kOnline = 6 };
    // The dialog's result codes.
    static constexpr int kResultBrowse = 25137;

    // What the user's choice asks of the dialog.
    enum class Choice { Stay, Open };

    CaaDirChooser();
    virtual ~CaaDirChooser();

    // The sample root, templates and user folders from the program data folder and the
    // user's documents, and the cells' default icon.
    void InitFolders();
    // The icon resource m_iconId at 48 by 48 into the default icon.
    void LoadDefaultIcon();
    // Folders to tabs; chooses the current tab from the current kind and folder name.
    void BuildTabs();
    // The cells of the current tab, without thumbnails yet.
    void FillEntries();
    // The same without reading a folder, so that a tab change shows at once.
    void QuickFill();
    // Every cell shows the default icon and waits for its thumbnail.
    void ResetIcons();
    // Reads thumbnails for about 100 ms at most; true when a cell changed. Cells whose files
    // do not read as documents leave the grid.
    bool LoadThumbnails();

    // No tab of documents at all: the chooser ends at once with a blank document.
    bool HasDocumentTabs() const;
    int TabKind(int tab, CxxFileSpec* folder = nullptr) const;
    CxxTString TabCaption(int tab) const;
    CxxTString HelpText(int kind, const CxxTString& folderName) const;

    // OK or a double click on the selected cell; may fetch an online sample (cancellable).
    Choice Accept(const std::atomic<bool>* cancel = nullptr);
    // The "Browse..." and blank-document buttons: no document is chosen.
    void ChooseNothing();

    // Set by the caller.
    bool m_options[7] = {true, true, true, true, true, true, true};
    bool m_onlineAllowed = false;
    CxxTString m_firstAddress, m_secondAddress, m_subFolder, m_indexName;
    CxxTString m_onlineCaption = u"Online";
    CaaOnlineDownloader* m_downloader = nullptr;
    int* m_onlineFolder = nullptr;
    // The caller's "fetch the index from the web once more" flag, handed to the downloader.
    std::atomic<bool>* m_refresh = nullptr;
    const CaaDirTabText* m_tabTexts = nullptr;
    UINT m_userFolderTextId = 2141;
    CaaThumbReader m_reader = nullptr;
    // The icon resource shown in every cell until its thumbnail is read.
    UINT m_iconId;
    // Milliseconds since some start; tests give their own clock.
    std::function<DWORD()> m_clock;

    // The folders.
    CxxFileSpec m_sampleRoot, m_templateFolder, m_userFolder, m_extraRoot;
    CxxFileSpecVector m_extraFolders, m_sampleFolders;
    bool m_extraRootHasFiles = false, m_sampleRootHasFiles = false;

    // The tabs.
    int m_tabCount = 0;
    int m_currentTab = 0;
    int m_tabUserDocs = -1, m_tabNew = -1, m_tabExtraFirst = -1, m_tabSamplesFirst = -1, m_tabOnline = -1;
    int m_currentKind = kUserDocs;
    CxxTString m_currentFolderName;

    // The default icon: the loaded icon is shared by the program, the picture only borrows it.
    HICON m_iconHandle = nullptr;
    CaaDirICO m_defaultIcon;

    // The current tab's cells and what is shown around them.
    CaaDirObjV m_entries;
    CxxTString m_helpText;
    bool m_relayoutNeeded = false;
    bool m_thumbnailsPending = false;
    // The online folders for the folder menu ("All files" first), and the checked one.
    std::vector<CxxTString> m_folderMenu;
    int m_folderMenuChecked = -1;

    // The result.
    CxxTString m_resultPath;
    bool m_openAsTemplate = false;

    // Budget of one LoadThumbnails call.
    static constexpr DWORD kThumbnailBudgetMs = 100;

protected:
    // An online sample could not be fetched; the dialog tells the user.
    virtual void ReportFetchFailure(const CaaDirObj& entry);
    // Fetches a sample the worker does not have yet into the cache; the dialog runs this
    // where the user can cancel it. True when the sample is there.
    virtual bool FetchSample(CaaOnlineFile& file, const std::atomic<bool>* cancel);
    // Asks the downloader for the index of the Online tab; without automatic download that
    // waits for the web, which the dialog lets the user cancel. True when one is available.
    virtual bool GetOnlineIndex(CaaOnlineIndex& index, int currentFolder);

private:
    void BuildKindFolders(const CxxFileSpec& root, CxxFileSpecVector& folders, bool& rootHasFiles);
    void FillOnline();
    void FillFolderMenu(const CaaOnlineIndex& index, int current);
    void SetHelpText(const CxxTString& text);
};
