// The document's media list and movie part: inputs from channels, choosing channels, the
// purge that spares what is shown, the stored layouts (the media list's own and the bare
// manager record of earlier documents) and a document that carries a movie.
#include "tests/views/movie/MovieFixture.h"

#include "engine/acquisition/CjeFrameBars.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeMDigits.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/language/CjeLanguage.h"
#include "tests/common/DocDouble.h"
#include "views/movie/CjeMovie.h"

namespace {

// Stands in for the document's owner and keeps a log of the hints it receives, in order of
// arrival. The save requests answer false, so nothing is ever written from here.
class MovieOwner : public CjeDocOwner {
public:
    explicit MovieOwner(CjeDoc& doc) : m_doc(doc) {}
    // The hint goes to the document first and into the log second. What the document's parts do in
    // answer has therefore happened by the time the hint is recorded, and a hint they send back
    // through this owner lands in the log ahead of the one that caused it. UpdateViews, by
    // contrast, only records.
    void UpdateAllViews(const CjeHintNote& note) override {
        m_doc.DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override { hints.push_back(note.hint); }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    std::vector<CjeHint> hints;

private:
    CjeDoc& m_doc;
};

// The class registrations sit in a static initialiser and so run once per process, while the
// creators are built afresh for each document.
CjeDocPartCreators MovieCreators() {
    static const bool registered = [] {
        RegisterEngineDocumentClasses();
        RegisterEngineLanguageClasses();
        RegisterMovieClassesOnce();
        return true;
    }();
    (void)registered;
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    CjeInstallMovieParts(creators);
    return creators;
}

// A new document with real media and movie parts. The order of the members at the end matters: the
// document is built from the seams' services and dialogs, and the owner from the document.
struct MovieDoc {
    MovieDoc() {
        doc.SetOwner(&owner);
        EXPECT_TRUE(doc.InitNewDocument());
    }
    // The owner is declared last and so destroyed first. Clearing the pointer here keeps the
    // document from reaching a dead owner during its own destruction.
    ~MovieDoc() { doc.SetOwner(nullptr); }
    CjeMedia& Media() { return static_cast<CjeMedia&>(doc.GetMedia()); }
    CjeMovie& Part() { return static_cast<CjeMovie&>(doc.GetMovie()); }
    // A data channel whose shown scale runs from lower to upper.
    CjeChannel* Channel(double lower, double upper) {
        CjeChannel* channel = doc.AddColumn(CjeSOBKind::Variable);
        channel->GetScale().SetRange(CjeMinMaxReal(lower, upper));
        return channel;
    }
    // A movie item in the media list, its bytes kept in the document, with a backdrop and
    // one animated object showing a frame picture.
    CjeMMovie* AddMovie() {
        // The frame picture sits at index 2 behind two null entries, and the same pointer goes
        // into m_owned. The object has two stations, 100 and 200 units to the right of its home,
        // and a period of 100 ms. The context is set once the backdrop and the object are both in
        // place; other tests then count two pictures in m_movieMedia, the backdrop and the frame.
        auto* item = new CjeMMovie;
        item->m_storage = kStorageInDocument;
        item->m_movie.m_backdrop.SetPicture(NewMoviePicture(16, 12, 0, 0, 255));
        auto* anim = NewRunner(RECT{0, 0, 40, 40}, 2, 0);
        anim->m_frames.m_media.m_media.assign({nullptr, nullptr, NewMoviePicture(4, 4)});
        anim->m_frames.m_media.m_owned = {anim->m_frames.m_media.m_media[2]};
        item->m_movie.AddObject(anim);
        item->m_movie.SetObjectsContext(&item->m_movieMedia);
        Media().Add(item);
        return item;
    }
    std::vector<unsigned char> Store() {
        VectorArchive out(true);
        // The owner is detached while the document serializes, so the log holds nothing from
        // storing, and is put back afterwards.
        doc.SetOwner(nullptr);
        doc.Serialize(out);
        doc.SetOwner(&owner);
        return out.bytes;
    }
    void Load(const std::vector<unsigned char>& bytes) {
        VectorArchive in(bytes);
        // The scope has to be open before Serialize and lasts to the end of the function. If the
        // bytes are cut short and Serialize throws, the owner simply stays detached, which is the
        // state the destructor sets anyway.
        CjeDoc::ReadingScope scope(&doc);
        doc.SetOwner(nullptr);
        doc.Serialize(in);
        doc.SetOwner(&owner);
    }

