/*
 * Runs a movie and moves it to and from an archive. Start, Tick and Stop each bring the clock up
 * to date, then the inputs, then the objects, so objects work with the time and inputs of the same
 * step. A picture that is read in belongs at first to whichever part met it first in the archive.
 * SetObjectsContext, called after loading, passes the media to a manager, and from then on the
 * movie only refers to it.
 */
#include "views/movie/CjrMovie.h"

#include "core/CxxArchive.h"
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "media/CaaPic.h"
#include "platform/base/Exceptions.h"
#include "platform/system/Clock.h"

#include <algorithm>

// ---- clock --------------------------------------------------------------------------------

void CjrMovieClock::Start() {
    last = timeGetTime();
    total = 0;
}

std::uint32_t CjrMovieClock::Read() {
    const std::uint32_t now = timeGetTime();
    // Unsigned subtraction stays right when the millisecond counter wraps past 32 bits: from
    // 4294967290 to 10 it gives 16.
    total += std::uint32_t(now - last);
    last = now;
    return total;
}

// ---- backdrop -----------------------------------------------------------------------------

CjrMovieBackdrop::~CjrMovieBackdrop() {
    // Only an owned picture is handled here. One held by a manager is released by
    // SetPicture(nullptr), which the movie's destructor calls beforehand.
    if (m_owns)
        delete m_picture;
}

CxxDynamic& CjrMovieBackdrop::Creator() {
    return CxxDynamicCreator<CjrMovieBackdrop>::Instance("CjrMovieBackdrop");
}

void CjrMovieBackdrop::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_picture);
        return;
    }
    SetPicture(nullptr);
    CaaPic* picture = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, picture, &isNew);
    m_picture = picture;
    // A new picture was created by this very read, so the backdrop must delete it. One met earlier
    // in the archive belongs to the part that read it first.
    m_owns = picture && isNew;
}

void CjrMovieBackdrop::SetPicture(CaaPic* picture) {
    // Without this return, setting the same owned picture again would delete it and then keep the
    // dead pointer.
    if (picture == m_picture)
        return;
    if (m_picture) {
        if (m_owns)
            delete m_picture;
        else if (m_picture->m_owner) {
            // Released through a pointer of the manager's own type: the manager clears it.
            CaaMedia* released = m_picture;
            m_picture->m_owner->Release(released);
        }
    }
    m_owns = false;
    m_picture = picture;
}

void CjrMovieBackdrop::SetContext(CaaMediaManager* manager) {
    if (!manager || !m_picture)
        return;
    m_picture->AddTo(*manager);
    // The manager is now responsible for the picture; leaving the flag set would have it deleted
    // twice.
    m_owns = false;
}

// ---- movie --------------------------------------------------------------------------------

CjrMovie::CjrMovie() = default;

CjrMovie::~CjrMovie() {
    m_selection.clear();
    // The backdrop never owns what an object read first, so it goes first.
    m_backdrop.SetPicture(nullptr);
    m_objects.DeleteAll();
}

CxxDynamic& CjrMovie::Creator() {
    return CxxDynamicCreator<CjrMovie>::Instance("CjrMovie");
}

void CjrMovie::Serialize(CxxArchive& ar) {
    const int schema = ar.SerializeClass(Creator());
    if (ar.IsLoading()) {
        m_selection.clear();
        Clear();
    }
    // The objects come before the backdrop, so a picture they share is owned on the object side
    // and reaches the backdrop as a mere reference. Changing the order would also break existing
    // files.
    m_objects.Serialize(ar);
    m_backdrop.Serialize(ar);
    ar.Exchange(m_inputCount);
    if (schema >= 2)
        ar.Exchange(m_title);
    else if (ar.IsLoading())
        m_title.clear();
    // A movie saved while running comes back stopped and needs a new Start.
    if (ar.IsLoading())
        m_running = 0;
}

// Returns false when the file cannot be read into the archive. Exceptions thrown while reading the
// movie itself pass through, and CjeMMovie::LoadFromFile catches them.
bool CjrMovie::LoadFromFile(const CxxFileSpec& file) {
    CxxArchiveMem ar;
    if (!ar.LoadFromFile(file))
        return false;
    ar.m_storing = false;
    Serialize(ar);
    return true;
}

