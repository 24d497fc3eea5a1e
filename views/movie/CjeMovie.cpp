/*
 * Binds a movie to a document and plays it from live channel data. Hints reach OnUpdate, which
 * starts, steps or stops the movie; on a start or a step, ApplyInputs first turns the channel
 * values into input values from 0 to 100. SetMovie sets the pair m_current and m_currentMovie, the
 * second pointing inside the first, so the media list has to unbind an item here before deleting
 * it. In the other direction, the movie's own notices go out through its m_document to the
 * document's views.
 */
#include "views/movie/CjeMovie.h"

#include "core/CxxArchive.h"
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "media/CaaPic.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kDefaultPictureMessage = 10908;

// Two fixed values and not-a-number count as no reading; the fixed ones are compared exactly, so a
// nearby number is still taken as data.
bool IsMissingChannelValue(double x) {
    return x == -999999.0 || x == -999999.9 || std::isnan(x);
}

bool IsItemOrTime(const CjeChannel* channel) {
    return channel && channel->IsItemOrTimeChannel();
}

// The movie's object or picture a hint is about travels as the payload's untyped part, where
// the player reads it back.
CjeHintPayload MovieObjectPayload(const void* object) {
    return CjeChangedPart{object};
}

} // namespace

// ---- the media list -----------------------------------------------------------------------

CxxDynamic& CjeMedia::Creator() {
    return CxxDynamicCreator<CjeMedia>::Instance("CjeMedia");
}

void CjeMedia::Serialize(CxxArchive& ar) {
    // The class is checked before anything is consumed, so a bare record can still be read from
    // its beginning.
    if (ar.IsLoading() && !ar.NextIsClass(Creator())) {
        // The program's earlier documents hold the bare manager record here.
        CaaMediaManager::Serialize(ar);
        return;
    }
    ar.SerializeClass(Creator());
    CjeDoc* doc = m_doc;
    CjeExchangeDocReference(ar, doc, m_doc);
    CaaMediaManager::Serialize(ar);
}

CjeMovie* CjeMedia::MoviePart() const {
    return m_doc ? dynamic_cast<CjeMovie*>(&m_doc->GetMovie()) : nullptr;
}

// Asks the holders one after another and stops at the first yes. DeleteUnreferenced relies on this
// answer, so a new kind of holder has to be added here or its item may be deleted while shown.
bool CjeMedia::IsUsed(const CaaMedia* item) const {
    if (!item)
        return false;
    if (item == m_defaultPicture || CaaMediaManager::IsUsed(item))
        return true;
    if (m_doc && m_doc->GetSys()) {
        // The cast only serves CjeSOB::UsesMedia, which is handed a non-const pointer.
        CaaMedia* media = const_cast<CaaMedia*>(item);
        for (CjeSOB* object : m_doc->GetSys()->GetAll())
            if (object && object->UsesMedia(media))
                return true;
    }
    // A digits skin shown in the main window's Digits bar is in use though nothing of the
    // document holds it.
    if (m_doc && CjeFrameBarsOf(m_doc).GetDigitsBar().HasChannel(item))
        return true;
    const CjeMovie* movie = MoviePart();
    return movie && movie->UsesMedia(item);
}

// Makes the holders drop their pointers to an item about to be deleted. It does not delete the
// item; DeleteUnreferenced does that right after this call.
void CjeMedia::ForgetEverywhere(CaaMedia* item) {
    if (!item)
        return;
    if (m_doc && m_doc->GetSys())
        for (CjeSOB* object : m_doc->GetSys()->GetAll())
            if (object)
                object->DropMedia(item);
    if (m_doc)
        CjeFrameBarsOf(m_doc).GetDigitsBar().ApplyToSlots(item);
    if (CjeMovie* movie = MoviePart()) {
        // When the item is the current movie itself, unbinding is enough, since its contents go
        // with it. Any other item may be a picture inside the movie, so the movie is told to
        // remove it.
        if (item == movie->m_current)
            movie->SetMovie(nullptr);
        else if (movie->m_currentMovie)
            movie->m_currentMovie->RemoveMedia(item);
    }
    if (item == m_defaultPicture)
        m_defaultPicture = nullptr;
    CaaMediaManager::ForgetEverywhere(item);
}