    DocDouble seams{MovieCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    MovieOwner owner{doc};
};

} // namespace

TEST(MoviePart, InputsFollowTheChannelsScaledToTheirShownRange) {
    MovieDoc m;
    CjeMMovie* item = m.AddMovie();
    m.Part().SetMovie(item);
    CjeChannel* channel = m.Channel(10, 50);
    // Empties every slot, so that only the channel put into slot 0 further down can move an input.
    std::fill(std::begin(m.Part().m_channels), std::end(m.Part().m_channels), nullptr);
    CjrMovieInput& input = *item->m_movie.GetInputs().GetInput(0);

    // Without channels the inputs keep what they had.
    m.Part().ApplyInputs();
    EXPECT_EQ(input.Value(), kMovieMissing);
    input.Set(42);
    m.Part().ApplyInputs();
    EXPECT_EQ(input.Value(), 42);

    m.Part().m_channels[0] = channel;
    struct Case {
        double live;
        double input;
    };
    // The input is the reading's position in the shown range as a percentage, held to 0..100. With
    // a range of 10 to 50, a reading of 30 gives (30 - 10) / 40 = 50 %; 90 would give 200 and
    // stops at 100, and -20 would fall below zero and stops at 0.
    const Case cases[] = {{10, 0}, {50, 100}, {30, 50}, {90, 100}, {-20, 0}};
    for (const Case& c : cases) {
        channel->GetMonitorSlot().reading.value = c.live;
        m.Part().ApplyInputs();
        EXPECT_DOUBLE_EQ(input.Value(), c.input) << c.live;
    }
    // A missing or unusable reading leaves the last value.
    for (double unusable : {-999999.0, -999999.9, std::nan("")}) {
        // The expected 0 is what the last case above, a reading of -20, left in the input. The
        // missing mark is not one exact number: -999999.9 counts as missing just as -999999 does,
        // and so does a NaN.
        channel->GetMonitorSlot().reading.value = unusable;
        m.Part().ApplyInputs();
        EXPECT_DOUBLE_EQ(input.Value(), 0) << unusable;
    }
    m.Part().SetMovie(nullptr);
}

TEST(MoviePart, ADeletedChannelIsReplacedByOneNotInEarlierSlots) {
    MovieDoc m;
    CjeChannel* a = m.Channel(0, 1);
    CjeChannel* b = m.Channel(0, 1);
    CjeChannel* c = m.Channel(0, 1);
    CjeChannel* d = m.Channel(0, 1);
    CjeMovie& part = m.Part();
    part.m_channels[0] = a;
    part.m_channels[1] = b;
    part.m_channels[2] = c;
    part.m_channels[3] = nullptr;
    // Slots 0 and 1 already hold a and b, and c is the one going, so d is the replacement expected
    // in slot 2.
    part.DropChannel(c);
    EXPECT_EQ(part.m_channels[0], a);
    EXPECT_EQ(part.m_channels[1], b);
    EXPECT_NE(part.m_channels[2], c);
    EXPECT_NE(part.m_channels[2], a);
    EXPECT_NE(part.m_channels[2], b);
    EXPECT_EQ(part.m_channels[2], d);
}

TEST(MoviePart, ThePurgeSparesTheCurrentMovieAndItsPictures) {
    MovieDoc m;
    CjeMMovie* used = m.AddMovie();
    CjeMMovie* unused = m.AddMovie();
    CaaPicDIB* loose = NewMoviePicture(2, 2);
    m.Media().Add(loose);
    m.Part().SetMovie(used);
    CjrMovieAnim* anim = dynamic_cast<CjrMovieAnim*>(used->m_movie.m_objects[0]);
    ASSERT_NE(anim, nullptr);
    CaaMedia* frame = anim->m_frames.m_media.m_media[2];
    // A count of zero shows that no reference protects the movie. What saves it from the purge
    // must be that it is the part's current movie.
    ASSERT_EQ(used->m_refCount, 0);

    m.Media().DeleteUnreferenced();
    const auto& list = m.Media().m_list;
    // The purged items may already be deleted here, so their pointers are only compared as
    // addresses and never followed.
    EXPECT_NE(std::find(list.begin(), list.end(), used), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), unused), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), loose), list.end());
    EXPECT_EQ(anim->m_frames.m_media.m_media[2], frame);
    EXPECT_NE(used->m_movie.m_backdrop.GetPicture(), nullptr);
    // The backdrop and the frame picture, both still in the movie's own manager.
    EXPECT_EQ(used->m_movieMedia.m_list.size(), 2u);
}

