// The movie object model's stored form and geometry: exact bytes, older schemas, class
// records, round trips, damaged streams, and keeping objects inside the world.
#include "tests/views/movie/MovieFixture.h"

#include "core/CxxFileSpec.h"
#include "platform/base/Exceptions.h"

#include <cfloat>
#include <cstring>
#include <limits>

namespace {

// The low byte goes first whatever the host's own order, so 0x8004 becomes 04 80.
void MoviePut16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void MoviePut32(std::vector<unsigned char>& out, std::int32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// A record is the schema, the length of the name and the name without a terminator, so CjrMovie
// takes 2 + 2 + 8 = 12 bytes.
void MoviePutClass(std::vector<unsigned char>& out, const char* name, std::uint16_t schema) {
    MoviePut16(out, schema);
    MoviePut16(out, static_cast<std::uint16_t>(std::strlen(name)));
    out.insert(out.end(), name, name + std::strlen(name));
}

// The movie header and an empty object array, as every stream below begins.
std::vector<unsigned char> MovieStreamHead(std::uint16_t schema) {
    std::vector<unsigned char> b;
    MoviePutClass(b, "CjrMovie", schema);
    MoviePutClass(b, "CjrMovieObjects", 1);
    MoviePutClass(b, "CjrMovieVOBArray", 1);
    return b;
}

} // namespace

TEST(MovieFile, NewMovieIsExactlyItsEmptyRecords) {
    RegisterMovieClassesOnce();
    CjrMovie movie;
    std::vector<unsigned char> expected = MovieStreamHead(2);
    MoviePut32(expected, 0);                                   // no objects
    MoviePutClass(expected, "CjrMovieBackdrop", 1);            // the backdrop
    // A 16-bit zero stands where an object would begin and means a null pointer.
    MoviePut16(expected, 0);                                   // without a picture
    MoviePut32(expected, 1);                                   // input count
    expected.insert(expected.end(), {0xFF, 0xFE, 0xFF, 0x00}); // the empty title
    // The three head records take 12 + 19 + 20 = 51 bytes, the object count 4, the backdrop's
    // record 20, its null picture 2, the input count 4 and the title 4.
    ASSERT_EQ(expected.size(), 85u);
    EXPECT_EQ(StoreMovie(movie), expected);
}

TEST(MovieFile, SchemaOneReadsWithoutTitleAndSavesAsSchemaTwo) {
    RegisterMovieClassesOnce();
    std::vector<unsigned char> old = MovieStreamHead(1);
    MoviePut32(old, 0);
    MoviePutClass(old, "CjrMovieBackdrop", 1);
    MoviePut16(old, 0);
    MoviePut32(old, 3);
    CjrMovie movie;
    // The title and the running flag are set beforehand so that the checks below prove the load
    // resets them, although a schema 1 stream has no title to overwrite the old one.
    movie.m_title = u"left over";
    movie.m_running = 1;
    LoadMovie(movie, old);
    EXPECT_TRUE(movie.m_title.empty());
    EXPECT_EQ(movie.m_inputCount, 3);
    EXPECT_EQ(movie.m_running, 0);
    const auto saved = StoreMovie(movie);
    ASSERT_EQ(saved.size(), 85u);
    EXPECT_EQ(saved[0], 2); // schema 2
    // The title takes the last 4 of the 85 bytes, so its first byte is at 81, just where the
    // schema 1 stream ended.
    EXPECT_EQ(saved[81], 0xFF);
}

TEST(MovieFile, ClassRecordsOnlyAtTheirFirstOccurrence) {
    RegisterMovieClassesOnce();
    CjrMovie movie;
    for (int i = 0; i < 3; ++i)
        movie.AddObject(NewRunner(RECT{0, 100 * i, 96, 100 * i + 96}, 2, 0));
    const auto bytes = StoreMovie(movie);
    for (const char* name :
         {"CjrMovieAnim", "CjrMovieVOB", "CjrMovieMovement", "CjrMoviePath", "CjrMovieEvent", "CjrMovieState",
          "CjrMovieRange", "CjrMovieChange", "CjrMovieFrames", "CjrMovieMedia", "CaaMediaArray"}) {
        // The record: the name's length, then the name.
        std::string text(2, '\0');
        // The length keeps a name from matching inside a longer one: CjrMovieVOB also begins
        // CjrMovieVOBArray in the stream's head, but their lengths are 11 and 16. All the names
        // are short, so the high byte of the length stays 0.
        text[0] = static_cast<char>(std::strlen(name));
        text += name;
        EXPECT_EQ(CountOccurrences(bytes, text), 1u) << text;
    }
    // Classes and objects share one numbering: CjrMovie 1, its two array records 2 and 3,
    // so the animated objects' class is 4 and the later two refer to it as 0x8004.
    const std::size_t firstTag = 12 + 19 + 20 + 4;
    EXPECT_EQ(bytes[firstTag], 0xFF);
    EXPECT_EQ(bytes[firstTag + 1], 0xFF);
    EXPECT_EQ(CountOccurrences(bytes, std::string("\x04\x80", 2)), 2u);
}

TEST(MovieFile, BackdropAndFramedObjectsRoundTripByteForByte) {
    RegisterMovieClassesOnce();
    CjrMovie movie;
    movie.m_title = u"Pendulum";
    movie.m_inputCount = 2;
    movie.m_backdrop.SetPicture(NewMoviePicture(32, 24, 0, 0, 255));
    // One picture sits in two slots of the first object and in one slot of the second, so the
    // round trip must preserve sharing as well as content.
    CaaPicDIB* shared = NewMoviePicture(8, 8, 0, 255, 0);
    auto* first = NewRunner(RECT{10, 10, 50, 50}, 3, 1);
    first->m_frames.m_media.m_media.assign(
        {nullptr, nullptr, shared, NewMoviePicture(8, 8, 255, 0, 0), shared});
    first->m_frames.m_media.m_bounce = 1;
    // Repeats, bounce and the second object's visibility range are set to particular values so
    // that a field lost or swapped in reading shows up.
    first->m_frames.m_media.m_repeats = 3;
    // Each picture is entered as owned once: the shared one fills slots 2 and 4 but is listed once
    // here, and the second object does not list it at all.
    first->m_frames.m_media.m_owned = {first->m_frames.m_media.m_media[2],
                                       first->m_frames.m_media.m_media[3]};
    auto* second = NewRunner(RECT{200, 10, 250, 60}, 1, 2);
    second->m_frames.m_media.m_media.assign({nullptr, nullptr, shared});
    second->m_visibility.m_mode = 2;
    second->m_visibility.m_range.m_lower = 20;
    movie.AddObject(first);
    movie.AddObject(second);
    // A plain object after the animated ones makes the array hold two classes, so each element's
    // class has to be restored from the stream.
    movie.AddObject(new CjrMovieVOB);
    CjrMovieMM manager(&movie);
    movie.SetObjectsContext(&manager);
    const auto bytes = StoreMovie(movie);

    CjrMovie read;
    LoadMovie(read, bytes);
    ASSERT_EQ(read.m_objects.size(), 3u);
    EXPECT_EQ(read.m_title, u"Pendulum");
    auto* readFirst = dynamic_cast<CjrMovieAnim*>(read.m_objects[0]);
    auto* readSecond = dynamic_cast<CjrMovieAnim*>(read.m_objects[1]);
    ASSERT_TRUE(readFirst && readSecond);
    // The same pointer in both objects shows that the picture was read once and shared, not read
    // as two equal copies.
    EXPECT_EQ(readFirst->m_frames.m_media.m_media[2], readSecond->m_frames.m_media.m_media[2]);
    EXPECT_EQ(readFirst->m_frames.m_media.m_repeats, 3);
    EXPECT_EQ(readSecond->m_visibility.m_range.m_lower, 20);
    EXPECT_NE(read.m_backdrop.GetPicture(), nullptr);
    EXPECT_EQ(StoreMovie(read), bytes);

    // Given to a manager, the pictures are its own and the movie keeps using them.
    CjrMovieMM readManager(&read);
    read.SetObjectsContext(&readManager);
    // Three distinct pictures although five places refer to them: the backdrop, the shared one and
    // the first object's other frame.
    EXPECT_EQ(readManager.m_list.size(), 3u);
    EXPECT_EQ(StoreMovie(read), bytes);
    // The movie drops its objects first and the manager deletes the pictures after that, so no
    // object is left pointing at a deleted picture. The same order is used for the source movie
    // below.
    read.Clear();
    readManager.DeleteAll();
    movie.Clear();
    manager.DeleteAll();
}

TEST(MovieFile, DamagedStreamsFailWithTheArchiveError) {
    RegisterMovieClassesOnce();
    CjrMovie source;
    source.m_backdrop.SetPicture(NewMoviePicture(4, 4));
    auto* anim = NewRunner(RECT{0, 0, 96, 96}, 2, 0);
    anim->m_frames.m_media.m_media.assign({nullptr, nullptr, NewMoviePicture(4, 4)});
    anim->m_frames.m_media.m_owned = {anim->m_frames.m_media.m_media[2]};
    source.AddObject(anim);
    const auto bytes = StoreMovie(source);
    // Every cut short fails, and leaves nothing behind that a later read trips over.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CjrMovie movie;
        EXPECT_THROW(LoadMovie(movie, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n)),
                     CException)
            << n;
    }

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    {
        auto b = MovieStreamHead(2);
        // The count is positive and so passes a sign check; it has to be refused because the
        // stream ends right after it, not by trying to make room for that many objects.
        MoviePut32(b, 0x7FFFFFFF); // objects the stream cannot hold
        cases.push_back({"huge object count", b});
    }
    {
        auto b = MovieStreamHead(2);
        MoviePut32(b, -1);
        cases.push_back({"negative object count", b});
    }
    {
        auto b = MovieStreamHead(2);
        MoviePut32(b, 1);
        MoviePut16(b, 0xFFFF);
        MoviePutClass(b, "CjrMovieAnim", 1);
        MoviePutClass(b, "CjrMovieAnim", 1);
        MoviePutClass(b, "CjrMovieVOB", 1);
        for (int i = 0; i < 8; ++i)
            MoviePut32(b, 0);
        MoviePutClass(b, "CjrMovieMovement", 1);
        MoviePutClass(b, "CjrMoviePath", 1);
        MoviePut32(b, 0);
        for (int i = 0; i < 4; ++i)
            MoviePut32(b, 0);
        MoviePut32(b, 0x10000000); // stations the stream cannot hold
        cases.push_back({"huge station count", b});
    }
    {
        auto b = MovieStreamHead(3); // a schema beyond the current one
        MoviePut32(b, 0);
        cases.push_back({"unknown schema", b});
    }
    {
        std::vector<unsigned char> b;
        MoviePutClass(b, "CjrMovieVOB", 1); // another class where the movie's stands
        cases.push_back({"wrong class", b});
    }
    for (const Case& c : cases) {
        CjrMovie movie;
        EXPECT_THROW(LoadMovie(movie, c.bytes), CException) << c.what;
        // A load that throws must not leave a half-read list of objects behind.
        EXPECT_TRUE(movie.m_objects.empty()) << c.what;
    }
}

