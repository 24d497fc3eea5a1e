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
#include "media/CaaSound.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/metafile/MetaFile.h"
#include "platform/metafile/MetaFileDC.h"
#include "platform/system/GlobalMemory.h"
#include "platform/system/Utf.h"
#include "tests/common/RichEditSupport.h"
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

fs::path g_root;
int g_written = 0;

void Seed(const char* target, const std::string& name, const void* data, std::size_t size) {
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    ++g_written;
}
void Seed(const char* target, const std::string& name, const std::string& text) {
    Seed(target, name, text.data(), text.size());
}

// --- archive: every registered class, default-made and stored as a document stores it ------
void ArchiveSeeds() {
    for (CxxDynamic* creator = CxxDynamic::First(); creator; creator = creator->Next()) {
        try {
            CxxCreatedObject object = creator->CreateOwned();
            if (!object)
                continue;
            CxxArchiveMem ar;
            ar.m_storing = true;
            if (!ar.TryWriteObject(object.get(), creator->GetTypeName()))
                continue;
            Seed("archive_fuzzer", creator->GetClassName(), ar.GetData(), ar.GetSize());
        } catch (...) {
            std::fprintf(stderr, "fuzz_seeds: %s cannot be stored default-made\n", creator->GetClassName());
        }
    }
}

// A media list with two items; and, as a reproducer, the list naming one item twice (the
// second a back-reference to the first), the shape of a damaged document.
void MediaListSeeds(const char* reproducers) {
    CaaMediaManager manager;
    manager.m_list.push_back(new CaaSoundWAV);
    manager.m_list.push_back(new CaaSoundWAV);
    auto store = [&manager] {
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.WriteObject(&manager, CaaMediaManager::Creator().GetTypeName());
        return std::string(reinterpret_cast<const char*>(ar.GetData()), ar.GetSize());
    };
    Seed("archive_fuzzer", "CaaMediaManager-two-sounds", store());
    if (!reproducers)
        return;
    CaaMedia* second = manager.m_list.back();
    manager.m_list.back() = manager.m_list.front();
    const std::string twice = store();
    manager.m_list.back() = second;
    const fs::path saved = g_root;
    g_root = reproducers;
    Seed("archive_fuzzer", "media-list-item-twice", twice);
    g_root = saved;
}

// --- RTF: what the control's writer makes of formatted text ---------------------------------
void RtfSeeds() {
    const char* sources[] = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 "
        "Symbol;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\b Bold\\b0 , \\i italic\\i0 , \\cf1 red\\cf0 , {\\f1 a}\\par\\pard\\li360 x\\super "
        "2\\nosupersub "
        "\\u8364? \\'e9\\tab end\\par}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard\\fs36 Large{\\field{\\*\\fldinst HYPERLINK "
        "\"https://example.org/\"}{\\fldrslt link}}\\par\\pard\\fi-360\\li720 item\\line next\\par}",
    };
    ControlHost host;
    CRichEditCtrl ctrl;
    ctrl.Create(ES_MULTILINE, RECT{0, 0, 400, 300}, &host, 1);
    int i = 0;
    for (const char* rtf : sources) {
        StreamInString(ctrl, SF_RTF, rtf);
        Seed("rtf_fuzzer", "written-" + std::to_string(i++) + ".rtf", StreamOutString(ctrl, SF_RTF));
    }
    const std::string picture =
        "{\\rtf1\\ansi\\pard before {\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 " +
        Hex(SmallPng()) + "} after\\par}";
    StreamInString(ctrl, SF_RTF, picture);
    Seed("rtf_fuzzer", "picture.rtf", StreamOutString(ctrl, SF_RTF));
}

// --- pictures ------------------------------------------------------------------------------
HGLOBAL MakeDib(int width, int height, int bits) {
    const UINT colours = bits <= 8 ? 1u << bits : 0;
    const UINT stride = ((static_cast<UINT>(width) * bits + 31) / 32) * 4;
    const std::size_t size = sizeof(BITMAPINFOHEADER) + colours * 4 + stride * static_cast<UINT>(height);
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
    for (UINT c = 0; c < colours; ++c) {
        p[sizeof header + c * 4 + 0] = static_cast<std::uint8_t>(c * 37);
        p[sizeof header + c * 4 + 1] = static_cast<std::uint8_t>(c * 91);
        p[sizeof header + c * 4 + 2] = static_cast<std::uint8_t>(255 - c);
    }
    std::uint8_t* pixels = p + sizeof header + colours * 4;
    for (UINT i = 0; i < stride * static_cast<UINT>(height); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    GlobalUnlock(block);
    return block;
}

UINT AppendBytes(void* user, const void* bytes, UINT count) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const std::uint8_t*>(bytes),
                static_cast<const std::uint8_t*>(bytes) + count);
    return count;
}

void DibSeeds() {
    for (int bits : {1, 4, 8, 24, 32}) {
        HGLOBAL block = MakeDib(5, 3, bits);
        Bytes file;
        StreamCallbacks cb;
        cb.userData = &file;
        cb.write = AppendBytes;
        if (WriteDibThroughCallbacks(cb, block))
            Seed("dib_fuzzer", "bits" + std::to_string(bits) + ".bmp", file.data(), file.size());
        GlobalFree(block);
    }
}

