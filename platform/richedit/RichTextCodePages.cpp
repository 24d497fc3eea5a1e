// The code pages that rich-text streams name through their fonts' character sets. Windows-
// 1252 goes through the program's own conversion; others only ever come in, through the
// toolkit's converters.
#include "platform/system/CodePage.h"
#include "platform/qt/RichText.h"

#include <QStringDecoder>

namespace richtext {
namespace {

// Gives the name under which Qt's string decoder knows a code page. Windows-1252 is deliberately
// absent, and so is 0: both yield null, which sends DecodeBytes to the program's own conversion.
const char* CodePageName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 1361:
        return "johab";
    case 10000:
        return "macintosh";
    default:
        return nullptr;
    }
}

} // namespace

// Maps a font's character set number to a code page, for example 204 to 1251. An unlisted set
// gives 0, which the RTF reader takes as "use the document's own code page".
int CodePageOfCharSet(int charSet) {
    switch (charSet) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

QString DecodeBytes(const QByteArray& bytes, int codePage) {
    // The toolkit may know a name and still have no converter for it in this build, so the decoder
    // is checked before use.
    if (const char* name = codePage == 1252 ? nullptr : CodePageName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Reached for 1252, for unlisted pages and for pages without a converter, so that text always
    // comes back as something readable.
    std::u16string text;
    DecodeCodePage(CP_WINDOWS_1252,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), text);
    return QString::fromStdU16String(text);
}

// Returns the Windows-1252 byte for a UTF-16 unit, or -1 when there is no exact single byte for
// it.
int Windows1252Byte(char16_t c) {
    if (c < 0x80)
        return c;
    std::string out;
    bool lossy = false;
    EncodeCodePage(CP_WINDOWS_1252, std::u16string_view(&c, 1), out, &lossy);
    // The unsigned cast keeps high bytes positive: U+00E9 gives 233, where a signed char could
    // give -23 and look like a failure to callers testing for a negative result.
    return lossy || out.size() != 1 ? -1 : static_cast<unsigned char>(out[0]);
}

} // namespace richtext
