/*
 * Runs the choice of a document to open: tabs built from folders and an online index, the entries
 * of the current tab, their thumbnails and the final path. InitFolders sets the roots, BuildTabs
 * numbers the tabs, and QuickFill or FillEntries then lists the current one. LoadThumbnails works
 * in short slices and is meant to be called again until nothing waits; Accept turns the selection
 * into a path. Tab numbers shift as folders come and go, so the kind and folder name of the
 * current tab are remembered as well, and BuildTabs finds the tab again by them.
 */
#include "media/CaaDirChooser.h"

#include "core/CxxRuntime.h"
#include "media/CaaOnlineDownloader.h"
#include "media/CaaPic.h"
#include "platform/system/Clock.h"
#include "platform/gdi/Icons.h"
#include "resources/resource.h"

#include <algorithm>
#include <memory>

namespace {

CxxTString Text(UINT id, const char16_t* fallback) {
    CxxTString text;
    if (!text.LoadResourceText(id))
        text = fallback;
    return text;
}

// A row without a folder name fits every folder of its kind. Callers take the first usable match,
// so rows for a particular folder belong before the general one.
bool RowMatches(const CaaDirTabText& row, int kind, const CxxTString& folderName) {
    return row.kind == kind && (!row.folder || row.folder->empty() || row.folder->EqualsNoCase(folderName));
}

// Whether a folder, or any folder below it, holds a file a person put there: files and
// folders whose names start with a full stop are the system's and tools' own (a ".keep"
// that makes an empty folder part of a source tree, for one).
bool HoldsVisibleFiles(const CxxFileSpec& folder, bool recursive) {
    CaaDirObjV files;
    files.FillFromFolder(folder, false, true, recursive);
    const std::u16string base = folder.GetPath();
    bool found = false;
    for (const CaaDirObj* entry : files) {
        const std::u16string& path = entry->m_file.m_address;
        // Only the part below the folder is tested; otherwise a full stop in the folder's own path
        // would hide everything in it.
        std::u16string below = path.size() > base.size() ? path.substr(base.size()) : path;
        std::replace(below.begin(), below.end(), u'\\', u'/');
        // With a leading slash, one search for "/." also catches the first name: ".git/x" becomes
        // "/.git/x" and is passed over.
        if (below.empty() || below.front() != u'/')
            below.insert(below.begin(), u'/');
        if (below.find(u"/.") == std::u16string::npos) {
            found = true;
            break;
        }
    }
    // The list holds owned pointers and must be emptied by hand, which is why the loop breaks
    // instead of returning.
    files.DeleteAll();
    return found;
}

CxxTString DisplayName(const CxxFileSpec& spec) {
    CxxTString name;
    spec.GetDisplayName(name);
    return name;
}

} // namespace

CaaDirChooser::CaaDirChooser() : m_iconId(IDI_DOCUMENT), m_clock(timeGetTime) {}

CaaDirChooser::~CaaDirChooser() {
    m_entries.DeleteAll();
}

void CaaDirChooser::InitFolders() {
    // A missing text must not leave a folder naming the program data folder itself.
    CxxTString samples = Text(IDS_CHOOSER_SAMPLES_FOLDER, u"Samples");
    CxxTString templates = Text(IDS_CHOOSER_NEW_FOLDER, u"New");
    m_sampleRoot.SetPath(CxxFileSpec::GetProgramDataFolder() + samples);
    m_templateFolder.SetPath(CxxFileSpec::GetProgramDataFolder() + templates);
    // If the user's folder cannot be found it is left empty, and BuildTabs then gives it no tab.
    if (!m_userFolder.SetMyDocumentsPath(m_userFolderTextId))
        m_userFolder.Clear();
    m_sampleRoot.UpdateDisplayName();
    m_templateFolder.UpdateDisplayName();
    m_userFolder.UpdateDisplayName();
    LoadDefaultIcon();
}

void CaaDirChooser::LoadDefaultIcon() {
    m_iconHandle = static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCE(m_iconId), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR));
    m_defaultIcon.SetIcon(m_iconHandle);
}

// Lists the folders that get a tab below one root: sub-folders with a visible file at any depth,
// sorted by display name. An empty root gives none.
void CaaDirChooser::BuildKindFolders(const CxxFileSpec& root, CxxFileSpecVector& folders,
                                     bool& rootHasFiles) {
    folders.clear();
    rootHasFiles = false;
    if (root.IsEmpty())
        return;
    rootHasFiles = HoldsVisibleFiles(root, false);
    folders.FindFiles(root, true, false, false);
    // A folder with nothing to open would be a tab that only ever shows an empty grid.
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const CxxFileSpec& folder) { return !HoldsVisibleFiles(folder, true); }),
                  folders.end());
    folders.UpdateDisplayNames();
    folders.SortByDisplayName();
    // Added after the sort so that the root is the first of its group; FillEntries recognises the
    // root's tab by that position.
    if (rootHasFiles) {
        CxxFileSpec self = root;
        self.UpdateDisplayName();
        folders.insert(folders.begin(), self);
    }
}

