/*
 * Offers the Windows clipboard calls on top of Qt's clipboard. Data the program sets is copied out
 * of its handle into a map by format, and the whole map is published again as one set of MIME data
 * after each addition. Reading goes the other way: it asks the desktop's clipboard, not the map,
 * and wraps the converted bytes in a new handle that lives until the clipboard is closed. Setting,
 * emptying and fetching work only between OpenClipboard and CloseClipboard, and all of the calls
 * are refused where windows may not be used.
 */
#include "platform/windows/Clipboard.h"

#include "platform/system/CodePage.h"
#include "platform/metafile/MetaFile.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The clipboard is the user-interface thread's, as the desktop's is.
struct State {
    bool open = false;
    // What the program gave since it emptied the clipboard, by format.
    std::map<UINT, std::string> given;
    // Cleared by OpenClipboard. While it is false, `given` still holds what an earlier opening
    // left.
    bool emptied = false;
    // Handles handed out by GetClipboardData, freed when the clipboard is closed.
    std::vector<HGLOBAL> blocks;
    std::vector<HENHMETAFILE> metafiles;
};

State& Clip() {
    static State state;
    return state;
}

UINT PngFormat() {
    // Registered once, on first use; the number is then compared with the formats callers pass in.
    static const UINT f = RegisterClipboardFormatW(u"PNG");
    return f;
}

// Publishing offers the metafile under both names; reading takes the first one that is present.
const char* const kEmfTypes[] = {"image/x-emf", "image/emf"};

QClipboard* Board() {
    EnsureQtApplication();
    // Null when the running application is not a QApplication, so callers have to check the
    // result.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::clipboard() : nullptr;
}

std::string BytesOfBlock(HGLOBAL block) {
    // The copy covers the whole block, so text may carry bytes behind its closing zero; the two
    // functions below cut them off. A block that cannot be locked gives an empty string.
    const std::size_t size = GlobalSize(block);
    const void* p = GlobalLock(block);
    if (!p)
        return {};
    std::string bytes(static_cast<const char*>(p), size);
    GlobalUnlock(block);
    return bytes;
}

// The new block belongs to the caller. It is freed here only when it cannot be locked and filled.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

// Text blocks end at their first zero; a block without one ends at its end.
QString UnicodeOfBlock(const std::string& bytes) {
    // Two bytes make one character, and an odd last byte is dropped. Eight bytes holding A, B,
    // zero, C give four characters, cut at the zero to "AB".
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return QString::fromStdU16String(text);
}

QString AnsiOfBlock(const std::string& bytes) {
    const std::string text(bytes.c_str(), std::min(bytes.size(), std::strlen(bytes.c_str())));
    std::u16string wide;
    DecodeCodePage(CP_WINDOWS_1252, text, wide);
    return QString::fromStdU16String(wide);
}

QByteArray ToBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// setMimeData replaces all that the clipboard held and takes ownership of `mime`, so each call has
// to build every format again.
void Publish() {
    QClipboard* board = Board();
    if (!board)
        return;
    auto* mime = new QMimeData;
    const State& s = Clip();
    // Unicode text is preferred, since the ANSI form can hold only the characters of its code
    // page.
    if (auto it = s.given.find(CF_UNICODETEXT); it != s.given.end())
        mime->setText(UnicodeOfBlock(it->second));
    else if (auto a = s.given.find(CF_TEXT); a != s.given.end())
        mime->setText(AnsiOfBlock(a->second));
    for (const auto& [format, bytes] : s.given) {
        if (format == CF_UNICODETEXT || format == CF_TEXT)
            continue;
        if (format == CF_ENHMETAFILE) {
            for (const char* type : kEmfTypes)
                mime->setData(type, ToBytes(bytes));
        } else if (format == PngFormat()) {
            mime->setData("image/png", ToBytes(bytes));
        } else if (format == CF_DIB) {
            // Other programs take bitmaps as BMP files: the file header before the packed DIB.
            QByteArray file("BM", 2);
            // The BMP file header is 14 bytes: "BM", the file size, four zero bytes, and the
            // offset of the pixels.
            const quint32 size = static_cast<quint32>(bytes.size() + 14);
            file.append(reinterpret_cast<const char*>(&size), 4);
            file.append(4, '\0');
            quint32 offset = 14;
            // The pixels follow the info header, any colour masks and the colour table of 4 bytes
            // an entry. With a 40-byte header and no colour count, 24 bits give 14 + 40 = 54, and
            // 8 bits give 14 + 40 + 256 * 4 = 1078. Compression 3 adds 12 bytes of masks to a
            // 40-byte header.
            if (bytes.size() >= 40) {
                quint32 header = 0, colours = 0;
                quint16 bits = 0;
                std::memcpy(&header, bytes.data(), 4);
                std::memcpy(&bits, bytes.data() + 14, 2);
                std::memcpy(&colours, bytes.data() + 32, 4);
                quint32 compression = 0;
                std::memcpy(&compression, bytes.data() + 16, 4);
                const quint32 masks = (compression == 3 && header == 40) ? 12 : 0;
                const quint32 table = colours ? colours : (bits <= 8 ? (1u << bits) : 0);
                offset += header + masks + table * 4;
            }
            file.append(reinterpret_cast<const char*>(&offset), 4);
            file.append(ToBytes(bytes));
            mime->setData("image/bmp", file);
        } else {
            // Other formats travel under their registered name; one without a name is not
            // published.
            const std::u16string name = GetClipboardFormatName(format);
            if (!name.empty())
                mime->setData(QString::fromStdU16String(name), ToBytes(bytes));
        }
    }
    board->setMimeData(mime);
}

