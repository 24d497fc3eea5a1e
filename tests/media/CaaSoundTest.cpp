/*
 * Checks how WAV sounds are loaded, saved and stored in documents, and how the output player lays
 * out its buffer. The helpers build format records, RIFF files and sample bytes in memory, which
 * then go in through SetWave, LoadBytes or LoadObject. Damaged input must either be refused or
 * stay within its own bytes. The player tests expect that no sound device can be opened.
 */
#include "media/CaaSound.h"
#include "media/CaaWAVPlayer.h"
#include "tests/common/TestSupport.h"
#include "tests/core/MessageBoxRecorder.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace caa_sound_test {

namespace {

CxxFileSpec Spec(const std::string& path) {
    CxxTString text;
    text.AssignNarrow(path);
    return CxxFileSpec(text);
}

// Builds the 18-byte format record: tag 1 for PCM, channels, rate, bytes per second, block size,
// bits and a closing count of extra bytes. Mono 16-bit at 44100 gives 88200 bytes per second and
// blocks of 2. Tests that need another format patch the tag at offset 0 and the count at offset
// 16.
Bytes PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes f;
    Put16(f, 1);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(f, bits);
    Put16(f, 0);
    return f;
}

// A RIFF file from chunks given as id and contents; sizes can be forced.
Bytes Riff(std::initializer_list<std::pair<std::string, Bytes>> chunks) {
    // The four zeros after "RIFF" hold the place of the file size, which is filled in once the
    // chunks are known.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body] : chunks) {
        b.insert(b.end(), id.begin(), id.end());
        Put32(b, static_cast<std::uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        // Chunks start at even offsets. A body of 5 bytes still records size 5 but takes up 6, so
        // a reader has to skip the padding as well.
        if (body.size() & 1)
            b.push_back(0);
    }
    const std::uint32_t size = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

// Steps of 7 modulo 256 repeat only after 256 bytes, so samples shifted by a few places do not
// compare equal.
Bytes Samples(std::size_t n) {
    Bytes s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::uint8_t>(i * 7);
    return s;
}

} // namespace

TEST(WaveSound, SavedPcmFileHasFmtFactAndDataChunksAndReadsElsewhere) {
    CaaSoundWAV sound;
    ASSERT_TRUE(sound.SetWave(PcmFormat(1, 44100, 16), Samples(1000)));
    TempDir dir;
    ASSERT_TRUE(sound.SaveToFile(Spec(dir.file("s.wav"))));
    const Bytes file = ReadBytes(dir.file("s.wav"));
    // The saved format chunk has 16 bytes, without the count of extra bytes. That puts "fact" at
    // 12 + 8 + 16 = 36 and "data" at 36 + 8 + 4 = 48, and the whole file comes to 1056 bytes.
    ASSERT_EQ(file.size(), 12u + 8 + 16 + 8 + 4 + 8 + 1000);
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "fmt ");
    EXPECT_EQ(Get32At(file, 16), 16);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "fact");
    EXPECT_EQ(Get32At(file, 40), 4);
    EXPECT_EQ(Get32At(file, 44), 0);
    EXPECT_EQ(std::string(file.begin() + 48, file.begin() + 52), "data");
    EXPECT_EQ(Get32At(file, 4), static_cast<std::int32_t>(file.size() - 8));

    const std::string python = FindProgram({"python3"});
    // Without Python the cross-check is left out, and the test goes on with reading its own file
    // back.
    if (HaveProgram(python, "python3")) {
        std::string report;
        ASSERT_EQ(
            RunProgram({python, "-c",
                        "import sys, wave\nw = wave.open(sys.argv[1])\n"
                        "print(w.getframerate(), w.getnchannels(), w.getsampwidth() * 8, w.getnframes())",
                        dir.file("s.wav")},
                       &report),
            0);
        // 1000 bytes at 2 bytes a frame make 500 frames.
        EXPECT_EQ(report, "44100 1 16 500\n");
        // And a file that reader writes loads here with its figures.
        ASSERT_EQ(
            RunProgram(
                {python, "-c",
                 "import sys, wave\nw = wave.open(sys.argv[1], 'wb')\nw.setnchannels(2)\n"
                 "w.setsampwidth(2)\nw.setframerate(22050)\nw.writeframes(bytes(range(200)))\nw.close()",
                 dir.file("p.wav")}),
            0);
        CaaSoundWAV other;
        ASSERT_TRUE(other.LoadFile(Spec(dir.file("p.wav")), nullptr));
        // Python writes a 16-byte format chunk, yet m_format equals the 18-byte record, so loading
        // adds the zero count of extra bytes.
        EXPECT_EQ(other.m_format, PcmFormat(2, 22050, 16));
        EXPECT_EQ(other.DataSize(), 200);
    }

    CaaSoundWAV back;
    ASSERT_TRUE(back.LoadFile(Spec(dir.file("s.wav")), nullptr));
    EXPECT_TRUE(back.IsEqual(&sound));
}

