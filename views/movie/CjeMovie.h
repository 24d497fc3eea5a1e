// The document's side of movies: its media list (CjeMedia), which holds every picture,
// sound, movie and digits file it uses; the movie media item (CjeMMovie), which carries one
// movie and the manager of its pictures; the movie bound to the document (CjeMovieMgr); and
// the movie part (CjeMovie), which feeds the movie's inputs from four channels and starts,
// steps and stops it as the document's updates say.
#pragma once

#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdate.h"
#include "media/CaaMedia.h"
#include "views/movie/CjrMovie.h"

class CaaPic;
class CjeChannel;
class CjeDoc;
class CjeMovie;

class CjeMedia : public CjeMediaPart {
public:
    CjeMedia() = default;
    void Serialize(CxxArchive& ar) override;
    // The media list acts on no hint.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();
    // In use: the default picture, an item that uses it, a model object, a Digits bar readout,
    // the movie part.
    bool IsUsed(const CaaMedia* item) const override;
    void ForgetEverywhere(CaaMedia* item) override;
    CaaMedia* GetDefaultPicture() override;
    void Empty() override;
    // Deletes unused movies and digits files, then every other unused item; what the movie
    // part or a model object shows stays, whatever its count.
    void DeleteUnreferenced();

    CaaPic* m_defaultPicture = nullptr;

private:
    CjeMovie* MoviePart() const;
};

class CjeMovieMgr : public CjrMovie {
public:
    void OnHint(const void* sender, CjeHint hint, void* object) override;
    void MovieChanged() override;
    void ObjectChanged(CjrMovieVOB* object) override;
    void SetModified(bool flag) override;
    void PreparePrint(CDC* dc, CPrintInfo* info) override;

    CjeDoc* m_document = nullptr;
};

class CjeMMovie : public CaaMedia {
public:
    CjeMMovie();
    ~CjeMMovie() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool LoadFromFile(const CxxFileSpec& spec, CxxMemFile* memFile) override;
    bool SaveToFile(const CxxFileSpec& spec) override;
    void Unload();
    bool UsesMedia(const CaaMedia* media) const override { return m_movie.UsesMedia(media); }
    void ForgetMedia(CaaMedia* media) override { m_movie.RemoveMedia(media); }
    bool IsEqual(const CaaMedia*) const override { return false; }
    bool LoadFromMemory(CxxMemFile&, UINT) override { return false; }
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;

    CjeMovieMgr m_movie;
    CjrMovieMM m_movieMedia;
};

class CjeMovie : public CjeMoviePart {
public:
    CjeMovie() = default;
    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    void Reset() override;

    void SetMovie(CjeMMovie* item);
    void Release();
    int ChannelIndex(const CjeChannel* channel, int count) const;
    bool UsesMedia(const CaaMedia* media) const;
    void ApplyInputs();
    void Refresh();
    // No movie, or one that its channels no longer move (CjrMovie::IsSteady).
    bool IsSteady() const { return !m_currentMovie || m_currentMovie->IsSteady(); }
    void StartPlaying();
    void StopPlaying();
    bool PickChannels(const CjeChannel* excluded);
    void DropChannel(const CjeChannel* channel);
    void ResetChannels();
    void FollowGraph();

    CjeMMovie* m_current = nullptr;
    CjeMovieMgr* m_currentMovie = nullptr;
    CjeChannel* m_channels[4] = {nullptr, nullptr, nullptr, nullptr};
    CjeUpdate m_throttle;
};

// The document's media list and movie part, as the program installs them.
void CjeInstallMovieParts(CjeDocPartCreators& creators);