// The counts and frame numbers a movie file gives are checked before anything computes with
// them: a rest frame of INT_MIN made the start counter (rest frame - 2) overflow as it was
// read. Those at the ends of their range read, and the movie plays.
TEST(MovieFile, CountsAndFramesOutsideTheirRangeAreRefusedAsTheyAreRead) {
    RegisterMovieClassesOnce();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one spoils
        // a single field of an otherwise valid object, so the refusal can only come from that
        // field.
        void (*set)(CjrMovieAnim&);
    } refused[] = {
        {"rest frame INT_MIN", [](CjrMovieAnim& a) { a.m_frames.m_media.m_restFrame = kMin; }},
        {"rest frame -1", [](CjrMovieAnim& a) { a.m_frames.m_media.m_restFrame = -1; }},
        {"pause frame -1", [](CjrMovieAnim& a) { a.m_frames.m_media.m_pauseFrame = -1; }},
        {"stop choice INT_MIN", [](CjrMovieAnim& a) { a.m_frames.m_media.m_stopChoice = kMin; }},
        {"repeats -1", [](CjrMovieAnim& a) { a.m_frames.m_media.m_repeats = -1; }},
        {"home station -1", [](CjrMovieAnim& a) { a.m_movement.m_path.m_homeIndex = -1; }},
        {"home station past the last", [](CjrMovieAnim& a) { a.m_movement.m_path.m_homeIndex = 4; }},
    };
    for (const Case& c : refused) {
        CjrMovie source;
        auto* anim = NewRunner(RECT{0, 0, 96, 96}, 3, 0);
        c.set(*anim);
        source.AddObject(anim);
        // Storing does not check the values, so the spoiled field reaches the stream and it is the
        // reading that must refuse it.
        const auto bytes = StoreMovie(source);
        CjrMovie movie;
        EXPECT_THROW(LoadMovie(movie, bytes), CException) << c.what;
        EXPECT_TRUE(movie.m_objects.empty()) << c.what;
    }

    TestClock clock;
    CjrMovie source;
    auto* anim = NewRunner(RECT{0, 0, 96, 96}, 3, 0);
    anim->m_frames.m_media.m_restFrame = kMax;
    anim->m_frames.m_media.m_pauseFrame = kMax;
    anim->m_frames.m_media.m_stopChoice = kMax;
    anim->m_frames.m_media.m_repeats = kMax;
    // When inactive, this behaviour steps back towards the start counter, which here lies close to
    // the top of the 32-bit range.
    anim->m_frames.m_change.m_inactiveBehaviour = 2;
    anim->m_movement.m_path.m_homeIndex = 3;
    source.AddObject(anim);
    CjrMovie movie;
    LoadMovie(movie, StoreMovie(source));
    ASSERT_EQ(movie.m_objects.size(), 1u);
    auto* read = dynamic_cast<CjrMovieAnim*>(movie.m_objects[0]);
    ASSERT_NE(read, nullptr);
    // Frame numbers count the two leading slots and the counter does not, so the largest rest
    // frame gives a start counter of kMax - 2 without overflow.
    EXPECT_EQ(read->m_frames.StartCounter(), kMax - 2);
    EXPECT_EQ(read->m_movement.m_path.m_homeIndex, 3);
    movie.Start();
    for (int i = 0; i < 5; ++i) {
        // 150 ms is longer than the runner's 100 ms period, so every tick has a step due.
        clock.Advance(150);
        movie.Tick();
    }
    movie.Stop();
    // Stopping returns the frame counter to its start value, whatever the ticks did to it.
    EXPECT_EQ(read->m_frames.m_counter, kMax - 2);
}