CaaMedia* CjeMedia::GetDefaultPicture() {
    // Made on the first request and kept for later ones. If no picture can be made, the result is
    // null and the next call tries again.
    if (!m_defaultPicture) {
        CxxFileSpec spec;
        spec.SetFromMessage(kDefaultPictureMessage);
        if (auto* picture = dynamic_cast<CaaPic*>(CreateAndAdd(spec, true, false))) {
            picture->m_storage = kStorageTransient;
            m_defaultPicture = picture;
        }
    }
    return m_defaultPicture;
}

void CjeMedia::Empty() {
    // The default picture and the current movie are pointers to items of this list, so both are
    // dropped before the base class empties it.
    m_defaultPicture = nullptr;
    if (CjeMovie* movie = MoviePart(); movie && movie->m_current)
        movie->SetMovie(nullptr);
    CjeMediaPart::Empty();
}

void CjeMedia::DeleteUnreferenced() {
    for (auto it = m_list.begin(); it != m_list.end();) {
        CaaMedia* item = *it;
        const bool movieOrDigits = item && (item->m_type == kMediaTagJRM || item->m_type == kMediaTagJRD);
        // A reference count of zero is not enough to delete. The movie bound to the document may
        // have a count of 0, yet IsUsed finds it through the movie part and it stays.
        if (movieOrDigits && item->m_refCount <= 0 && !IsUsed(item)) {
            // The item leaves the list before it is deleted, and erase supplies the next valid
            // position for the loop.
            it = m_list.erase(it);
            ForgetEverywhere(item);
            delete item;
        } else {
            ++it;
        }
    }
    // The base purge that asks this list's in-use test, so that the current movie and the
    // pictures shown stay.
    DeleteUnused();
}

// ---- the movie bound to the document --------------------------------------------------------

void CjeMovieMgr::OnHint(const void* sender, CjeHint hint, void* object) {
    // A movie that has not been bound through CjeMovie::SetMovie has no document, and its notices
    // go nowhere.
    if (m_document)
        m_document->UpdateAllViews(sender, hint, MovieObjectPayload(object));
}

void CjeMovieMgr::MovieChanged() {
    if (m_document)
        m_document->UpdateAllViews(nullptr, CjeHint::ViewDisplay, nullptr);
}

void CjeMovieMgr::ObjectChanged(CjrMovieVOB* object) {
    if (m_document)
        m_document->UpdateAllViews(nullptr, CjeHint::MovieObjectChanged, MovieObjectPayload(object));
}

void CjeMovieMgr::SetModified(bool flag) {
    // The flag is copied either way, so passing false clears the document's modified mark as well.
    if (m_document)
        m_document->m_modified = flag;
}

void CjeMovieMgr::PreparePrint(CDC*, CPrintInfo*) {
    // The Movie window hands the printer context to the document itself.
}

// ---- the movie media item -----------------------------------------------------------------

CjeMMovie::CjeMMovie() : m_movieMedia(&m_movie) {
    m_type = kMediaTagJRM;
}

CjeMMovie::~CjeMMovie() {
    // The movie lets go first: clearing its backdrop can call into the picture and its manager, so
    // the pictures must still exist. Only then does the manager delete them.
    m_movie.Clear();
    m_movieMedia.DeleteAll();
}

CxxDynamic& CjeMMovie::Creator() {
    return CxxDynamicCreator<CjeMMovie>::Instance("CjeMMovie");
}

