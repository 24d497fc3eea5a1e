/*
 * Moves text between 8-bit bytes and UTF-16 units, and between streams, files, downloads and
 * global memory blocks. Reading collects raw bytes, cuts them at the first zero, converts them by
 * code page and appends one U+0000 to the wide stream; writing cuts at the first zero as well,
 * converts and adds a zero byte. Because both directions cut before they add, a text read and
 * written again does not gather terminators. The stream conversions take empty input as success
 * and leave the target's text as it was.
 */
#include "core/CxxTextFile.h"

#include "core/CxxFileSpec.h"
#include "core/CxxMemFile.h"
#include "core/CxxMemFileLoadOnline.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CFile.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
std::string_view UpToZero(std::string_view text) {
    std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::u16string_view UpToZero(std::u16string_view text) {
    std::size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// 8-bit text to wide text: up to the first zero, a UTF-8 byte-order mark skipped.
bool Decode(std::string_view bytes, UINT codePage, std::u16string& out) {
    // The cut comes before the mark test, so the UTF-8 bytes EF BB BF 41 00 42 give just "A".
    // Under another code page the mark is not looked for, and its bytes are converted like the
    // rest.
    bytes = UpToZero(bytes);
    if (codePage == CP_UTF8 && bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return DecodeCodePage(codePage, bytes, out);
}

bool Encode(std::u16string_view text, UINT codePage, std::string& out) {
    return EncodeCodePage(codePage, UpToZero(text), out);
}

// The text is handed over rather than copied when the stream is still empty.
void WriteWithTerminator(CxxTStringStream& out, std::u16string& text) {
    text.push_back(u'\0');
    // Replacing the text puts the read position at 0 and clears the end and failure states, so it
    // may stand in for a write only when the stream is already like that. Calling str() also
    // widens the stream for good, so WriteTextFile can no longer take its text as bytes.
    if (out.str().empty() && out.tellg() == 0 && out.good())
        out.str(std::move(text));
    else
        out.write(text.data(), text.size());
}
} // namespace

// outSize counts the terminator, and a text that does not fit is refused rather than cut: "abc"
// needs 4, and with 3 the result is false and out holds an empty string.
bool MultiByteToWideText(char16_t* out, const char* text, std::size_t outSize, UINT codePage) {
    if (!out || outSize == 0)
        return false;
    out[0] = 0;
    std::u16string wide;
    if (!text || !Decode(text, codePage, wide) || wide.size() + 1 > outSize)
        return false;
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
    return true;
}

// The result counts the terminator, so an empty text that converts gives 1 and 0 is left to mean
// failure, which WideToAnsiText relies on.
int WideToMultiByteText(char* out, const char16_t* text, std::size_t outSize, UINT codePage) {
    if (!out || outSize == 0)
        return 0;
    out[0] = 0;
    std::string narrow;
    if (!text || !Encode(text, codePage, narrow) || narrow.size() + 1 > outSize)
        return 0;
    std::memcpy(out, narrow.data(), narrow.size());
    out[narrow.size()] = 0;
    return static_cast<int>(narrow.size() + 1);
}

bool WideToAnsiText(char* out, const char16_t* text, std::size_t outSize) {
    return WideToMultiByteText(out, text, outSize, CP_ACP) > 0;
}

// Converts the whole stream wherever its read position stands. False means an exception, such as
// lack of memory; bytes that cannot be converted still give true.
bool NarrowStreamToWideStream(CxxTStringStream& out, CxxStringStream& in, UINT codePage) {
    try {
        const std::string& bytes = in.str();
        if (bytes.empty())
            return true;
        std::u16string wide;
        if (!Decode(bytes, codePage, wide))
            wide.clear(); // a failed conversion gives the terminator alone
        WriteWithTerminator(out, wide);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A wide "hi" with its U+0000 is three units: Encode drops the zero and the one added below makes
// three bytes, not four.
bool WideStreamToNarrowStream(CxxStringStream& out, CxxTStringStream& in, UINT codePage) {
    try {
        const std::u16string& text = in.str();
        if (text.empty())
            return true;
        std::string narrow;
        // An 8-bit code page gives a byte per unit: room for the terminator too, so that a
        // long text is not copied again to add it.
        if (codePage != CP_UTF8)
            narrow.reserve(text.size() + 1);
        if (!Encode(text, codePage, narrow))
            narrow.clear();
        narrow.push_back('\0');
        if (out.str().empty() && out.tellg() == 0 && out.good())
            out.str(std::move(narrow));
        else
            out.write(narrow.data(), narrow.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MemFileToWideStream(CxxTStringStream& out, CxxMemFile& memFile, UINT codePage) {
    try {
        if (memFile.GetSize() == 0)
            return true;
        std::string_view bytes(reinterpret_cast<const char*>(memFile.GetData()), memFile.GetSize());
        std::u16string wide;
        if (!Decode(bytes, codePage, wide))
            wide.clear();
        WriteWithTerminator(out, wide);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Gives the bytes as stored, zeros and byte-order mark included. Out is empty both for an empty
// file and after a failure, so only the result tells them apart.
bool ReadFileBytes(std::string& out, const CxxFileSpec& file) {
    out.clear();
    try {
        CFile in;
        if (file.IsEmpty() || !in.Open(file.GetPath(), CFile::modeRead | CFile::shareDenyNone))
            return false;
        // The length is a hint: a file that grows or shrinks meanwhile is read to its end.
        const ULONGLONG length = in.GetLength();
        if (length > out.max_size() - 1)
            return false;
        out.resize(static_cast<std::size_t>(length));
        std::size_t done = 0;
        while (done < out.size()) {
            // Read takes its count as a UINT, so a file of 2.5 GiB needs at least three calls; a
            // short read just goes round again.
            const std::size_t want = std::min<std::size_t>(out.size() - done, 1u << 30);
            const UINT n = in.Read(out.data() + done, static_cast<UINT>(want));
            // The file ended early: with 10 bytes reported and 7 read, done stays 7, the search
            // for more is skipped and the last resize drops the other 3.
            if (n == 0)
                break;
            done += n;
        }
        // The reported length was reached, but the file may have grown, so reading goes on until
        // nothing comes. With a length of 0 everything is read here.
        if (done == out.size()) {
            char more[4096];
            while (const UINT n = in.Read(more, sizeof more))
                out.append(more, n);
            done = out.size();
        }
        out.resize(done);
        return true;
    } catch (const CException&) {
        out.clear();
        return false;
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

bool ReadFileToNarrowStream(CxxStringStream& out, const CxxFileSpec& file) {
    std::string bytes;
    if (!ReadFileBytes(bytes, file))
        return false;
    try {
        if (out.str().empty())
            out.str(std::move(bytes));
        else
            out.write(bytes.data(), bytes.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteNarrowStreamToFile(CxxStringStream& in, const CxxFileSpec& file) {
    if (file.IsEmpty())
        return false;
    const std::string& bytes = in.str();
    return WriteFileAtomically(file.GetNativePath(), bytes.data(), bytes.size());
}

bool ReadTextFile(CxxTStringStream& out, const CxxFileSpec& file, UINT codePage) {
    CxxStringStream bytes;
    return ReadFileToNarrowStream(bytes, file) && NarrowStreamToWideStream(out, bytes, codePage);
}

bool ReadTextFileAnsi(CxxTStringStream& out, const CxxFileSpec& file) {
    return ReadTextFile(out, file, CP_ACP);
}

bool ReadTextFileUtf8(CxxTStringStream& out, const CxxFileSpec& file) {
    return ReadTextFile(out, file, CP_UTF8);
}

bool ReadTextFileByMessage(CxxTStringStream& out, UINT id) {
    CxxFileSpec file;
    file.SetFromMessage(id);
    return ReadTextFile(out, file, CP_UTF8);
}

namespace {
// Code pages in which ASCII text is its own bytes.
bool KeepsAscii(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP)
        codePage = GetACP();
    // A page not listed is not refused; WriteTextFile then takes the converting route.
    return codePage == CP_UTF8 || codePage == CP_WINDOWS_1252;
}
} // namespace

bool WriteTextFile(CxxTStringStream& in, const CxxFileSpec& file, UINT codePage) {
    std::string_view ascii;
    // NarrowText must be asked before anything calls str(), which gives up the bytes. The view
    // points into the stream, so the stream must stay unchanged until the writer is done.
    if (in.NarrowText(ascii) && KeepsAscii(codePage)) {
        // Held as bytes already: written as they are, up to a zero, with the terminator.
        if (file.IsEmpty())
            return false;
        AtomicFileWriter writer;
        if (!writer.Open(file.GetNativePath()))
            return false;
        // An empty stream gives an empty file without a terminator, and a failed write returns
        // before Commit.
        if (!ascii.empty() &&
            !(writer.Write(UpToZero(ascii).data(), UpToZero(ascii).size()) && writer.Write("", 1)))
            return false;
        return writer.Commit();
    }
    CxxStringStream bytes;
    return WideStreamToNarrowStream(bytes, in, codePage) && WriteNarrowStreamToFile(bytes, file);
}

bool WriteTextFileAnsi(CxxTStringStream& in, const CxxFileSpec& file) {
    return WriteTextFile(in, file, CP_ACP);
}

bool WriteTextFileUtf8(CxxTStringStream& in, const CxxFileSpec& file) {
    return WriteTextFile(in, file, CP_UTF8);
}

bool ReadTextUrl(CxxTStringStream& out, std::u16string_view address, UINT codePage,
                 const std::atomic<bool>* cancel) {
    CxxMemFile memFile;
    return LoadUrlToMemFile(memFile, address, cancel) && MemFileToWideStream(out, memFile, codePage);
}

bool ReadTextUrlUtf8(CxxTStringStream& out, std::u16string_view address, const std::atomic<bool>* cancel) {
    return ReadTextUrl(out, address, CP_UTF8, cancel);
}

// Returns a movable block that the caller must lock to read and has to release, or null for an
// empty stream or a failed allocation. The read position is left at the end.
HGLOBAL WideStreamToGlobalText(CxxTStringStream& in) {
    std::size_t n = CountStreamChars(in);
    in.seekg(n);
    if (n == 0)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * n + 2);
    if (!block)
        return nullptr;
    auto* p = static_cast<char16_t*>(GlobalLock(block));
    // The first str() may widen the stream, but n stays right because each held byte becomes one
    // unit.
    std::copy(in.str().begin(), in.str().begin() + static_cast<std::ptrdiff_t>(n), p);
    p[n] = 0;
    GlobalUnlock(block);
    return block;
}

HGLOBAL NarrowStreamToGlobalText(CxxStringStream& in) {
    std::size_t n = CountStreamChars(in);
    in.seekg(n);
    if (n == 0)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n + 1);
    if (!block)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(block));
    // Copied by count, so zeros inside the text are kept, and a stream already ending in a zero
    // gives a block ending in two.
    std::memcpy(p, in.str().data(), n);
    p[n] = 0;
    GlobalUnlock(block);
    return block;
}
