// Fetching the online sample index and its sample files into the cache, in the background.
//
// The application owns one downloader for its whole run. Each time the chooser fills its
// Online tab it asks for the index: it gets the cached copy at once, and the worker then
// fetches the index from the web (the first address, else the second), keeps a copy and
// downloads the samples one by one. Every download of the worker is cancelled by its stop
// request, so stopping never waits for the network.
#pragma once

#include "core/CxxThreadMFC.h"
#include "media/CaaOnlineIndex.h"

#include <atomic>

class CaaOnlineDownloader : public CxxThreadMFC {
public:
    CaaOnlineDownloader() = default;
    ~CaaOnlineDownloader() override;

    // Reads the cached index into `out` and the inner local index; with automatic download
    // the worker is (re)started and the answer comes at once, else the web index is fetched
    // here (waiting at most the download time-out per address, or until *cancel). True when
    // an index is available. `refresh` (may be null) is the caller's "fetch from the web
    // once more" flag, cleared once a web index and the cached copy were both read.
    bool GetIndex(CaaOnlineIndex& out, int currentFolder, std::u16string_view firstAddress,
                  std::u16string_view secondAddress, std::u16string_view subFolder,
                  std::u16string_view indexName, std::atomic<bool>* refresh,
                  const std::atomic<bool>* cancel = nullptr);

    int Run() override;
    // Fetches one sample unless its copy is there; the flags tell the chooser how it went.
    bool DownloadFile(CaaOnlineFile& file);

    // The web index once fetched and saved, else the cached one, else null. The file flags
    // of the result may change while the worker runs; nothing else does.
    const CaaOnlineIndex* CurrentIndex() const;
    // A web index arrived whose edition the cached copy does not show yet.
    bool HasNewIndex() const;
    // Empties the cache of both editions' samples so the new edition is shown and fetched.
    // Call with the worker stopped.
    bool AcceptNewIndex();

    // The "OnlineAutoDownload" setting.
    std::atomic<bool> m_autoDownload{true};
    // Pause after each sample the worker wrote, so a long list does not hog the line.
    DWORD m_pauseMs = 100;

private:
    bool FetchWebIndex(std::u16string_view address, const std::atomic<bool>* cancel, CxxTStringStream& text);
    bool RefreshWanted() const { return !m_refresh || m_refresh->load(); }
    void Pause();

    CxxTString m_firstAddress;
    CxxTString m_secondAddress;
    CxxTString m_subFolder;
    CxxTString m_indexName;
    std::atomic<bool>* m_refresh = nullptr;
    std::atomic<bool> m_localRead{false};
    std::atomic<bool> m_webRead{false};
    CaaOnlineIndex m_localIndex;
    CaaOnlineIndex m_webIndex;
};

// The clean-up at exit: deletes the cached samples listed in the cached index, then the
// index copy. Nothing is deleted when there is no readable cached index.
void CleanOnlineCache(std::u16string_view firstAddress, std::u16string_view secondAddress,
                      std::u16string_view subFolder, std::u16string_view indexName);