// A recorded picture using the kinds of record the program writes: shapes, text, pens and
// brushes, an inverting mix, a bitmap copied in.
void MetafileSeeds() {
    const RECT frame{0, 0, 2000, 1500};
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
    SetROP2(dc, R2_NOT);
    Rectangle(dc, 20, 20, 30, 30);
    SetROP2(dc, R2_COPYPEN);
    TextOutW(dc, 4, 4, u"Ab1", 3);
    HGLOBAL dib = MakeDib(4, 4, 24);
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(dib));
    StretchDIBits(dc, 30, 30, 16, 16, 0, 0, 4, 4,
                  reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER), info,
                  DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(dib);
    GlobalFree(dib);
    PatBlt(dc, 0, 0, 8, 8, DSTINVERT);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    if (HENHMETAFILE emf = CloseEnhMetaFile(dc)) {
        const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
        Bytes bytes(size);
        GetEnhMetaFileBits(emf, size, bytes.data());
        Seed("metafile_fuzzer", "recorded.emf", bytes.data(), bytes.size());
        Seed("dib_fuzzer", "recorded.emf", bytes.data(), bytes.size());
        DeleteEnhMetaFile(emf);
    }

    // A Windows metafile: header, a pen, a rectangle, a line, text and the end record.
    std::vector<WORD> words = {1, 9, 0x0300, 0, 0, 0, 0, 0, 0};
    auto record = [&](WORD function, std::vector<WORD> params) {
        const DWORD size = static_cast<DWORD>(3 + params.size());
        words.push_back(static_cast<WORD>(size & 0xFFFF));
        words.push_back(static_cast<WORD>(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
    };
    record(META_SETWINDOWORG, {0, 0});
    record(META_SETWINDOWEXT, {100, 100});
    record(0x02FA /* create pen */, {PS_SOLID, 1, 0, 0x00FF, 0});
    record(META_SELECTOBJECT, {0});
    record(0x041B /* rectangle */, {40, 30, 5, 5});
    record(META_MOVETO, {0, 0});
    record(META_LINETO, {90, 90});
    record(0x0521 /* text out */, {2, 'A' | ('b' << 8), 10, 10});
    record(META_EOF, {});
    DWORD total = static_cast<DWORD>(words.size());
    words[3] = static_cast<WORD>(total & 0xFFFF);
    words[4] = static_cast<WORD>(total >> 16);
    words[5] = 1;
    words[6] = 8;
    Seed("metafile_fuzzer", "drawn.wmf", words.data(), words.size() * 2);
    Seed("dib_fuzzer", "drawn.wmf", words.data(), words.size() * 2);
}

// --- tables: what the table writer writes, with the separators the reader is given ---------
void SidSeeds() {
    CxxSID sid;
    sid.SetSize(3, 4);
    sid.m_columns[0].m_timeColumn = true;
    sid.m_columns[0].m_units = u"s";
    sid.m_columns[1].m_units = u"m";
    const char16_t* cells[4][3] = {{u"0", u"1.5", u"a"},
                                   {u"0.1", u"-2e3", u"with, comma"},
                                   {u"0.2", u"", u"\"quoted\""},
                                   {u"0.3", u"7", u"line\nbreak"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            sid.m_columns[c].m_values[r] = cells[r][c];
    struct Form {
        const char* name;
        const char16_t* separator;
        bool quote;
    } forms[] = {{"table.csv", u",", false}, {"table.tsv", u"\t", false}, {"quoted.csv", u",", true}};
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
        CxxTString shown(formula);
        if (eval.ParseText())
            eval.JoinTokenTexts(shown);
        Seed("eval_fuzzer", "formula-" + std::to_string(i++), Utf16ToUtf8(shown));
    }
}

// --- the online index, in its documented form ----------------------------------------------
void OnlineIndexSeeds() {
    Seed("online_index_fuzzer", "index.txt",
         "uPEXIndex\r\n1.01\r\nAutumn edition\r\n@https://samples.example/upex/\r\nramp,@ramp-data\r\n"
         ";FOLDER;Motion\r\ncart,@motion/cart.upx\r\nswing,https://other.example/swing.upx\r\n"
         ";FOLDER;Heat\r\ncooling,@heat/cooling.upx\r\n");
    Seed("online_index_fuzzer", "old.txt",
         "VexloraIndex\n1.00\nSpring\nfirst,https://samples.example/a.upx\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder> [<reproducers>]\n");
        return 2;
    }
    g_root = argv[1];
    FuzzStartOnce();
    ArchiveSeeds();
    MediaListSeeds(argc == 3 ? argv[2] : nullptr);
    RtfSeeds();
    DibSeeds();
    MetafileSeeds();
    SidSeeds();
    EvalSeeds();
    OnlineIndexSeeds();
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, argv[1]);
    return 0;
}