TEST(WaveSound, FormatRecordsAndDamagedFiles) {
    // A PCM "fmt " chunk of 18 bytes gives the 18-byte record without extra bytes.
    Bytes fmt18 = PcmFormat(1, 8000, 8);
    CaaSoundWAV pcm;
    ASSERT_TRUE(LoadBytes(pcm, Riff({{"fmt ", fmt18}, {"data", Samples(10)}})));
    EXPECT_EQ(pcm.FormatSize(), 18);
    // A non-PCM format keeps its extra bytes.
    Bytes adpcm = PcmFormat(1, 8000, 4);
    // Tag 2 makes the record non-PCM, and the count of 4 matches the four bytes appended below,
    // giving 22 bytes in all.
    adpcm[0] = 2;
    adpcm[16] = 4;
    adpcm.insert(adpcm.end(), {1, 2, 3, 4});
    CaaSoundWAV coded;
    ASSERT_TRUE(LoadBytes(coded, Riff({{"LIST", Bytes(5, 'x')}, {"fmt ", adpcm}, {"data", Samples(9)}})));
    EXPECT_EQ(coded.m_format, adpcm);
    EXPECT_EQ(coded.DataSize(), 9);
    // A data size left open by a streaming writer gives the samples that are there.
    Bytes open = Riff({{"fmt ", PcmFormat(1, 8000, 8)}, {"data", Samples(6)}});
    const std::uint32_t huge = 0xFFFFFFF0;
    // The size field of "data" follows the 12-byte file header, the format chunk of 8 + 18 bytes
    // and the 4-byte id, so it starts at offset 42.
    std::memcpy(open.data() + 12 + 8 + 18 + 4, &huge, 4);
    CaaSoundWAV streamed;
    ASSERT_TRUE(LoadBytes(streamed, open));
    EXPECT_EQ(streamed.DataSize(), 6);

    Bytes fmtPastEnd = Riff({{"fmt ", PcmFormat(1, 8000, 8)}, {"data", Samples(4)}});
    // Offset 16 is the size of the format chunk. Unlike an oversized data chunk, which is cut to
    // what is there, this one makes the load fail.
    std::memcpy(fmtPastEnd.data() + 16, &huge, 4);
    Bytes extraPastChunk = adpcm;
    // The record now claims 200 extra bytes while its chunk holds only 4.
    extraPastChunk[16] = 200;
    const Bytes cases[] = {
        Riff({{"fmt ", Bytes(14, 1)}, {"data", Samples(4)}}),
        Riff({{"fmt ", PcmFormat(1, 8000, 8)}}),
        Riff({{"data", Samples(4)}}),
        fmtPastEnd,
        Riff({{"fmt ", extraPastChunk}, {"data", Samples(4)}}),
        Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
        Bytes(3, 0),
    };
    for (const Bytes& bad : cases) {
        CaaSoundWAV sound;
        EXPECT_FALSE(LoadBytes(sound, bad));
        // A refused file must not leave a half-read format behind.
        EXPECT_EQ(sound.FormatSize(), 0);
    }
}