void CjeMMovie::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaMedia::Serialize(ar);
    if (ar.IsStoring()) {
        // The movie's body is written only when it is kept in the document. Loading makes the same
        // test on m_storage, and the two must agree or the rest of the archive is read out of
        // step.
        if (GetSaveKind() == kStorageInDocument)
            m_movie.Serialize(ar);
        return;
    }
    if (m_storage == kStorageInDocument) {
        Unload();
        m_movie.Serialize(ar);
    } else {
        // A movie kept in a file is read from it as it stands now; a file that is gone or
        // refused leaves the item empty and the document still opens.
        Reload();
    }
    // After a load the backdrop may own the picture it read. This hands it to the item's own
    // manager, which deletes it in DeleteAll.
    m_movie.SetObjectsContext(&m_movieMedia);
}

bool CjeMMovie::LoadFromFile(const CxxFileSpec& spec, CxxMemFile*) {
    // The old movie goes before the new one is read, so a failed load leaves the item empty and
    // not with its former contents. CException and bad_alloc end as a false result.
    Unload();
    bool ok = false;
    try {
        ok = m_movie.LoadFromFile(spec);
    } catch (const CException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok)
        m_movie.SetObjectsContext(&m_movieMedia);
    else
        Unload();
    return ok;
}

bool CjeMMovie::SaveToFile(const CxxFileSpec& spec) {
    return m_movie.SaveToFile(spec);
}

void CjeMMovie::Unload() {
    // CjrMovieMM::IsUsed asks the movie, so the movie has to be empty before its pictures can
    // count as unused.
    m_movie.Clear();
    m_movieMedia.DeleteUnreferenced();
}

void CjeMMovie::GetImportFilter(CxxTString& out) const {
    // Pairs of a label and a pattern, separated by bars and ended by a double bar, as the Windows
    // file dialog classes expect.
    out = u"Vexlora Movie (*.jrm)|*.jrm|All Files (*.*)|*.*||";
}

void CjeMMovie::GetExportFilter(CxxTString& out) const {
    out = u"Vexlora Movie (*.jrm)|*.jrm||";
}

// ---- the movie part -----------------------------------------------------------------------

CxxDynamic& CjeMovie::Creator() {
    return CxxDynamicCreator<CjeMovie>::Instance("CjeMovie");
}

void CjeMovie::SetDoc(CjeDoc* doc) {
    CjeMoviePart::SetDoc(doc);
    m_throttle.SetDoc(doc);
    // A movie bound before the document was set still has to send its notices to the new one.
    if (m_currentMovie)
        m_currentMovie->m_document = doc;
}

void CjeMovie::Serialize(CxxArchive& ar) {
    if (ar.IsLoading() && ReadStandInRecord(ar, Creator())) {
        // A document written before movies were kept: no movie, channels picked anew.
        Release();
        std::fill(std::begin(m_channels), std::end(m_channels), nullptr);
        return;
    }
    const int schema = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    if (ar.IsStoring()) {
        // The record holds the four channels in slot order and then the movie item. Loading
        // follows the same order.
        for (CjeChannel* channel : m_channels)
            ArchiveWriteObjectPtr(ar, channel);
        ArchiveWriteObjectPtr(ar, m_current);
        return;
    }
    SetMovie(nullptr);
    for (CjeChannel*& channel : m_channels)
        ArchiveReadReference(ar, channel);
    // Records of schema 1 end after the channels; the part then stays without a movie, as
    // SetMovie(nullptr) above left it.
    if (schema < 2)
        return;
    CjeMMovie* item = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, item, &isNew);
    if (item && isNew) {
        // The movie belongs to the media list, read before: one met first here is damage.
        delete item;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    SetMovie(item);
}

// Binds without taking ownership: the former item is neither unloaded nor deleted. Null unbinds.
// Both pointers change together, so testing either one tells whether a movie is bound.
void CjeMovie::SetMovie(CjeMMovie* item) {
    m_current = item;
    m_currentMovie = item ? &item->m_movie : nullptr;
    if (m_currentMovie)
        m_currentMovie->m_document = m_doc;
}

void CjeMovie::Release() {
    // Unload empties the item but does not delete it; it is unbound afterwards.
    if (m_current)
        m_current->Unload();
    SetMovie(nullptr);
}