bool CjrMovie::SaveToFile(const CxxFileSpec& file) {
    try {
        CxxArchiveMem ar;
        ar.m_storing = true;
        // The whole movie is written to memory first, so an error at this stage comes before the
        // file is saved.
        Serialize(ar);
        return ar.SaveToFile(file);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CjrMovie::Start() {
    // The flag and the clock are set before the objects start, since each object is given this
    // movie and may ask for them.
    m_running = 1;
    m_clock.Start();
    m_inputs.Start(m_inputCount);
    for (CjrMovieVOB* object : m_objects)
        if (object)
            object->Start(this);
}

// Does not check m_running; CjeMovie::Refresh does so before calling.
void CjrMovie::Tick() {
    m_clock.Read();
    m_inputs.Step(m_inputCount);
    for (CjrMovieVOB* object : m_objects)
        if (object)
            object->Tick(this);
}

void CjrMovie::Stop() {
    m_clock.Read();
    m_inputs.Stop(m_inputCount);
    for (CjrMovieVOB* object : m_objects)
        if (object)
            object->Stop(this);
    // Cleared last, so the objects still see a running movie during their own Stop.
    m_running = 0;
}

bool CjrMovie::UsesMedia(const CaaMedia* media) const {
    // Without this test, null would match a movie that has no backdrop picture.
    if (!media)
        return false;
    if (m_backdrop.GetPicture() == media)
        return true;
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [&](const CjrMovieVOB* object) { return object && object->UsesMedia(media); });
}

void CjrMovie::RemoveMedia(CaaMedia* media) {
    if (!media)
        return;
    for (CjrMovieVOB* object : m_objects)
        if (object)
            object->RemoveMedia(media);
    if (m_backdrop.GetPicture() == media) {
        // The owner is deleting it: forget it without letting go.
        m_backdrop.Forget();
    }
}

void CjrMovie::SetObjectsContext(CaaMediaManager* manager) {
    for (CjrMovieVOB* object : m_objects)
        if (object)
            object->SetMediaContext(manager);
    m_backdrop.SetContext(manager);
}

// Empties the contents only: title, input count and running flag keep their values.
void CjrMovie::Clear() {
    m_selection.clear();
    m_backdrop.SetPicture(nullptr);
    m_objects.DeleteAll();
}

void CjrMovie::AddObject(CjrMovieVOB* object) {
    if (object)
        m_objects.push_back(object);
}

// ---- the movie's media manager ------------------------------------------------------------

CxxDynamic& CjrMovieMM::Creator() {
    return CxxDynamicCreator<CjrMovieMM>::Instance("CjrMovieMM");
}

void CjrMovieMM::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_movie);
    } else {
        // The manager serves the movie it was made with; a movie the stream brings is not it.
        bool isNew = false;
        CjrMovie* movie = nullptr;
        ArchiveReadObjectPtr(ar, movie, &isNew);
        // A movie created by this read has no owner and is deleted; one already known to the
        // archive is left to its owner.
        if (movie && isNew)
            delete movie;
    }
    CaaMediaManager::Serialize(ar);
}

// The movie alone decides here; the item's reference count plays no part.
bool CjrMovieMM::IsUsed(const CaaMedia* item) const {
    return m_movie && m_movie->UsesMedia(item);
}

void CjrMovieMM::ForgetEverywhere(CaaMedia* item) {
    if (m_movie)
        m_movie->RemoveMedia(item);
}

// Deletes without asking IsUsed, so the movie must have let go of its pictures before, as the
// destructor of CjeMMovie ensures. Each item is taken off the list before it is deleted.
void CjrMovieMM::DeleteAll() {
    while (!m_list.empty()) {
        CaaMedia* item = m_list.back();
        m_list.pop_back();
        delete item;
    }
}

// ---- registration -------------------------------------------------------------------------

void CjrRegisterMovieClasses() {
    CjrMovie::Creator();
    CjrMovieObjects::Creator();
    CjrMovieBackdrop::Creator();
    CjrMovieVOBArray::Creator();
    CjrMovieVOBList::Creator();
    CjrMovieVOBSelection::Creator();
    CjrMovieVOB::Creator();
    CjrMovieAnim::Creator();
    CjrMovieMovement::Creator();
    CjrMovieFrames::Creator();
    CjrMoviePath::Creator();
    CjrMovieMedia::Creator();
    CjrMovieEvent::Creator();
    CjrMovieState::Creator();
    CjrMovieRange::Creator();
    CjrMovieChange::Creator();
    CjrMovieInput::Creator();
    CjrMovieInputDifference::Creator();
    CjrMovieInputs::Creator();
    CjrMovieMM::Creator();
}