TEST(MovieFile, FilesSaveAndLoadAndAMissingFileChangesNothing) {
    RegisterMovieClassesOnce();
    const std::string path = ::testing::TempDir() + "movie-file-test.jrm";
    CjrMovie movie;
    movie.m_title = u"Saved";
    movie.AddObject(NewRunner(RECT{0, 0, 40, 40}, 1, 0));
    // Each char of the path is widened to one UTF-16 unit, which is right only for an ASCII path.
    ASSERT_TRUE(movie.SaveToFile(CxxFileSpec(std::u16string(path.begin(), path.end()))));
    CjrMovie read;
    ASSERT_TRUE(read.LoadFromFile(CxxFileSpec(std::u16string(path.begin(), path.end()))));
    EXPECT_EQ(read.m_title, u"Saved");
    EXPECT_EQ(read.m_objects.size(), 1u);
    // A file that cannot be opened is reported by the return value and not by an exception. It
    // must be noticed before the movie is cleared, as the title and the object read earlier have
    // to survive.
    EXPECT_FALSE(read.LoadFromFile(CxxFileSpec(u"/nonexistent/none.jrm")));
    EXPECT_EQ(read.m_title, u"Saved");
    EXPECT_EQ(read.m_objects.size(), 1u);
    std::remove(path.c_str());
}