// Numbers the tabs from left to right, with -1 for a kind that has none. With the user's folder,
// three extra folders and the templates, the numbers are 0, 1 to 3 and 4. Folder groups store only
// their first number; the rest follows from the size of the list.
void CaaDirChooser::BuildTabs() {
    BuildKindFolders(m_extraRoot, m_extraFolders, m_extraRootHasFiles);
    BuildKindFolders(m_sampleRoot, m_sampleFolders, m_sampleRootHasFiles);

    m_tabUserDocs = m_tabNew = m_tabExtraFirst = m_tabSamplesFirst = m_tabOnline = -1;
    int n = 0;
    if (m_options[4] && !m_userFolder.IsEmpty() && m_userFolder.IsFolder())
        m_tabUserDocs = n++;
    if (!m_extraFolders.empty()) {
        m_tabExtraFirst = n;
        n += static_cast<int>(m_extraFolders.size());
    }
    if (!m_templateFolder.IsEmpty() && m_templateFolder.IsFolder())
        m_tabNew = n++;
    if (!m_sampleFolders.empty()) {
        m_tabSamplesFirst = n;
        n += static_cast<int>(m_sampleFolders.size());
    }
    if (m_onlineAllowed)
        m_tabOnline = n++;
    m_tabCount = n;

    // Finds the remembered folder within a group by its display name. Falls back to the group's
    // first tab, or to -1 when the group has no tabs.
    auto firstContaining = [&](int first, const CxxFileSpecVector& folders) {
        if (first < 0)
            return -1;
        for (std::size_t i = 0; i < folders.size(); ++i)
            if (DisplayName(folders[i]).Contains(m_currentFolderName))
                return first + static_cast<int>(i);
        return first;
    };
    int tab = -1;
    switch (m_currentKind) {
    case kUserDocs:
        tab = m_tabUserDocs;
        break;
    case kNew:
        tab = m_tabNew;
        break;
    case kOnline:
        tab = m_tabOnline;
        break;
    case kExtra:
        tab = firstContaining(m_tabExtraFirst, m_extraFolders);
        break;
    case kSamples:
        tab = firstContaining(m_tabSamplesFirst, m_sampleFolders);
        break;
    default:
        break;
    }
    // The first kind present in this order is taken when the remembered one has gone; a tab
    // already found passes through unchanged.
    for (int fallback : {m_tabExtraFirst, m_tabNew, m_tabSamplesFirst, m_tabUserDocs, m_tabOnline, 0})
        if (tab < 0)
            tab = fallback;
    // With no tabs at all the current tab is 0, for which TabKind answers kNone.
    m_currentTab = std::max(0, std::min(tab, m_tabCount - 1));
}

bool CaaDirChooser::HasDocumentTabs() const {
    return m_tabUserDocs >= 0 || m_tabExtraFirst >= 0 || m_tabNew >= 0 || m_tabSamplesFirst >= 0;
}

// Turns a tab number into its kind and, if asked, its folder. The folder is written only for
// folder tabs; the online tab and kNone leave it alone. Negative numbers are refused first, so
// they cannot match the -1 of an absent tab.
int CaaDirChooser::TabKind(int tab, CxxFileSpec* folder) const {
    auto in = [&](int first, const CxxFileSpecVector& folders) {
        return first >= 0 && tab >= first && tab < first + static_cast<int>(folders.size());
    };
    if (tab < 0 || tab >= m_tabCount)
        return kNone;
    if (tab == m_tabUserDocs) {
        if (folder)
            *folder = m_userFolder;
        return kUserDocs;
    }
    if (tab == m_tabNew) {
        if (folder)
            *folder = m_templateFolder;
        return kNew;
    }
    if (in(m_tabExtraFirst, m_extraFolders)) {
        if (folder)
            *folder = m_extraFolders[static_cast<std::size_t>(tab - m_tabExtraFirst)];
        return kExtra;
    }
    if (in(m_tabSamplesFirst, m_sampleFolders)) {
        if (folder)
            *folder = m_sampleFolders[static_cast<std::size_t>(tab - m_tabSamplesFirst)];
        return kSamples;
    }
    if (tab == m_tabOnline)
        return kOnline;
    return kNone;
}

