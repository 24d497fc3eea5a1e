// Writes the seed corpora of the fuzz targets with the project's own writers, so that the
// fuzzers start from files of the shapes the program makes:
//   fuzz_seeds <folder> [<reproducers>]
// makes <folder>/<target>/<seed> for every target, and with a second folder also the
// damaged files of known faults that the writers can be made to write (they were saved
// under tests/fuzz/reproducers from there).
#include "core/CxxArchiveMem.h"
#include "core/CxxDynamic.h"
#include "core/CxxEval.h"
#include "core/CxxSID.h"
#include "core/DibHelpers.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicDIB.h"
#include "media/CaaSound.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/GlobalMemory.h"
#include "platform/system/Utf.h"
#include "views/movie/CjeMovie.h"
#include "tests/common/RichEditSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Folder that Seed writes below. main sets it from the first argument before a seeder runs, and
// MediaListSeeds points it at the reproducers' folder for one file and then puts it back.
fs::path g_root;
// Counts calls of Seed, so a reproducer written through Seed is included.
int g_written = 0;

// Writes one file as <root>/<target>/<name>. Binary mode keeps the bytes as they are, and
// truncation lets a second run into the same folder replace the earlier seeds. Two seeds with the
// same target and name would overwrite each other, so names must differ within a target.
void Seed(const char* target, const std::string& name, const void* data, std::size_t size) {
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    ++g_written;
}
// The length comes from the string, not from a terminator, so this form also carries archive bytes
// with zeros in them, as MediaListSeeds passes them.
void Seed(const char* target, const std::string& name, const std::string& text) {
    Seed(target, name, text.data(), text.size());
}

// --- archive: every registered class, default-made and stored as a document stores it ------
void ArchiveSeeds() {
    // The creators form a linked list, so a class gets its seed by being registered and nothing
    // here has to name it.
    for (CxxDynamic* creator = CxxDynamic::First(); creator; creator = creator->Next()) {
        try {
            CxxCreatedObject object = creator->CreateOwned();
            if (!object)
                continue;
            // A new archive for each class keeps the seed to a single object, with nothing an
            // earlier class wrote in front of it. m_storing has to be set before the write.
            CxxArchiveMem ar;
            ar.m_storing = true;
            // The object is handed over together with its creator's type name. When the write
            // reports failure the class is skipped, so a half-written stream never becomes a seed.
            if (!ar.TryWriteObject(object.get(), creator->GetTypeName()))
                continue;
            Seed("archive_fuzzer", creator->GetClassName(), ar.GetData(), ar.GetSize());
        } catch (...) {
            // An exception costs only the class that threw it: the loop goes on with the next
            // creator and the exit code stays the same.
            std::fprintf(stderr, "fuzz_seeds: %s cannot be stored default-made\n", creator->GetClassName());
        }
    }
}

// A media list with two items; and, as a reproducer, the list naming one item twice (the
// second a back-reference to the first), the shape of a damaged document.
void MediaListSeeds(const char* reproducers) {
    // The list holds plain pointers, which is what lets the code below put one item into it twice.
    CaaMediaManager manager;
    manager.m_list.push_back(new CaaSoundWAV);
    manager.m_list.push_back(new CaaSoundWAV);
    // The manager is captured by reference, so each call stores the list as it stands at that
    // moment. The archive is new on each call, because one that had already met these items could
    // write them as back-references. The string is built with an explicit length since the bytes
    // may contain zeros.
    auto store = [&manager] {
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.WriteObject(&manager, CaaMediaManager::Creator().GetTypeName());
        return std::string(reinterpret_cast<const char*>(ar.GetData()), ar.GetSize());
    };
    Seed("archive_fuzzer", "CaaMediaManager-two-sounds", store());
    if (!reproducers)
        return;
    // The second item is remembered before its slot is overwritten with the first. Without putting
    // it back after the store, the manager would go on naming one item twice and the other not at
    // all.
    CaaMedia* second = manager.m_list.back();
    manager.m_list.back() = manager.m_list.front();
    const std::string twice = store();
    manager.m_list.back() = second;
    // Seed knows only g_root, so the reproducer is sent to the other folder by swapping the root
    // around this one call. If it were not restored, all later seeds would land among the
    // reproducers.
    const fs::path saved = g_root;
    g_root = reproducers;
    Seed("archive_fuzzer", "media-list-item-twice", twice);
    g_root = saved;
}