TEST(MoviePart, WhatTheDigitsBarShowsIsInUse) {
    MovieDoc m;
    CjeFrameBars bars;
    // The media list finds the bar through the services, so the pointer must be set before IsUsed
    // or the purge is called.
    m.seams.services.frameBars = &bars;
    bars.GetDigitsBar().SetSlots(2, false, false, false);
    auto* shownSkin = new CjeMDigits;
    auto* idleSkin = new CjeMDigits;
    CaaPicDIB* shownPicture = NewMoviePicture(2, 2);
    for (CaaMedia* item : {static_cast<CaaMedia*>(shownSkin), static_cast<CaaMedia*>(idleSkin),
                           static_cast<CaaMedia*>(shownPicture)})
        m.Media().Add(item);
    // A slot's SetChannel takes a media item as well; the slot keeps it in m_media, which is what
    // the checks below read.
    bars.GetDigitsBar().GetSlot(0).SetChannel(shownSkin);
    bars.GetDigitsBar().GetSlot(1).SetChannel(shownPicture);
    EXPECT_TRUE(m.Media().IsUsed(shownSkin));
    EXPECT_TRUE(m.Media().IsUsed(shownPicture));
    EXPECT_FALSE(m.Media().IsUsed(idleSkin));

    // Both passes of the purge ask the bar: the skins' pass and the pictures'.
    m.Media().DeleteUnreferenced();
    const auto& list = m.Media().m_list;
    EXPECT_NE(std::find(list.begin(), list.end(), shownSkin), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), shownPicture), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), idleSkin), list.end());

    // Forgotten everywhere, the readout lets go of it before it is deleted.
    m.Media().ForgetEverywhere(shownSkin);
    EXPECT_EQ(bars.GetDigitsBar().GetSlot(0).m_media, nullptr);
    EXPECT_EQ(bars.GetDigitsBar().GetSlot(1).m_media, shownPicture);
    EXPECT_FALSE(m.Media().IsUsed(shownSkin));
    // Forgetting comes before deleting: in the other order slot 0 would still point to the freed
    // skin. Remove hands the item back, and from then on the test has to delete it.
    delete m.Media().Remove(shownSkin);
    // The bars are declared after the document and so die before it. The pointer is cleared to
    // keep the document's teardown from following it.
    m.seams.services.frameBars = nullptr;
}

TEST(MoviePart, ADocumentCarriesItsMovieAndChannels) {
    MovieDoc source;
    CjeMMovie* item = source.AddMovie();
    item->m_movie.m_title = u"Carried";
    // The new document's own item channel (variables need texts a bare document lacks).
    auto* channel = dynamic_cast<CjeChannel*>(source.doc.GetSys()->GetChannels().First());
    ASSERT_NE(channel, nullptr);
    source.Part().SetMovie(item);
    // Only slot 1 is filled, so the reading side can show that an empty slot stays empty and that
    // the channel returns to its own place and does not move up.
    std::fill(std::begin(source.Part().m_channels), std::end(source.Part().m_channels), nullptr);
    source.Part().m_channels[1] = channel;
    const auto bytes = source.Store();

    MovieDoc read;
    read.Load(bytes);
    CjeMovie& part = read.Part();
    ASSERT_NE(part.m_currentMovie, nullptr);
    EXPECT_EQ(part.m_currentMovie->m_title, u"Carried");
    EXPECT_EQ(part.m_currentMovie->m_objects.size(), 1u);
    // The movie read back must point to the document that read it, not to the source.
    EXPECT_EQ(part.m_currentMovie->m_document, &read.doc);
    EXPECT_EQ(part.m_channels[0], nullptr);
    ASSERT_NE(part.m_channels[1], nullptr);
    EXPECT_EQ(part.m_channels[1]->GetName(), channel->GetName());
    // The movie's pictures belong to its own manager.
    EXPECT_EQ(part.m_current->m_movieMedia.m_list.size(), 2u);

    // Damaged: every shorter document fails and leaves the part without a dangling movie.
    for (std::size_t n = bytes.size() - 40; n < bytes.size(); n += 3) {
        MovieDoc broken;
        EXPECT_ANY_THROW(broken.Load(std::vector<unsigned char>(bytes.begin(), bytes.begin() + n)));
    }
}