CxxTString CaaDirChooser::TabCaption(int tab) const {
    CxxFileSpec folder;
    switch (TabKind(tab, &folder)) {
    case kUserDocs:
        return Text(IDS_CHOOSER_MY_DOCUMENTS, u"My Documents");
    case kNew:
        return Text(IDS_CHOOSER_NEW_CAPTION, u"New");
    case kOnline:
        return m_onlineCaption;
    case kExtra:
    case kSamples: {
        CxxTString name = DisplayName(folder);
        // A row of kind 0 ends the table. Extra folders look up their captions among the sample
        // rows too, and a folder without a caption there shows its own name.
        for (const CaaDirTabText* row = m_tabTexts; row && row->kind != 0; ++row)
            if (RowMatches(*row, kSamples, name) && row->caption && !row->caption->empty())
                return *row->caption;
        return name;
    }
    default:
        return {};
    }
}

// Rows that match but have no help are passed over, so a later general row can still supply the
// text.
CxxTString CaaDirChooser::HelpText(int kind, const CxxTString& folderName) const {
    for (const CaaDirTabText* row = m_tabTexts; row && row->kind != 0; ++row)
        if (RowMatches(*row, kind, folderName) && row->help && !row->help->empty())
            return *row->help;
    return {};
}

void CaaDirChooser::SetHelpText(const CxxTString& text) {
    // Only the appearance or disappearance of the help asks for a new layout; swapping one text
    // for another does not.
    if (text.empty() != m_helpText.empty())
        m_relayoutNeeded = true;
    m_helpText = text;
}

// Sets up the current tab without reading its folder or the online index: at most the blank entry
// and the help text. FillEntries does the full listing.
void CaaDirChooser::QuickFill() {
    m_entries.DeleteAll();
    CxxFileSpec folder;
    const int kind = TabKind(m_currentTab, &folder);
    if (kind != kNone) {
        m_currentKind = kind;
        m_currentFolderName = kind == kOnline ? m_onlineCaption : DisplayName(folder);
        if (m_options[5])
            m_entries.AddBlankEntry();
    }
    SetHelpText(HelpText(m_currentKind, m_currentFolderName));
    m_entries.Sort();
}

void CaaDirChooser::FillEntries() {
    m_entries.DeleteAll();
    CxxFileSpec folder;
    const int kind = TabKind(m_currentTab, &folder);
    bool onlineShown = false;
    // A tab of no kind leaves the remembered kind and folder as they were, so a later BuildTabs
    // can still return to them.
    if (kind != kNone) {
        m_currentKind = kind;
        m_currentFolderName = kind == kOnline ? m_onlineCaption : DisplayName(folder);
        if (m_options[5])
            m_entries.AddBlankEntry();
    }
    switch (kind) {
    case kUserDocs:
    case kNew:
        m_entries.FillFromFolder(folder, false, true, true);
        break;
    case kExtra:
    case kSamples: {
        // The root's own tab lists only its own files: its sub-folders have tabs.
        const bool rootTab = kind == kExtra ? (m_currentTab == m_tabExtraFirst && m_extraRootHasFiles)
                                            : (m_currentTab == m_tabSamplesFirst && m_sampleRootHasFiles);
        m_entries.FillFromFolder(folder, false, true, !rootTab);
        break;
    }
    case kOnline:
        if (m_downloader) {
            CaaOnlineIndex index;
            m_downloader->Stop();
            // Without a chosen folder the number is -1, which stands for all files.
            const int current = m_onlineFolder ? *m_onlineFolder : -1;
            bool available = GetOnlineIndex(index, current);
            FillFolderMenu(index, current);
            onlineShown = available && m_entries.AddOnlineIndex(index);
        }
        break;
    default:
        break;
    }
    // The help of the online tab is shown only when no index could be listed; once samples are
    // there it is cleared.
    SetHelpText(onlineShown ? CxxTString() : HelpText(m_currentKind, m_currentFolderName));
    m_entries.Sort();
}

// An index without folders gives an empty menu with nothing checked.
void CaaDirChooser::FillFolderMenu(const CaaOnlineIndex& index, int current) {
    m_folderMenu.clear();
    m_folderMenuChecked = -1;
    if (index.m_folders.empty())
        return;
    m_folderMenu.push_back(Text(IDS_CHOOSER_ALL_FILES, u"All files"));
    for (const CaaOnlineFolder& folder : index.m_folders)
        m_folderMenu.push_back(folder.m_name);
    // Item 0 is "All files" (folder -1); item k is folder k - 1.
    m_folderMenuChecked = current + 1;
}

// Puts every entry back to waiting. The pending flag must be set before the call, since
// LoadThumbnails returns at once without it.
void CaaDirChooser::ResetIcons() {
    for (CaaDirObj* entry : m_entries) {
        entry->SetIcon(&m_defaultIcon, false);
        entry->m_thumbnailWanted = true;
    }
    m_thumbnailsPending = true;
    LoadThumbnails();
}