// --- RTF: what the control's writer makes of formatted text ---------------------------------
void RtfSeeds() {
    // Between them the sources use a symbol font, a colour, alignment, indents, superscript, a
    // Unicode escape with its fallback character, a hex escape, a tab, a line break and a
    // hyperlink field.
    const char* sources[] = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 "
        "Symbol;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\b Bold\\b0 , \\i italic\\i0 , \\cf1 red\\cf0 , {\\f1 a}\\par\\pard\\li360 x\\super "
        "2\\nosupersub "
        "\\u8364? \\'e9\\tab end\\par}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard\\fs36 Large{\\field{\\*\\fldinst HYPERLINK "
        "\"https://example.org/\"}{\\fldrslt link}}\\par\\pard\\fi-360\\li720 item\\line next\\par}",
    };
    // Declared before the control, which uses it as its parent window, so that it is destroyed
    // after the control.
    ControlHost host;
    CRichEditCtrl ctrl;
    ctrl.Create(ES_MULTILINE, RECT{0, 0, 400, 300}, &host, 1);
    int i = 0;
    for (const char* rtf : sources) {
        // The text goes in and is streamed out again, so the seed is the control's own wording of
        // the RTF and not the source above. One control serves all sources, as streaming in
        // replaces its content.
        StreamInString(ctrl, SF_RTF, rtf);
        Seed("rtf_fuzzer", "written-" + std::to_string(i++) + ".rtf", StreamOutString(ctrl, SF_RTF));
    }
    // The picture is a PNG in hex digits inside a \pict group. The goal sizes are in twips, so 300
    // asks for 15 points a side whatever the pixel size.
    const std::string picture =
        "{\\rtf1\\ansi\\pard before {\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 " +
        Hex(SmallPng()) + "} after\\par}";
    StreamInString(ctrl, SF_RTF, picture);
    Seed("rtf_fuzzer", "picture.rtf", StreamOutString(ctrl, SF_RTF));
}

// --- pictures ------------------------------------------------------------------------------
HGLOBAL MakeDib(int width, int height, int bits) {
    // Up to 8 bits a pixel is an index into a table of 2^bits colours: 2, 16 or 256 entries.
    // Deeper bitmaps carry their colours in the pixels and get no table.
    const UINT colours = bits <= 8 ? 1u << bits : 0;
    // Rows are padded to whole 32-bit units. A row of 5 pixels at 24 bits is 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes; at 1 bit it still takes 4 bytes.
    const UINT stride = ((static_cast<UINT>(width) * bits + 31) / 32) * 4;
    // Header, colour table and pixels lie in one block without gaps. For 5 x 3 at 8 bits that is
    // 40 + 1024 + 24 = 1088 bytes.
    const std::size_t size = sizeof(BITMAPINFOHEADER) + colours * 4 + stride * static_cast<UINT>(height);
    // GHND gives a movable, zero-filled block, so it must be locked to get a pointer. It is
    // returned unlocked and the caller frees it.
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(block));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = stride * static_cast<UINT>(height);
    header.biClrUsed = colours;
    std::memcpy(p, &header, sizeof header);
    // Table entries are blue, green, red and a reserved byte, which keeps the zero from the
    // allocation. The products wrap at 256: entry 7 has blue 259 - 256 = 3.
    for (UINT c = 0; c < colours; ++c) {
        p[sizeof header + c * 4 + 0] = static_cast<std::uint8_t>(c * 37);
        p[sizeof header + c * 4 + 1] = static_cast<std::uint8_t>(c * 91);
        p[sizeof header + c * 4 + 2] = static_cast<std::uint8_t>(255 - c);
    }
    std::uint8_t* pixels = p + sizeof header + colours * 4;
    // A fixed pattern makes the seeds the same on every run. It covers the padding at the row ends
    // as well as the pixels.
    for (UINT i = 0; i < stride * static_cast<UINT>(height); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    GlobalUnlock(block);
    return block;
}

