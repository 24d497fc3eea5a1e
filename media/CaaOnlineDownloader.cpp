/*
 * Keeps two parsed indexes, one from the cached copy and one from the web, and fetches the listed
 * samples into the cache. GetIndex stops any running worker, resets the shared state and reads the
 * cached copy. It then either starts the worker or fetches the web index itself on the calling
 * thread. Run does the same fetch in the background and then walks the list through DownloadFile.
 * The two atomic read flags say which index may be looked at, so each is set only after its index
 * is complete.
 */
#include "media/CaaOnlineDownloader.h"

#include "core/CxxTextFile.h"

CaaOnlineDownloader::~CaaOnlineDownloader() {
    // The body uses our indexes: it ends before they go.
    Stop();
}

const CaaOnlineIndex* CaaOnlineDownloader::CurrentIndex() const {
    if (m_webRead.load())
        return &m_webIndex;
    if (m_localRead.load())
        return &m_localIndex;
    return nullptr;
}

// Editions are told apart by title alone. With no cached index read, a web index counts as new.
bool CaaOnlineDownloader::HasNewIndex() const {
    if (!m_webRead.load())
        return false;
    return !m_localRead.load() || m_webIndex.m_title != m_localIndex.m_title;
}

bool CaaOnlineDownloader::AcceptNewIndex() {
    if (!HasNewIndex())
        return false;
    // Both lists are emptied from disk because the editions may name different samples. Clearing
    // the local flag stops the old index from being offered; the web index stays current.
    m_localIndex.m_files.DeleteLocalFiles();
    m_webIndex.m_files.DeleteLocalFiles();
    m_localRead.store(false);
    return true;
}

// Downloads the index from one address and parses it into m_webIndex. It does not set m_webRead:
// the caller does so once the copy is saved.
bool CaaOnlineDownloader::FetchWebIndex(std::u16string_view address, const std::atomic<bool>* cancel,
                                        CxxTStringStream& text) {
    CxxFileSpec copy;
    text.str({});
    if (!DownloadOnlineIndex(text, copy, address, m_subFolder, m_indexName, cancel))
        return false;
    if (cancel && cancel->load())
        return false;
    // Parse takes a terminated string, which a string view does not promise, hence the copy.
    CxxTString from(address);
    return m_webIndex.Parse(text, from.c_str(), m_subFolder);
}

bool CaaOnlineDownloader::GetIndex(CaaOnlineIndex& out, int currentFolder, std::u16string_view firstAddress,
                                   std::u16string_view secondAddress, std::u16string_view subFolder,
                                   std::u16string_view indexName, std::atomic<bool>* refresh,
                                   const std::atomic<bool>* cancel) {
    // A worker of an earlier call still uses the indexes and the settings: it ends first.
    Stop();
    m_firstAddress = CxxTString(firstAddress);
    m_secondAddress = CxxTString(secondAddress);
    m_subFolder = CxxTString(subFolder);
    m_indexName = CxxTString(indexName);
    m_refresh = refresh;
    m_localRead.store(false);
    m_webRead.store(false);
    for (CaaOnlineIndex* index : {&m_localIndex, &m_webIndex, &out}) {
        index->Clear();
        index->m_currentFolder = currentFolder;
    }

    CxxFileSpec copy;
    CxxTStringStream text;
    bool localRead = LocalOnlineIndexPath(copy, m_firstAddress, m_subFolder, m_indexName) &&
                     ReadOnlineIndexText(text, copy);
    if (localRead) {
        // The copy may have come from the second address, and relative sample addresses in it must
        // be resolved against the address it really came from.
        CxxTString source;
        if (!ReadOnlineIndexSource(source, m_subFolder, m_indexName))
            source = m_firstAddress;
        localRead = m_localIndex.Parse(text, source.c_str(), m_subFolder) &&
                    out.Parse(text, source.c_str(), m_subFolder);
    }
    // Parse clears each index and so sets its current folder to -1; the caller's choice has to be
    // put back.
    for (CaaOnlineIndex* index : {&m_localIndex, &m_webIndex, &out})
        index->m_currentFolder = currentFolder;
    // Must be stored before Start, because Run reads it first to decide whether a fetch is needed.
    m_localRead.store(localRead);

    if (m_autoDownload.load()) {
        Start();
        return localRead;
    }

    bool webRead = false;
    if (!localRead || RefreshWanted()) {
        CxxTStringStream web;
        if (FetchWebIndex(m_firstAddress, cancel, web)) {
            webRead = SaveOnlineIndexCopy(web, copy, m_firstAddress, m_subFolder, m_indexName);
        } else if (FetchWebIndex(m_secondAddress, cancel, web)) {
            webRead = SaveOnlineIndexCopy(web, copy, m_secondAddress, m_subFolder, m_indexName) &&
                      out.Parse(web, m_secondAddress.c_str(), m_subFolder);
            out.m_currentFolder = currentFolder;
        }
        m_webIndex.m_currentFolder = currentFolder;
    }
    m_webRead.store(webRead);
    // Without the worker, a changed title removes the samples of both editions here, and only then
    // is the caller's refresh request marked as served.
    if (localRead && webRead && RefreshWanted()) {
        CaaOnlineIndex::ClearFilesIfRetitled(m_webIndex, m_localIndex);
        if (m_refresh)
            m_refresh->store(false);
    }
    return localRead || webRead;
}