// Loads thumbnails for one time slice and returns whether the list changed, so the caller knows to
// redraw. Without a reader or pending work it does nothing.
bool CaaDirChooser::LoadThumbnails() {
    if (!m_reader || !m_thumbnailsPending)
        return false;
    // An entry waits while it still shows the shared default icon, compared by address, and has
    // not been tried.
    auto waiting = [&](const CaaDirObj* entry) {
        return entry && entry->m_picture == &m_defaultIcon && entry->m_thumbnailWanted;
    };
    bool anyWaiting = false;
    // Entries without a local path are not counted, as they could never be read and would keep the
    // work pending for good.
    for (const CaaDirObj* entry : m_entries)
        anyWaiting = anyWaiting || (waiting(entry) && !entry->m_file.m_localPath.IsEmpty());
    if (!anyWaiting) {
        m_thumbnailsPending = false;
        return false;
    }
    const bool online = m_currentKind == kOnline && m_downloader;
    // Brings over what the worker has finished before the loop tests which samples are present.
    if (online)
        m_entries.SyncDownloadState(m_downloader->CurrentIndex());

    const DWORD start = m_clock();
    bool changed = false, deleted = false;
    // A reference to the pointer lets a removed entry be set to null in place; Compact closes the
    // gaps after the loop, so the iteration is not disturbed.
    for (CaaDirObj*& entry : m_entries) {
        if (!waiting(entry) || entry->m_file.m_localPath.IsEmpty())
            continue;
        // An online sample is read only once the worker has it all.
        if (online && !(entry->m_file.m_present.load() && entry->m_file.IsLocal()))
            continue;
        // Cleared before reading, so an entry is tried once even if it turns out to have no
        // picture.
        entry->m_thumbnailWanted = false;
        CaaPic* picture = nullptr;
        // A reader that fails takes the entry out of the list; one that succeeds without a picture
        // leaves the default icon.
        if (m_reader(entry->m_file.m_localPath.GetPath(), picture, false)) {
            if (picture) {
                entry->SetIcon(picture, true);
                changed = true;
            }
        } else {
            delete picture;
            delete entry;
            entry = nullptr;
            deleted = changed = true;
        }
        // Checked after a read, so each slice gets through at least one readable entry and may
        // overrun by the length of that read.
        if (TickDifference(start, m_clock()) > kThumbnailBudgetMs)
            break;
    }
    if (deleted)
        m_entries.Compact();
    return changed;
}

// Stay keeps the chooser open: nothing is selected, or the sample could not be fetched. cancel may
// be null, meaning the fetch cannot be called off.
CaaDirChooser::Choice CaaDirChooser::Accept(const std::atomic<bool>* cancel) {
    const int selected = m_entries.GetSelection();
    if (selected < 0 || selected >= static_cast<int>(m_entries.size()))
        return Choice::Stay;
    CaaDirObj* entry = m_entries[static_cast<std::size_t>(selected)];
    if (TabKind(m_currentTab) == kOnline) {
        if (m_downloader)
            m_entries.SyncDownloadState(m_downloader->CurrentIndex());
        m_openAsTemplate = true;
        // A sample not yet present is fetched here, with the background worker stopped first.
        // After a failure the worker starts again only if automatic download is on.
        if (!entry->m_file.m_present.load()) {
            if (m_downloader)
                m_downloader->Stop();
            if (!FetchSample(entry->m_file, cancel)) {
                if (m_downloader && m_downloader->m_autoDownload.load())
                    m_downloader->Start();
                // The user who cancelled knows; anything else is told.
                if (!(cancel && cancel->load()))
                    ReportFetchFailure(*entry);
                return Choice::Stay;
            }
        }
        m_resultPath = entry->m_file.m_localPath.GetPath();
        return Choice::Open;
    }
    m_resultPath = entry->m_file.m_localPath.GetPath();
    // A file from the user's own folder is opened itself; one from another tab serves as a
    // template, except where the path is empty and there is no file to copy from.
    m_openAsTemplate = m_currentTab != m_tabUserDocs && !m_resultPath.empty();
    return Choice::Open;
}

void CaaDirChooser::ChooseNothing() {
    m_resultPath.clear();
    m_openAsTemplate = false;
}

// Needs a downloader; FillEntries tests for one before calling.
bool CaaDirChooser::GetOnlineIndex(CaaOnlineIndex& index, int currentFolder) {
    return m_downloader->GetIndex(index, currentFolder, m_firstAddress, m_secondAddress, m_subFolder,
                                  m_indexName, m_refresh);
}

bool CaaDirChooser::FetchSample(CaaOnlineFile& file, const std::atomic<bool>* cancel) {
    return file.EnsureLocal(cancel);
}

// Adds the online tab's help text to the error as its detail, looked up afresh because the shown
// help may have been cleared.
void CaaDirChooser::ReportFetchFailure(const CaaDirObj& entry) {
    entry.m_file.m_localPath.ReportReadErrorWithDetail(HelpText(kOnline, m_onlineCaption));
}