// Write callback: user is the Bytes vector set as cb.userData, and successive pieces are appended
// in the order they come. Returning count reports the whole piece as taken.
UINT AppendBytes(void* user, const void* bytes, UINT count) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const std::uint8_t*>(bytes),
                static_cast<const std::uint8_t*>(bytes) + count);
    return count;
}

void DibSeeds() {
    // The depths cover bitmaps with a colour table (1, 4, 8) and without one (24, 32). Five pixels
    // in a row leave padding at every depth but 32.
    for (int bits : {1, 4, 8, 24, 32}) {
        HGLOBAL block = MakeDib(5, 3, bits);
        Bytes file;
        StreamCallbacks cb;
        cb.userData = &file;
        cb.write = AppendBytes;
        if (WriteDibThroughCallbacks(cb, block))
            Seed("dib_fuzzer", "bits" + std::to_string(bits) + ".bmp", file.data(), file.size());
        // The block is freed whether or not the writer succeeded; only the seed depends on the
        // result.
        GlobalFree(block);
    }
}

// A recorded picture using the kinds of record the program writes: shapes, text, pens and
// brushes, an inverting mix, a bitmap copied in.
void MetafileSeeds() {
    // The frame is in hundredths of a millimetre, so the picture is 20 mm by 15 mm.
    const RECT frame{0, 0, 2000, 1500};
    // No file name means the metafile is kept in memory. The description is two strings ended by
    // an empty one: the literal's own terminator supplies the second closing zero.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"seed\0picture\0");
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 90, 200));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 5, 5, 60, 40);
    Ellipse(dc, 10, 20, 70, 60);
    const POINT triangle[] = {{0, 0}, {40, 10}, {10, 50}};
    Polygon(dc, triangle, 3);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 70, 55);
    // R2_NOT inverts what lies under the shape whatever the pen and brush. The normal mix is put
    // back so that the text and bitmap records follow under the usual one.
    SetROP2(dc, R2_NOT);
    Rectangle(dc, 20, 20, 30, 30);
    SetROP2(dc, R2_COPYPEN);
    TextOutW(dc, 4, 4, u"Ab1", 3);
    // At 24 bits MakeDib writes no colour table, so the pixels start right after the header. The
    // offset passed below holds only for such depths; at 8 bits or fewer the table would have to
    // be added.
    HGLOBAL dib = MakeDib(4, 4, 24);
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(dib));
    StretchDIBits(dc, 30, 30, 16, 16, 0, 0, 4, 4,
                  reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER), info,
                  DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(dib);
    GlobalFree(dib);
    PatBlt(dc, 0, 0, 8, 8, DSTINVERT);
    // The old pen and brush go back first because an object must not be deleted while it is
    // selected, and this has to happen before the close, which ends the device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    if (HENHMETAFILE emf = CloseEnhMetaFile(dc)) {
        // The first call, without a buffer, only returns the size needed; the second fills the
        // vector.
        const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
        Bytes bytes(size);
        GetEnhMetaFileBits(emf, size, bytes.data());
        Seed("metafile_fuzzer", "recorded.emf", bytes.data(), bytes.size());
        // The bitmap target also runs its input through both metafile decoders and decodes the
        // bitmaps the records carry, so it gets the same picture.
        Seed("dib_fuzzer", "recorded.emf", bytes.data(), bytes.size());
        DeleteEnhMetaFile(emf);
    }

    // A Windows metafile: header, a pen, a rectangle, a line, text and the end record.
    std::vector<WORD> words = {1, 9, 0x0300, 0, 0, 0, 0, 0, 0};
    // Appends one record: its size in words, low half first, the function number and the
    // parameters. The size counts its own two words and the function, so a line with two
    // parameters has size 5.
    auto record = [&](WORD function, std::vector<WORD> params) {
        const DWORD size = static_cast<DWORD>(3 + params.size());
        words.push_back(static_cast<WORD>(size & 0xFFFF));
        words.push_back(static_cast<WORD>(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
    };
    // Parameters of these records stand in reverse of the drawing call's order. The rectangle's
    // {40, 30, 5, 5} is bottom, right, top, left, and the text's last two numbers are y, then x.
    record(META_SETWINDOWORG, {0, 0});
    record(META_SETWINDOWEXT, {100, 100});
    record(0x02FA /* create pen */, {PS_SOLID, 1, 0, 0x00FF, 0});
    // Objects are numbered in the order they are created; the pen is the first, so it is 0.
    record(META_SELECTOBJECT, {0});
    record(0x041B /* rectangle */, {40, 30, 5, 5});
    record(META_MOVETO, {0, 0});
    record(META_LINETO, {90, 90});
    record(0x0521 /* text out */, {2, 'A' | ('b' << 8), 10, 10});
    record(META_EOF, {});
    DWORD total = static_cast<DWORD>(words.size());
    // The header was laid down with zeros because these values are known only now. The size is in
    // words, header included: 9 + 49 = 58 here. One object is created, and the largest record is
    // the pen with 3 + 5 = 8 words. A change to the records above must be carried into the last
    // two by hand.
    words[3] = static_cast<WORD>(total & 0xFFFF);
    words[4] = static_cast<WORD>(total >> 16);
    words[5] = 1;
    words[6] = 8;
    // The size is given in bytes, two for each word.
    Seed("metafile_fuzzer", "drawn.wmf", words.data(), words.size() * 2);
    Seed("dib_fuzzer", "drawn.wmf", words.data(), words.size() * 2);
}

// --- tables: what the table writer writes, with the separators the reader is given ---------
void SidSeeds() {
    CxxSID sid;
    // Three columns of four rows. This comes first, since the lines below index columns 0 to 2 and
    // rows 0 to 3 directly.
    sid.SetSize(3, 4);
    sid.m_columns[0].m_timeColumn = true;
    sid.m_columns[0].m_units = u"s";
    sid.m_columns[1].m_units = u"m";
    // The cells include an exponent, an empty cell and, in the last column, a comma, quote marks
    // and a line break: the characters that also separate, quote or end cells in a table.
    const char16_t* cells[4][3] = {{u"0", u"1.5", u"a"},
                                   {u"0.1", u"-2e3", u"with, comma"},
                                   {u"0.2", u"", u"\"quoted\""},
                                   {u"0.3", u"7", u"line\nbreak"}};
    // The literal is laid out by row, the table by column, hence the swapped indexes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            sid.m_columns[c].m_values[r] = cells[r][c];
    struct Form {
        const char* name;
        const char16_t* separator;
        bool quote;
    } forms[] = {{"table.csv", u",", false}, {"table.tsv", u"\t", false}, {"quoted.csv", u",", true}};
    // The same table is written three times, so the seeds differ only in separator and quoting.
    // The writer's UTF-16 text is saved as UTF-8.
    for (const Form& f : forms) {
        CxxTStringStream out;
        sid.WriteRows(out, CxxTString(f.separator), CxxTString(u"\r\n"), f.quote);
        Seed("sid_fuzzer", f.name, Utf16ToUtf8(out.str()));
    }
}

// --- formulas: shown as the editor shows them after parsing --------------------------------
void EvalSeeds() {
    const char16_t* formulas[] = {u"1 + 2 * 3",
                                  u"(2 * 2 * (1 + 42) + -0.76) / (-(3 * 3))",
                                  u"sin(30) + cos(60)^2",
                                  u"sqrt(16) - abs(-3) + ln(2.5) * log(100)",
                                  u"2^3^2 - 5.87e-3",
                                  u"pi * e",
                                  u"asin(0.5) + atan(1) / 3"};
    int i = 0;
    for (const char16_t* formula : formulas) {
        CxxEval eval;
        eval.SetText(CxxTString(formula));
        // Starts as the typed text, so a formula the parser refuses still becomes a seed, just
        // without being rewritten from its tokens.
        CxxTString shown(formula);
        if (eval.ParseText())
            eval.JoinTokenTexts(shown);
        Seed("eval_fuzzer", "formula-" + std::to_string(i++), Utf16ToUtf8(shown));
    }
}

// --- the online index, in its documented form ----------------------------------------------
void OnlineIndexSeeds() {
    // This index has CRLF line ends, a base address line, entries relative to it and one absolute
    // entry, with folders between them. The second has the other first line, bare LF, no base
    // address and no folder.
    Seed("online_index_fuzzer", "index.txt",
         "uPEXIndex\r\n1.01\r\nAutumn edition\r\n@https://samples.example/upex/\r\nramp,@ramp-data\r\n"
         ";FOLDER;Motion\r\ncart,@motion/cart.upx\r\nswing,https://other.example/swing.upx\r\n"
         ";FOLDER;Heat\r\ncooling,@heat/cooling.upx\r\n");
    Seed("online_index_fuzzer", "old.txt",
         "VexloraIndex\n1.00\nSpring\nfirst,https://samples.example/a.upx\n");
}

// --- movie: movies of the shapes the program reads, written by the movie's own writer --------
CaaPicDIB* SeedPicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Builds the picture by loading a one-colour BMP from memory. The file must be wound back
    // after the write, or the load would start at its end. The picture is made with new and passes
    // to the caller.
    auto* pic = new CaaPicDIB;
    const Bytes bmp = SolidBmp(w, h, 3780, r, g, b);
    CxxMemFile mem;
    mem.Write(bmp.data(), static_cast<UINT>(bmp.size()));
    mem.Seek(0);
    pic->LoadFromMemFile(mem);
    pic->m_storage = kStorageInDocument;
    return pic;
}