TEST(MovieGeometry, ObjectsStayInsideTheWorld) {
    struct Case {
        const char* what;
        RECT given;
        RECT home;
        RECT shown;
    };
    // The home rectangle is put in order and shifted into -4096 to 4096 with its size kept: 4000
    // to 4200 becomes 3896 to 4096. The shown rectangle is at least one unit wide and keeps one
    // unit beyond 0, so a home of -4096 to -3996 is shown at -99 to 1. In the last case the edges
    // are near the 32-bit limit, where adding to them before clamping would overflow; the width of
    // 15 gives 4081 to 4096.
    const Case cases[] = {
        {"left of the world", {-5000, 0, -4900, 50}, {-4096, 0, -3996, 50}, {-99, 0, 1, 50}},
        {"past the right edge", {4000, 10, 4200, 60}, {3896, 10, 4096, 60}, {3896, 10, 4096, 60}},
        {"turned round", {100, 60, 10, 10}, {10, 10, 100, 60}, {10, 10, 100, 60}},
        {"zero width", {0, 50, 0, 80}, {0, 50, 0, 80}, {0, 50, 1, 80}},
        {"wholly above the top", {0, -300, 40, -200}, {0, -300, 40, -200}, {0, -99, 40, 1}},
        {"beyond 32 bits",
         {LONG(0x7FFFFFF0), 0, LONG(0x7FFFFFFF), 10},
         {4081, 0, 4096, 10},
         {4081, 0, 4096, 10}},
    };
    for (const Case& c : cases) {
        CjrMovieVOB vob;
        vob.SetHomeRect(c.given);
        EXPECT_EQ(vob.m_homeRect.left, c.home.left) << c.what;
        EXPECT_EQ(vob.m_homeRect.right, c.home.right) << c.what;
        EXPECT_EQ(vob.m_homeRect.top, c.home.top) << c.what;
        EXPECT_EQ(vob.m_rect.left, c.shown.left) << c.what;
        EXPECT_EQ(vob.m_rect.top, c.shown.top) << c.what;
        EXPECT_EQ(vob.m_rect.right, c.shown.right) << c.what;
        EXPECT_EQ(vob.m_rect.bottom, c.shown.bottom) << c.what;
    }
}