void CjeMovie::Reset() {
    Release();
    std::fill(std::begin(m_channels), std::end(m_channels), nullptr);
}

// Searches only the first count slots, at most 4. PickChannels passes its slot number i to ask
// whether an earlier slot already has the channel; for slot 0 nothing is searched and the answer
// is -1.
int CjeMovie::ChannelIndex(const CjeChannel* channel, int count) const {
    for (int i = 0; i < std::min(count, 4); ++i)
        if (m_channels[i] == channel)
            return i;
    return -1;
}

bool CjeMovie::UsesMedia(const CaaMedia* media) const {
    return media && m_current && (media == m_current || m_current->UsesMedia(media));
}

void CjeMovie::ApplyInputs() {
    if (!m_currentMovie)
        return;
    CjrMovieInputs& inputs = m_currentMovie->GetInputs();
    for (int i = 0; i < 4; ++i) {
        CjrMovieInput* input = inputs.GetInput(i);
        if (!input)
            continue;
        // Starts from the input's present value, which therefore survives an empty slot, a missing
        // reading or a range of zero width.
        double v = input->Value();
        if (CjeChannel* channel = m_channels[i]) {
            const double x = channel->GetLiveValue();
            const CjeMinMaxReal& range = channel->GetScale().GetShownRange();
            const double span = range.max - range.min;
            if (!IsMissingChannelValue(x) && span != 0) {
                // Position within the channel's shown range, in percent. With a range of 20 to 60,
                // a reading of 30 gives 10 * 100 / 40 = 25; a reading of 10 gives -25 and is
                // clamped to 0.
                const double scaled = (x - range.min) * 100 / span;
                // Not a number stays what the input had.
                if (!std::isnan(scaled))
                    v = std::clamp(scaled, 0.0, 100.0);
            }
        }
        input->Set(v);
    }
}

void CjeMovie::Refresh() {
    // A stopped movie is left alone, so frequent hints such as idle ticks cannot set it going.
    // Inputs are applied before the tick so that the step works with current readings.
    if (m_currentMovie && m_currentMovie->m_running) {
        ApplyInputs();
        m_currentMovie->Tick();
    }
}

void CjeMovie::StartPlaying() {
    if (m_doc) {
        m_throttle.Init(100, 4, m_doc->GetMonitor().GetDisplayFlag());
        m_throttle.m_ownerValue = m_doc->GetItemCount();
    }
    if (!m_currentMovie)
        return;
    // A running movie is stopped first, so its objects get their Stop before the next Start.
    // Inputs are set before Start, so the inputs and objects begin from current readings.
    if (m_currentMovie->m_running)
        m_currentMovie->Stop();
    ApplyInputs();
    m_currentMovie->Start();
}

void CjeMovie::StopPlaying() {
    // The throttle is cleared even when no movie is bound, because StartPlaying sets it up in that
    // case too.
    m_throttle.ClearActive();
    if (m_currentMovie && m_currentMovie->m_running)
        m_currentMovie->Stop();
}

// Fills the slots from left to right, leaving a slot alone when its channel is shown. The excluded
// channel is only barred as a candidate, so DropChannel empties its slots before calling. With
// Time, A and B shown in that order and all slots empty, the result is A, B, A, A: channels repeat
// when there are too few.
bool CjeMovie::PickChannels(const CjeChannel* excluded) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    for (int i = 0; i < 4; ++i) {
        if (m_channels[i] && m_channels[i]->m_shown)
            continue;
        CjeChannel* r = m_channels[i];
        if (sys) {
            for (CjeSOB* object : sys->GetChannels()) {
                auto* c = dynamic_cast<CjeChannel*>(object);
                if (!c || c == excluded || !c->m_shown)
                    continue;
                // Only slots before i are searched, so this asks whether a choice would repeat an
                // earlier one.
                const bool rUsed = r && ChannelIndex(r, i) >= 0;
                const bool cUsed = ChannelIndex(c, i) >= 0;
                if (IsItemOrTime(c)) {
                    // An item or time channel is taken when there is no candidate yet, or when it
                    // avoids a repeat.
                    if (!r || (rUsed && !cUsed))
                        r = c;
                } else if (!r || IsItemOrTime(r) || (rUsed && !cUsed)) {
                    // Any other channel also displaces an item or time channel, even if that means
                    // a repeat.
                    r = c;
                }
            }
        }
        m_channels[i] = r;
    }
    return true;
}