// The path starts from the home rectangle, and each station lies 40 further right and 10 further
// down. For {0, 30, 16, 46} the first is {40, 40, 56, 56} and the third {120, 60, 136, 76}. The
// movement is left in mode 0; callers that want another set it afterwards.
CjrMovieAnim* SeedRunner(const RECT& rect, int stations, int endBehaviour) {
    auto* anim = new CjrMovieAnim;
    anim->SetHomeRect(rect);
    anim->m_movement.m_path.m_pathRect = rect;
    for (int i = 1; i <= stations; ++i)
        anim->m_movement.m_path.m_stations.push_back(
            RECT{rect.left + 40 * i, rect.top + 10 * i, rect.right + 40 * i, rect.bottom + 10 * i});
    anim->m_movement.m_change.m_mode = 0;
    anim->m_movement.m_change.m_endBehaviour = endBehaviour;
    return anim;
}

// The movie is given its item's media as context and then serialised directly. The stream
// therefore starts with the movie's own data, unlike the archive seeds, which go through a call
// that takes a type name.
void SeedMovie(const std::string& name, CjeMMovie& item) {
    item.m_movie.SetObjectsContext(&item.m_movieMedia);
    CxxArchiveMem ar;
    ar.m_storing = true;
    item.m_movie.Serialize(ar);
    Seed("movie_fuzzer", name, ar.GetData(), ar.GetSize());
}

