#include "platform/system/CodePage.h"

#include "platform/system/Utf.h"

namespace {
// Windows-1252 bytes 0x80 to 0x9F; every other byte is the character of the same code.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

UINT Resolve(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP ? GetACP() : codePage;
}

int Encode1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

UINT GetACP() {
    return CP_WINDOWS_1252;
}

bool IsCodePageSupported(UINT codePage) {
    UINT cp = Resolve(codePage);
    return cp == CP_WINDOWS_1252 || cp == CP_UTF8;
}

bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string& out) {
    out.clear();
    switch (Resolve(codePage)) {
    case CP_UTF8:
        out = Utf8ToUtf16(bytes);
        return true;
    case CP_WINDOWS_1252: {
        // Every byte is one character: the text is written in place, not appended to.
        out.resize(bytes.size());
        char16_t* p = out.data();
        for (unsigned char b : bytes)
            *p++ = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b);
        return true;
    }
    default:
        return false;
    }
}

bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string& out, bool* lossy) {
    out.clear();
    if (lossy)
        *lossy = false;
    switch (Resolve(codePage)) {
    case CP_UTF8:
        out = Utf16ToUtf8(text);
        return true;
    case CP_WINDOWS_1252: {
        // Texts of files run to hundreds of megabytes: the plain part of the text (most of
        // it, and all of a table of numbers) is narrowed in place without a check per byte
        // for room.
        std::size_t i = 0;
        out.resize(text.size());
        char* p = out.data();
        for (; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0x80)
                break;
            p[i] = static_cast<char>(c);
        }
        out.resize(i);
        for (; i < text.size(); ++i) {
            int b = Encode1252(text[i]);
            if (b < 0) {
                if (lossy)
                    *lossy = true;
                // A surrogate pair is one character and becomes one '?'.
                if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF)
                    ++i;
                b = '?';
            }
            out += static_cast<char>(b);
        }
        return true;
    }
    default:
        return false;
    }
}