TEST(MoviePart, ASchemaOnePartReadsItsChannelsAndHasNoMovie) {
    MovieDoc source;
    auto* channel = dynamic_cast<CjeChannel*>(source.doc.GetSys()->GetChannels().First());
    ASSERT_NE(channel, nullptr);
    std::fill(std::begin(source.Part().m_channels), std::end(source.Part().m_channels), nullptr);
    source.Part().m_channels[1] = channel;
    auto bytes = source.Store();

    // The part's record: schema, the name, the document's reference, four channel references
    // and the movie's (null); schema 1 ends after the channels.
    const std::string name = "CjeMovie";
    // The name's length as a 16-bit number, low byte first, and then its letters: 8, 0,
    // "CjeMovie". The search for this run finds the part's class record.
    std::vector<unsigned char> head = {static_cast<unsigned char>(name.size()), 0};
    head.insert(head.end(), name.begin(), name.end());
    const auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
    ASSERT_NE(at, bytes.end());
    // The schema is the 16-bit number just before the name's length; its low byte is changed from
    // 2 to 1.
    const auto schema = at - 2;
    ASSERT_EQ(*schema, 2);
    *schema = 1;
    // Skips the 10 bytes of length and name, 2 for the document's reference and 4 x 2 for the
    // channels, which puts the movie's reference 20 bytes after `at`. It is null because the
    // source has no current movie, and the two zero checks confirm the place before anything is
    // cut out.
    const auto movie = at + static_cast<std::ptrdiff_t>(head.size()) + 2 + 4 * 2;
    ASSERT_EQ(movie[0], 0);
    ASSERT_EQ(movie[1], 0);
    bytes.erase(movie, movie + 2);

    MovieDoc read;
    // The reading part is given a movie beforehand, so the nulls expected below can only come from
    // the load clearing it.
    read.Part().SetMovie(read.AddMovie());
    read.Load(bytes);
    EXPECT_EQ(read.Part().m_current, nullptr);
    EXPECT_EQ(read.Part().m_currentMovie, nullptr);
    ASSERT_NE(read.Part().m_channels[1], nullptr);
    EXPECT_EQ(read.Part().m_channels[1]->GetName(), channel->GetName());
}

TEST(MoviePart, TheBareManagerRecordOfEarlierDocumentsOpensWithItsPictures) {
    MovieDoc m;
    CaaMediaManager bare;
    bare.Add(NewMoviePicture(3, 3));
    VectorArchive out(true);
    bare.Serialize(out);
    // The test deletes the stored picture itself and then empties the list, so that no pointer to
    // freed memory stays in the manager.
    for (CaaMedia* item : bare.m_list)
        delete item;
    bare.m_list.clear();

    VectorArchive in(out.bytes);
    m.Media().Serialize(in);
    ASSERT_EQ(m.Media().m_list.size(), 1u);
    EXPECT_NE(dynamic_cast<CaaPicDIB*>(m.Media().m_list.front()), nullptr);
}

TEST(MoviePart, HintsStartStepAndStopTheMovie) {
    // Declared before the document, so the clock is restored only after the document is gone.
    TestClock clock;
    MovieDoc m;
    CjeMMovie* item = m.AddMovie();
    m.Part().SetMovie(item);
    auto* anim = dynamic_cast<CjrMovieAnim*>(item->m_movie.m_objects[0]);
    m.doc.UpdateAllViews(nullptr, CjeHint::CursorShown);
    EXPECT_FALSE(item->m_movie.m_running); // 46 refreshes only a running movie
    m.doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted);
    EXPECT_TRUE(item->m_movie.m_running);
    // One whole period of the runner, so the next tick moves it by exactly one station. The log is
    // then emptied to count only the hints of that tick.
    clock.Advance(100);
    m.owner.hints.clear();
    m.doc.UpdateAllViews(nullptr, CjeHint::RunningTick);
    EXPECT_EQ(anim->m_movement.m_index, 1);
    EXPECT_GE(std::count(m.owner.hints.begin(), m.owner.hints.end(), CjeHint::MovieObjectChanged), 2);
    m.doc.UpdateAllViews(nullptr, CjeHint::LoggerStoppedMonitor);
    EXPECT_FALSE(item->m_movie.m_running);
    // Stopping also takes the object back to its starting station.
    EXPECT_EQ(anim->m_movement.m_index, 0);
}