void MovieSeeds() {
    // The movie classes are registered before the first movie is built or stored.
    CjrRegisterMovieClasses();
    CjeMMovie::Creator();
    {
        CjeMMovie empty;
        SeedMovie("empty.jrm", empty);
    }
    {
        // A backdrop, a still object and two animated ones: one running along its path through
        // three bouncing frames, one placed by input 1 and shown only inside a range of input 2.
        CjeMMovie scene;
        scene.m_movie.m_title = u"Scene";
        // Four inputs, so that the indexes 1 and 2 used by the second animated object lie within
        // the count.
        scene.m_movie.m_inputCount = 4;
        scene.m_movie.m_backdrop.SetPicture(SeedPicture(64, 48, 150, 200, 250));
        auto* still = new CjrMovieVOB;
        still->SetHomeRect(RECT{2, 2, 20, 20});
        scene.m_movie.AddObject(still);
        CjrMovieAnim* runner = SeedRunner(RECT{0, 30, 16, 46}, 3, 1);
        // Slots 0 and 1 stay empty and the three frames follow in slots 2 to 4. Each frame is
        // entered in m_owned as well as in its slot.
        runner->m_frames.m_media.m_media.assign({nullptr, nullptr});
        for (std::uint8_t c : {40, 120, 200}) {
            CaaPicDIB* frame = SeedPicture(8, 8, c, 0, 0);
            runner->m_frames.m_media.m_media.push_back(frame);
            runner->m_frames.m_media.m_owned.push_back(frame);
        }
        runner->m_frames.m_media.m_bounce = 1;
        runner->m_frames.m_media.m_repeats = 2;
        runner->m_frames.m_change.m_mode = 0;
        scene.m_movie.AddObject(runner);
        CjrMovieAnim* placed = SeedRunner(RECT{40, 0, 56, 16}, 4, 2);
        // Replaces the mode 0 that SeedRunner set, so the position follows the input.
        placed->m_movement.m_change.m_mode = 1;
        placed->m_movement.m_change.m_inputIndex = 1;
        placed->m_movement.m_change.m_scale = 25;
        placed->m_visibility.m_mode = 2;
        placed->m_visibility.m_range.m_inputIndex = 2;
        placed->m_visibility.m_range.m_lower = 20;
        placed->m_visibility.m_range.m_upper = 80;
        placed->m_visibility.m_range.m_enterFromAbove = 0;
        scene.m_movie.AddObject(placed);
        SeedMovie("scene.jrm", scene);
    }
    {
        // Rates from the difference of two inputs, a still frame in slot 0 and events from
        // start and stop tests.
        CjeMMovie rates;
        rates.m_movie.m_inputCount = 2;
        // The home rectangle begins at negative coordinates. With end behaviour 0 here, and 1 and
        // 2 in the scene, the seeds use three different values.
        CjrMovieAnim* anim = SeedRunner(RECT{-10, -10, 30, 30}, 2, 0);
        CaaPicDIB* rest = SeedPicture(4, 4, 0, 0, 255);
        // One picture fills slots 0 and 2 with an empty slot between. It stands in two slots but
        // is entered in m_owned only once.
        anim->m_frames.m_media.m_media.assign({rest, nullptr, rest});
        anim->m_frames.m_media.m_owned.push_back(rest);
        anim->m_frames.m_media.m_restFrame = 0;
        anim->m_movement.m_change.m_mode = 2;
        // -1 names no single input: it goes with the rate taken from the difference of the two.
        anim->m_movement.m_change.m_inputIndex = -1;
        // The period falls from 500 ms at the lower end to 10 ms at the upper, so a larger value
        // runs the movement faster.
        anim->m_movement.m_change.m_periodAtLowerMs = 500;
        anim->m_movement.m_change.m_periodAtUpperMs = 10;
        anim->m_movement.m_event.m_mode = 3;
        anim->m_movement.m_event.m_start.m_test = 1;
        anim->m_movement.m_event.m_start.m_value = 60;
        // Only the stop test is given an input here; the start test keeps its default one.
        anim->m_movement.m_event.m_stop.m_inputIndex = 1;
        anim->m_movement.m_event.m_stop.m_test = 0;
        anim->m_movement.m_event.m_stop.m_value = 10;
        rates.m_movie.AddObject(anim);
        SeedMovie("rates-and-events.jrm", rates);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder> [<reproducers>]\n");
        return 2;
    }
    // Both the root folder and the start-up must be in place before the first seeder, as the
    // seeders write through g_root and use the project's classes.
    g_root = argv[1];
    FuzzStartOnce();
    ArchiveSeeds();
    // A null pointer tells the seeder that no reproducer was asked for; the ordinary seed is
    // written either way.
    MediaListSeeds(argc == 3 ? argv[2] : nullptr);
    RtfSeeds();
    DibSeeds();
    MetafileSeeds();
    SidSeeds();
    EvalSeeds();
    OnlineIndexSeeds();
    MovieSeeds();
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, argv[1]);
    return 0;
}