TEST(MovieGeometry, HitTestingAndHandles) {
    CjrMovieVOB vob;
    vob.SetHomeRect(RECT{100, 100, 200, 150});
    double distance = 0;
    // These start at values that differ from the expected ones, so the checks prove that a miss
    // writes to the outputs too.
    bool ink = true;
    int handle = -1;
    EXPECT_FALSE(vob.HitTest(300, 300, nullptr, true, nullptr, &handle, &distance, &ink));
    EXPECT_EQ(distance, DBL_MAX);
    EXPECT_FALSE(ink);
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(vob.HitTest(160, 130, nullptr, false, nullptr, &handle, &distance, nullptr));
    // The distance is the square of that to the centre, with no root taken: the centre is (150,
    // 125), so (160, 130) is 10 and 5 away, which gives 125. Outputs that are not wanted may be
    // null.
    EXPECT_EQ(distance, 10.0 * 10 + 5 * 5);

    // On an object two units wide every handle covers the point: the highest one wins.
    CjrMovieVOB tiny;
    tiny.SetHomeRect(RECT{10, 10, 12, 12});
    tiny.HitTest(11, 11, nullptr, true, nullptr, &handle, nullptr, nullptr);
    // Handle 0 stood for no handle above, so the numbers in use start at 1.
    EXPECT_EQ(handle, 8);

    // Dragging the bottom-right handle and moving keep the object in the world.
    CjrMovie movie;
    // Starts the drag before any handle is moved; the two moves below belong to it.
    vob.BeginTrack();
    // The right edge would reach 200 + 5000 = 5200 and is held at 4096.
    vob.MoveHandleBy(5, 5000, 0, nullptr, &movie);
    EXPECT_EQ(vob.m_rect.right, 4096);
    EXPECT_EQ(vob.m_moved, 1);
    // The left edge would land at 100 - 9000 = -8900; the object stops at the world's left edge
    // instead, and its home rectangle moves with it.
    vob.MoveBy(SIZE{-9000, 0}, nullptr, &movie);
    EXPECT_EQ(vob.m_homeRect.left, -4096);
}