void FreeHandedOut() {
    State& s = Clip();
    for (HGLOBAL b : s.blocks)
        GlobalFree(b);
    for (HENHMETAFILE m : s.metafiles)
        DeleteEnhMetaFile(m);
    // The lists are emptied so that the next closing does not free the same handles again.
    s.blocks.clear();
    s.metafiles.clear();
}

// The bytes of a format as the desktop's clipboard holds it now; false when it is not there.
bool BytesOnBoard(UINT format, std::string& bytes) {
    QClipboard* board = Board();
    const QMimeData* mime = board ? board->mimeData() : nullptr;
    if (!mime)
        return false;
    if (format == CF_UNICODETEXT || format == CF_TEXT) {
        if (!mime->hasText())
            return false;
        const std::u16string text = mime->text().toStdU16String();
        if (format == CF_UNICODETEXT) {
            // The closing zero is included, as readers of a text block look for it: "AB" gives 6
            // bytes.
            bytes.assign(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
        } else {
            EncodeCodePage(CP_WINDOWS_1252, text, bytes);
            bytes.push_back('\0');
        }
        return true;
    }
    if (format == CF_ENHMETAFILE) {
        for (const char* type : kEmfTypes) {
            if (mime->hasFormat(type)) {
                const QByteArray data = mime->data(type);
                bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
                return true;
            }
        }
        return false;
    }
    if (format == PngFormat()) {
        if (mime->hasFormat("image/png")) {
            const QByteArray data = mime->data("image/png");
            bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
            return true;
        }
        // A program may offer a picture without PNG data; it is then encoded here.
        if (mime->hasImage()) {
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            QByteArray data;
            QBuffer buffer(&data);
            if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
                return false;
            bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
            return true;
        }
        return false;
    }
    if (format == CF_DIB) {
        if (!mime->hasFormat("image/bmp"))
            return false;
        const QByteArray data = mime->data("image/bmp");
        // Undoes what Publish adds: the 14-byte file header is cut off, leaving the packed DIB.
        // Data with nothing behind the header is refused.
        if (data.size() <= 14 || !data.startsWith("BM"))
            return false;
        bytes.assign(data.constData() + 14, static_cast<std::size_t>(data.size() - 14));
        return true;
    }
    const std::u16string name = GetClipboardFormatName(format);
    const QString type = QString::fromStdU16String(name);
    if (name.empty() || !mime->hasFormat(type))
        return false;
    const QByteArray data = mime->data(type);
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

} // namespace

BOOL OpenClipboard(HWND) {
    // The toolkit's clipboard is the user-interface thread's: another thread finds it held.
    if (!winqt::MayUseWindows())
        return FALSE;
    State& s = Clip();
    // A second opening fails until the first is closed; openings are not counted.
    if (s.open)
        return FALSE;
    s.open = true;
    s.emptied = false;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!winqt::MayUseWindows())
        return FALSE;
    State& s = Clip();
    if (!s.open)
        return FALSE;
    s.open = false;
    // Handles from GetClipboardData end here, so a caller must copy what it needs before closing.
    FreeHandedOut();
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!winqt::MayUseWindows())
        return FALSE;
    State& s = Clip();
    if (!s.open)
        return FALSE;
    // Both sides are cleared: the program's own copies, so that a later Publish does not bring
    // them back, and the desktop's clipboard.
    s.given.clear();
    s.emptied = true;
    if (QClipboard* board = Board())
        board->clear();
    return TRUE;
}

// On success the handle is used up: its contents are copied and it is freed, so the returned value
// serves only as a sign of success. When null is returned the handle still belongs to the caller.
HANDLE SetClipboardData(UINT format, HANDLE hData) {
    if (!winqt::MayUseWindows())
        return nullptr;
    State& s = Clip();
    if (!s.open || !hData || format == 0)
        return nullptr;
    // Without EmptyClipboard the program adds to what it gave before, never to another
    // program's data.
    if (!s.emptied) {
        s.given.clear();
        s.emptied = true;
    }
    std::string bytes;
    if (format == CF_ENHMETAFILE) {
        auto emf = static_cast<HENHMETAFILE>(hData);
        // The first call only asks for the size; 0 means the metafile cannot be read.
        const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
        if (size == 0)
            return nullptr;
        bytes.resize(size);
        GetEnhMetaFileBits(emf, size, reinterpret_cast<BYTE*>(bytes.data()));
        DeleteEnhMetaFile(emf);
    } else {
        // Anything but a memory block is refused, and stays the caller's.
        if (!GlobalLock(hData))
            return nullptr;
        GlobalUnlock(hData);
        bytes = BytesOfBlock(hData);
        GlobalFree(hData);
    }
    // Setting a format twice keeps only the later data.
    s.given[format] = std::move(bytes);
    Publish();
    return hData;
}

HANDLE GetClipboardData(UINT format) {
    if (!winqt::MayUseWindows())
        return nullptr;
    State& s = Clip();
    if (!s.open)
        return nullptr;
    std::string bytes;
    if (!BytesOnBoard(format, bytes))
        return nullptr;
    if (format == CF_ENHMETAFILE) {
        HENHMETAFILE emf =
            SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
        if (emf)
            s.metafiles.push_back(emf);
        return emf;
    }
    HGLOBAL block = BlockOf(bytes);
    // The clipboard keeps ownership, so the caller must not free the handle.
    if (block)
        s.blocks.push_back(block);
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (!winqt::MayUseWindows())
        return FALSE;
    // Needs no open clipboard. It makes the full conversion and drops the bytes, so a yes means
    // the data could really be read.
    std::string bytes;
    return BytesOnBoard(format, bytes) ? TRUE : FALSE;
}