void CjeMovie::DropChannel(const CjeChannel* channel) {
    for (CjeChannel*& slot : m_channels)
        if (slot == channel)
            slot = nullptr;
    PickChannels(channel);
}

void CjeMovie::ResetChannels() {
    // The first slot keeps its channel while that is shown; the other three are always chosen
    // again.
    if (m_channels[0] && !m_channels[0]->m_shown)
        m_channels[0] = nullptr;
    std::fill(std::begin(m_channels) + 1, std::end(m_channels), nullptr);
    PickChannels(nullptr);
}

// When exactly one channel is on the graph's Y axis, it becomes the first input and the other
// slots are refilled. With none or several, the slots stay as they are.
void CjeMovie::FollowGraph() {
    if (!m_doc)
        return;
    CjeChannel* only = nullptr;
    int shown = 0;
    if (CjeSys* sys = m_doc->GetSys())
        for (CjeSOB* object : sys->GetChannels()) {
            auto* c = dynamic_cast<CjeChannel*>(object);
            if (c && m_doc->GetGraph().ShowsOnYAxis(c)) {
                only = c;
                ++shown;
            }
        }
    if (shown == 1) {
        m_channels[0] = only;
        std::fill(std::begin(m_channels) + 1, std::end(m_channels), nullptr);
        PickChannels(nullptr);
    }
    // A nonzero monitor source restarts the movie; otherwise it is only stepped, and only if
    // already running.
    if (m_doc->GetMonitor().GetSource() != 0)
        StartPlaying();
    else
        Refresh();
}

void CjeMovie::OnUpdate(const CjeHintNote& note) {
    if (IsObjectGoneHint(note.hint)) {
        // If the object is not a channel the cast gives null; no filled slot matches then, and the
        // call merely refills empty or hidden slots.
        DropChannel(dynamic_cast<CjeChannel*>(note.Object()));
        return;
    }
    switch (note.hint) {
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
        FollowGraph();
        break;
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
        ResetChannels();
        break;
    case CjeHint::LoggerStarted:
    case CjeHint::CursorMonitorSet:
        StartPlaying();
        break;
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorEmptied:
        StopPlaying();
        break;
    case CjeHint::CursorReset:
    case CjeHint::CursorAnchorMoved:
    case CjeHint::CursorIntervalFixed:
        if (m_doc && m_doc->GetMonitor().GetSource() != 0)
            StartPlaying();
        else
            Refresh();
        break;
    case CjeHint::IdleTick:
    case CjeHint::RunningTick:
    case CjeHint::CursorRecalculated:
    case CjeHint::CursorMoved:
    case CjeHint::CursorShown:
    case CjeHint::CursorCleared:
    case CjeHint::CursorDragBegun:
    case CjeHint::CursorDragEnded:
        Refresh();
        break;
    case CjeHint::ChannelCreated:
    case CjeHint::NewVariableDrawn:
    case CjeHint::AxisChannelsSet:
        // Existing choices that are still shown stay; a new channel can only enter an empty or
        // hidden slot.
        PickChannels(nullptr);
        break;
    default:
        break;
    }
}

// The Creator calls are made for their effect, with the results unused. The two factories build a
// new part at each call and pass its ownership to the caller.
void CjeInstallMovieParts(CjeDocPartCreators& creators) {
    CjrRegisterMovieClasses();
    CjeMedia::Creator();
    CjeMMovie::Creator();
    CjeMovie::Creator();
    creators.media = [] { return std::make_unique<CjeMedia>(); };
    creators.movie = [] { return std::make_unique<CjeMovie>(); };
}