TEST(WaveSound, DocumentsCarryTheBlocksForOutsideFiles) {
    CaaSoundWAV sound;
    ASSERT_TRUE(sound.SetWave(PcmFormat(1, 44100, 16), Samples(33)));
    sound.m_storage = kStorageInDocument;
    Bytes stored = StoreObject(sound);
    // A stored sound ends with the format size, the data size, the 18 format bytes and the 33
    // samples. The two sizes therefore start 59 and 55 bytes before the end; the odd sample count
    // gets no padding here.
    EXPECT_EQ(Get32At(stored, stored.size() - 33 - 18 - 8), 18);
    EXPECT_EQ(Get32At(stored, stored.size() - 33 - 18 - 4), 33);
    CaaSoundWAV back;
    LoadObject(stored, back);
    EXPECT_TRUE(back.IsEqual(&sound));
    // The tag alone says WAV, but the object is a plain CaaMedia, so a matching tag must not be
    // enough for equality.
    CaaMedia other;
    other.m_type = kMediaTagWAV;
    EXPECT_FALSE(sound.IsEqual(&other));

    // Negative sizes, format blocks under 18 bytes and blocks past the end are refused.
    const std::size_t sizes = stored.size() - 33 - 18 - 8;
    for (auto [format, data] :
         {std::pair{-1, 33}, std::pair{10, 33}, std::pair{18, 1000}, std::pair{18, -2}}) {
        Bytes bad = stored;
        // The intact pair is 18 and 33, so a row spoils one of the two sizes and leaves the other
        // valid.
        std::memcpy(bad.data() + sizes, &format, 4);
        std::memcpy(bad.data() + sizes + 4, &data, 4);
        CaaSoundWAV refused;
        EXPECT_ANY_THROW(LoadObject(bad, refused)) << format << " " << data;
    }

    // Other storage kinds keep only the media fields; a missing source leaves silence.
    sound.m_storage = kStorageDataFolder;
    sound.m_file.SetPath(u"Sounds\\missing.wav");
    // sizes was measured while the path was empty. The new record may grow only by the path, 18
    // characters or 36 bytes, with no size fields, format or samples after it.
    const Bytes reference = StoreObject(sound);
    EXPECT_EQ(reference.size(),
              sizes + 2 * std::u16string(u"Sounds\\missing.wav").size()); // the path in UTF-16
    CaaSoundWAV silent;
    // The recorder has to exist before the load, as it collects the message box that the load
    // raises.
    MessageBoxRecorder boxes;
    LoadObject(reference, silent);
    EXPECT_EQ(silent.DataSize(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the missing file is named";
    EXPECT_NE(boxes.boxes[0].text.find(u"missing.wav"), std::u16string::npos);
}

TEST(WaveSound, PlayingNeedsADeviceThatIsNotThere) {
    CaaSoundWAV sound;
    ASSERT_TRUE(sound.SetWave(PcmFormat(1, 44100, 16), Samples(4)));
    EXPECT_EQ(sound.CreateAttachedPlayer(true), nullptr);
    sound.Play();
    // The failed attempts must leave neither a registered player nor a reference to the shared
    // device.
    EXPECT_EQ(CaaSoundDevice::Instance().PlayerCount(), 0u);
    EXPECT_EQ(CaaSoundDevice::Instance().RefCount(), 0);
}

TEST(WaveOutput, FormatAndSegmentLayout) {
    CaaWAVPlayer player;
    // 14700 samples of 2 bytes make a segment of 29400 bytes, or 333.33 ms, and three of them give
    // the returned 88200. The notify offsets lie a twentieth of a segment, 1470 bytes, into their
    // segments.
    EXPECT_EQ(player.SetFormat(1, 44100, 16, 3, 14700), 88200);
    EXPECT_EQ(player.m_format.blockAlign, 2);
    EXPECT_EQ(player.m_format.avgBytesPerSec, 88200u);
    EXPECT_EQ(player.m_bytesPerSegment, 29400);
    EXPECT_NEAR(player.m_segmentMs, 333.33, 0.01);
    EXPECT_EQ(player.m_notifyOffsets[0], 1470u);
    EXPECT_EQ(player.m_notifyOffsets[1], 30870u);
    EXPECT_EQ(player.m_notifyOffsets[2], 60270u);
    EXPECT_EQ(player.m_format.Bytes(), PcmFormat(1, 44100, 16));

    player.SetFormat(2, 44100, 16, 3, 14700);
    // The segment keeps its byte size in stereo, so 14700 counts samples over both channels, which
    // is 7350 frames of 4 bytes.
    EXPECT_EQ(player.m_bytesPerSegment, 29400);
    EXPECT_EQ(player.m_format.blockAlign, 4);

    EXPECT_FALSE(player.Open());
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.IsPlaying());
    // Close has to cope with a player that never opened, and with being called twice.
    player.Close();
    player.Close();

    CaaWAVFiller filler;
    std::int16_t samples[64];
    filler.Fill16(&player, samples, 64);
    // Only the sign and some variation are checked, so the filler may produce other values without
    // breaking the test.
    bool varied = false;
    for (std::int16_t s : samples) {
        EXPECT_GE(s, 0);
        varied |= s != samples[0];
    }
    EXPECT_TRUE(varied);
    // The bytes start at 1, so the zeros checked below must have been written by Fill8.
    BYTE bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    filler.Fill8(&player, bytes, 8);
    for (BYTE b : bytes)
        EXPECT_EQ(b, 0);
}

TEST(WaveSound, DamagedFilesAreReadWithinTheirBytes) {
    Bytes adpcm = PcmFormat(2, 8000, 4);
    adpcm[0] = 2;
    adpcm[16] = 4;
    adpcm.insert(adpcm.end(), {1, 2, 3, 4});
    const Bytes originals[] = {
        Riff({{"fmt ", PcmFormat(1, 8000, 8)}, {"fact", Bytes(4, 0)}, {"data", Samples(11)}}),
        Riff({{"LIST", Bytes(3, 'x')}, {"fmt ", adpcm}, {"data", Samples(6)}})};
    std::uint32_t seed = 777;
    // A fixed seed makes the same damage come up on each run, so a failing round can be repeated.
    // The result lies between 0 and 32767.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (const Bytes& original : originals)
        for (int round = 0; round < 500; ++round) {
            Bytes bytes = original;
            // Three bytes are overwritten, about half of them with 0xFF to produce huge or
            // negative sizes. Roughly a quarter of the files are also cut short, possibly down to
            // nothing.
            for (int i = 0; i < 3; ++i)
                bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next() % 2 ? 0xFF : next());
            if (next() % 4 == 0)
                bytes.resize(next() % bytes.size());
            CaaSoundWAV sound;
            // Refusing a damaged file is a valid outcome. Only an accepted one has to show a full
            // format record and no more samples than the file has bytes.
            if (LoadBytes(sound, bytes)) {
                EXPECT_GE(sound.FormatSize(), 18);
                EXPECT_LE(static_cast<std::size_t>(sound.DataSize()), bytes.size());
            }
        }
}

} // namespace caa_sound_test