// A cached index with no refresh wanted skips the network and goes straight to the samples. A null
// refresh flag counts as wanted, so the web is then asked on each run.
int CaaOnlineDownloader::Run() {
    const std::atomic<bool>* stop = &m_stopRequested;
    const bool localRead = m_localRead.load();
    if (!localRead || RefreshWanted()) {
        bool saved = false;
        CxxTStringStream text;
        CxxFileSpec copy;
        if (FetchWebIndex(m_firstAddress, stop, text)) {
            saved = SaveOnlineIndexCopy(text, copy, m_firstAddress, m_subFolder, m_indexName);
        } else {
            // A stopped first fetch also looks like a failure; this keeps it from starting a
            // second one.
            if (stop->load())
                return 0;
            if (FetchWebIndex(m_secondAddress, stop, text))
                saved = SaveOnlineIndexCopy(text, copy, m_secondAddress, m_subFolder, m_indexName);
        }
        if (stop->load())
            return 0;
        m_webIndex.m_currentFolder = m_localIndex.m_currentFolder;
        // Only now may the user-interface thread look at the web index.
        m_webRead.store(saved);
    }

    const bool webRead = m_webRead.load();
    CaaOnlineIndex* list = nullptr;
    if (localRead) {
        if (webRead && m_refresh && m_refresh->load())
            m_refresh->store(false);
        list = webRead ? &m_webIndex : &m_localIndex;
    } else {
        if (!webRead)
            return 0;
        list = &m_webIndex;
    }
    // Samples ahead of the first folder come first, then those of the chosen folder. A folder
    // number outside the list yields the whole file range, and samples already fetched then pass
    // quickly through DownloadFile.
    for (std::pair<int, int> range : {list->GetRootRange(), list->GetFolderRange(list->m_currentFolder)})
        for (int i = range.first; i < range.second && !stop->load(); ++i)
            DownloadFile(list->m_files[static_cast<std::size_t>(i)]);
    return 0;
}

void CaaOnlineDownloader::Pause() {
    // Ticks of the worker's own 1 ms timer; a stop request ends the pause at once.
    for (DWORD waited = 0; waited < m_pauseMs; ++waited)
        if (!WaitForTick(1000))
            return;
}

// The answer is true on every path; the outcome is in the two flags. A sample already in the cache
// costs no download and no pause, and after a stop request m_present is left as it was.
bool CaaOnlineDownloader::DownloadFile(CaaOnlineFile& file) {
    if (file.IsLocal()) {
        file.m_present.store(true);
        return true;
    }
    if (!m_stopRequested.load()) {
        file.m_present.store(false);
        file.m_downloading.store(true);
        // DownloadNow writes the file only when the whole of it arrived and no stop came.
        if (file.DownloadNow(&m_stopRequested)) {
            file.m_present.store(true);
            file.m_downloading.store(false);
            Pause();
            return true;
        }
        file.m_present.store(false);
    }
    file.m_downloading.store(false);
    return true;
}

void CleanOnlineCache(std::u16string_view firstAddress, std::u16string_view /*secondAddress*/,
                      std::u16string_view subFolder, std::u16string_view indexName) {
    // The index has to be read before anything goes, since it is the only list of the samples. The
    // source note follows the samples, and the index copy goes last.
    CxxFileSpec copy;
    CxxTStringStream text;
    CaaOnlineIndex index;
    CxxTString address;
    if (!ReadOnlineIndexSource(address, subFolder, indexName))
        address = CxxTString(firstAddress);
    if (!LocalOnlineIndexPath(copy, address, subFolder, indexName) || !ReadOnlineIndexText(text, copy) ||
        !index.Parse(text, address.c_str(), subFolder))
        return;
    index.m_files.DeleteLocalFiles();
    RemoveOnlineIndexSource(subFolder, indexName);
    // Wrapping the path in a CaaOnlineFile lets RemoveLocal apply its check that the path lies
    // inside the cache.
    CaaOnlineFile indexCopy;
    indexCopy.m_localPath = copy;
    indexCopy.RemoveLocal();
}
