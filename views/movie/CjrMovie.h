// A movie: a backdrop picture and the visual objects drawn over it, the clock that times
// its animation, the four inputs its owner feeds and the selection. It is the unit stored
// in a movie file (.jrm) and inside documents; its pictures belong to the media manager it
// lives with (CjrMovieMM), or, until one takes them, to the movie parts that read them.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "media/CaaMediaManager.h"
#include "views/movie/CjrMovieAnim.h"
#include "views/movie/CjrMovieVOB.h"

#include <cstdint>

class CaaPic;
class CPrintInfo;
class CxxFileSpec;

class CjrMovieBackdrop {
public:
    CjrMovieBackdrop() = default;
    CjrMovieBackdrop(const CjrMovieBackdrop&) = delete;
    CjrMovieBackdrop& operator=(const CjrMovieBackdrop&) = delete;
    virtual ~CjrMovieBackdrop();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    void SetPicture(CaaPic* picture);
    CaaPic* GetPicture() const { return m_picture; }
    void SetContext(CaaMediaManager* manager);
    // Drops the pointer without letting go of the picture: its owner is deleting it.
    void Forget() {
        m_picture = nullptr;
        m_owns = false;
    }

private:
    CaaPic* m_picture = nullptr;
    // A picture read first here that no manager has taken yet.
    bool m_owns = false;
};

// The movie clock: milliseconds played, read from the platform's millisecond clock with
// wrap-around differences.
struct CjrMovieClock {
    std::uint32_t total = 0;
    std::uint32_t last = 0;
    void Start();
    std::uint32_t Read();
};

class CjrMovie {
public:
    CjrMovie();
    CjrMovie(const CjrMovie&) = delete;
    CjrMovie& operator=(const CjrMovie&) = delete;
    virtual ~CjrMovie();

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    virtual CjrMovieInputs& GetInputs() { return m_inputs; }
    virtual void OnHint(const void* /*sender*/, CjeHint /*hint*/, void* /*object*/) {}
    virtual void MovieChanged() {}
    virtual void PreparePrint(CDC* /*dc*/, CPrintInfo* /*info*/) {}
    virtual bool IsExtentVolatile() const { return false; }
    virtual bool IsVisible(const CjrMovieVOB* object) const { return object && object->IsVisible(); }
    virtual bool IsInExtent(const CjrMovieVOB* object) const { return object && object->IsInExtent(); }
    virtual void ObjectChanged(CjrMovieVOB* /*object*/) {}
    virtual void SetModified(bool /*flag*/) {}

    // False when the file cannot be read (the movie as it was); an archive error throws.
    bool LoadFromFile(const CxxFileSpec& file);
    bool SaveToFile(const CxxFileSpec& file);
    void Start();
    void Tick();
    void Stop();
    // Still, or fed the same inputs by its last two ticks: what it shows changes from then
    // on only by its clock.
    bool IsSteady() const { return !m_running || m_inputs.IsSteady(m_inputCount); }
    bool UsesMedia(const CaaMedia* media) const;
    void RemoveMedia(CaaMedia* media);
    void SetObjectsContext(CaaMediaManager* manager);
    void Clear();
    // Takes the object into the drawing (owned from then on).
    void AddObject(CjrMovieVOB* object);
    CjrMovieTime Time() const { return CjrMovieTime{m_clock.total, m_running != 0}; }

    CxxTString m_title;
    CjrMovieBackdrop m_backdrop;
    CjrMovieObjects m_objects;
    std::int32_t m_inputCount = 1;
    CjrMovieClock m_clock;
    std::uint8_t m_running = 0;
    CjrMovieInputs m_inputs;
    CjrMovieVOBSelection m_selection;
};

// The media manager of a movie's pictures: an item is in use while the movie shows it.
class CjrMovieMM : public CaaMediaManager {
public:
    CjrMovieMM() = default;
    explicit CjrMovieMM(CjrMovie* movie) : m_movie(movie) {}
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    bool IsUsed(const CaaMedia* item) const override;
    void ForgetEverywhere(CaaMedia* item) override;
    CaaMedia* GetDefaultPicture() override { return nullptr; }
    // Deletes every listed item (the owner's end).
    void DeleteAll();

    CjrMovie* m_movie = nullptr;
};

// Registers every movie class with the archive.
void CjrRegisterMovieClasses();
