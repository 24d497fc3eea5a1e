// The control's traffic with the outside: its items as OLE objects, the clipboard,
// drag and drop, and links.
#include "platform/qt/RichEditEngine.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>

namespace richedit {
namespace {

// Carries the control's content across its border in both directions, with IDataObject as the
// common currency. Outgoing selections become a data object, from the owner's callback or
// DataForRange, and are then copied into a QMimeData. Incoming mime data is turned into a data
// object by DataFromMime, offered to the callback, and inserted by PasteFormat in the chosen
// format. A drop takes the same route as a paste, with m_dropping telling the two apart while Qt's
// base handler runs. Links are found by LinkAt from stored anchors or by a pattern over the
// block's text, and mouse events over them are reported as EN_LINK.
const char* const kObjectsMime = "application/x-upex-richedit-objects";

// The length is passed explicitly, so zero bytes inside binary data survive; the one-argument form
// would stop at the first. FromBytes does the same in the other direction.
QByteArray ToBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string FromBytes(const QByteArray& b) {
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Text for the clipboard: UTF-16 or Windows-1252, each with its terminating zero.
std::string UnicodeText(const QString& text) {
    std::string out;
    out.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        // The low byte goes first, whatever the host's byte order: U+20AC is written as AC 20.
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    out.append(2, '\0');
    return out;
}

QString FromUnicodeText(const std::string& bytes) {
    QString text;
    // Reads whole pairs, so an odd last byte is ignored and an empty string gives empty text. The
    // text ends at the first zero unit, or at the end of the bytes if there is none.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the unsigned casts a byte such as AC would be sign-extended and its set bits
        // would overwrite the high byte.
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

std::string AnsiText(const QString& text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (QChar c : text) {
        const int b = richtext::Windows1252Byte(c.unicode());
        // A character with no Windows-1252 byte is replaced by a question mark, so the output
        // keeps one byte per UTF-16 unit.
        out += b >= 0 ? static_cast<char>(b) : '?';
    }
    out += '\0';
    return out;
}

QString FromAnsiText(const std::string& bytes) {
    // Clipboard memory can be longer than the text in it, so whatever follows the first zero is
    // dropped before decoding. Text with no zero is taken whole.
    const std::size_t end = bytes.find('\0');
    return richtext::DecodeBytes(
        QByteArray::fromStdString(bytes.substr(0, end == std::string::npos ? bytes.size() : end)), 1252);
}

// A packed DIB of an image (the file's header left off).
DibPixels PixelsOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    DibPixels pixels;
    pixels.width = argb.width();
    pixels.height = argb.height();
    // Widened before multiplying, so the pixel count of a large image isn't computed in int.
    pixels.pixels.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        // Copied row by row through constScanLine, so the result is tightly packed whatever stride
        // the QImage uses.
        std::copy_n(row, pixels.width, pixels.pixels.data() + static_cast<std::size_t>(y) * pixels.width);
    }
    return pixels;
}

std::string DibOf(const QImage& image) {
    const std::vector<BYTE> dib = EncodePackedDib32(PixelsOf(image));
    return std::string(dib.begin(), dib.end());
}

// Asks the reader for the dimensions instead of decoding the whole picture. Data it can't read
// gives an invalid QSize, which callers must test for.
QSize ImageSize(const QByteArray& data, const char* format) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.size();
}

// Reads a little-endian 32-bit value at a byte offset, and gives 0 when fewer than four bytes are
// left there. A caller that must tell a real 0 from a short buffer has to check the size first.
std::int32_t LE32(const std::string& b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    // The top byte is shifted as unsigned, because shifting it as int could run into the sign bit.
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Finds web and mail addresses typed into the text.
const QRegularExpression& UrlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:\b(?:https?|ftp|file|mailto|news):|\bwww\.)[^\s<>"{}|\\^`]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Trailing punctuation closes the sentence, not the address.
int TrimUrl(const QString& text, int start, int length) {
    // Strips from the end one character at a time, so a match ending in ")." loses both.
    // Punctuation inside the address stays, because the loop stops at the first character not in
    // the set.
    while (length > 0 && QStringLiteral(".,;:!?)'").contains(text[start + length - 1]))
        --length;
    return length;
}

// Colours addresses as a display layer: a QSyntaxHighlighter puts its formats on the block's
// layout and leaves the document's own character formats alone. Typed addresses therefore don't
// become anchors, and LinkAt has to search the text again to find them.
class LinkHighlighter : public QSyntaxHighlighter {
public:
    explicit LinkHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {
        m_format.setFontUnderline(true);
        m_format.setForeground(QColor(0, 0, 255));
    }

protected:
    void highlightBlock(const QString& text) override {
        auto it = UrlPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // The same trimming as in LinkAt; if the two differed, the underlined part and the
            // part that reacts to the mouse would no longer agree.
            const int length =
                TrimUrl(text, static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()));
            setFormat(static_cast<int>(m.capturedStart()), length, m_format);
        }
    }

private:
    QTextCharFormat m_format;
};

} // namespace

// --- items -------------------------------------------------------------------------------------

HRESULT ItemObject::QueryInterface(REFIID riid, void** out) {
    if (!out)
        return E_POINTER;
    // IUnknown is answered with the IOleObject pointer, so that asking for it repeatedly gives the
    // same address, as COM identity requires. The static casts matter because the two interfaces
    // have different addresses within the object.
    if (riid == IID_IUnknown || riid == IID_IOleObject) {
        *out = static_cast<IOleObject*>(this);
        // The caller receives its own reference and must release it.
        AddRef();
        return S_OK;
    }
    if (riid == IID_IViewObject) {
        *out = static_cast<IViewObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ItemObject::Draw(DWORD drawAspect, HDC dc, const RECT* bounds) {
    if (drawAspect != DVASPECT_CONTENT)
        return E_INVALIDARG;
    if (!dc || !bounds)
        return E_POINTER;
    // Either extent may be negative, which means a mirrored rectangle. The item is rendered at the
    // absolute size, while the signed extents go to StretchDIBits, which does the mirroring.
    const int width = bounds->right - bounds->left;
    const int height = bounds->bottom - bounds->top;
    if (width == 0 || height == 0)
        return S_OK;
    const DibPixels pixels = PixelsOf(richtext::RenderItem(m_item, QSize(std::abs(width), std::abs(height))));
    const std::vector<BYTE> dib = EncodePackedDib32(pixels);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The pixels start 40 bytes in, right after the BITMAPINFOHEADER, since a 32-bit DIB of this
    // kind has no colour table. StretchDIBits returns the number of scan lines copied, so 0 counts
    // as failure.
    return StretchDIBits(dc, bounds->left, bounds->top, width, height, 0, 0, pixels.width, pixels.height,
                         dib.data() + 40, info, DIB_RGB_COLORS, SRCCOPY) > 0
               ? S_OK
               : E_FAIL;
}

ULONG ItemObject::Release() {
    // The count is kept in a local because m_refs can't be read once the object has deleted
    // itself.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ItemObject::GetUserClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_NULL;
    return S_OK;
}

std::u16string ItemObject::GetUserType() {
    return m_item.objectClass.toStdU16String();
}

CLIPFORMAT RtfFormat() {
    // Registered on the first call and cached. Registering the same name again yields the same
    // number, so the value can be compared with formats obtained elsewhere.
    static const CLIPFORMAT f = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CF_RTF));
    return f;
}

CLIPFORMAT RtfObjectsFormat() {
    static const CLIPFORMAT f = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CF_RETEXTOBJ));
    return f;
}

CLIPFORMAT PngFormat() {
    static const CLIPFORMAT f = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"PNG"));
    return f;
}

// Fills the item from the first usable picture format, trying PNG, then bitmaps, then the enhanced
// and the old metafile. The item is reset at the start, so its earlier content is lost even when
// the result is false.
bool PictureFromData(IDataObject* data, richtext::Item& item) {
    if (!data)
        return false;
    std::string bytes;
    item = richtext::Item();
    item.kind = richtext::ItemKind::Picture;
    if (data->GetDataBytes(PngFormat(), bytes) == S_OK && !bytes.empty()) {
        item.type = richtext::PictureType::Png;
        item.data = ToBytes(bytes);
        const QSize size = ImageSize(item.data, "PNG");
        if (!size.isValid())
            return false;
        item.source = size;
        item.goalTwips = QSize(richtext::PixelsToTwips(size.width()), richtext::PixelsToTwips(size.height()));
        return true;
    }
    // All three are parsed as packed DIBs, which suits DataFromMime: it stores the same DIB bytes
    // under CF_DIB and CF_BITMAP. An entry that is too short, unparsable or without a positive
    // size is passed over for the next. Twelve bytes is the smallest DIB header there is.
    for (CLIPFORMAT f : {CF_DIB, CF_DIBV5, CF_BITMAP}) {
        if (data->GetDataBytes(f, bytes) != S_OK || bytes.size() < 12)
            continue;
        DibLayout layout;
        if (!ParseDibHeader(bytes.data(), bytes.size(), layout))
            continue;
        const int w = layout.width;
        const int h = layout.height;
        if (w <= 0 || h <= 0)
            continue;
        item.type = richtext::PictureType::Dib;
        item.data = ToBytes(bytes);
        item.source = QSize(w, h);
        item.goalTwips = QSize(richtext::PixelsToTwips(w), richtext::PixelsToTwips(h));
        return true;
    }
    // The fixed part of an enhanced metafile header is at least 40 bytes up to the end of its
    // frame, and its first field must be 1, the header record's type.
    if (data->GetDataBytes(CF_ENHMETAFILE, bytes) == S_OK && bytes.size() >= 40 && LE32(bytes, 0) == 1) {
        // The header's frame is in hundredths of a millimetre.
        const int w = LE32(bytes, 32) - LE32(bytes, 24);
        const int h = LE32(bytes, 36) - LE32(bytes, 28);
        item.type = richtext::PictureType::Emf;
        item.data = ToBytes(bytes);
        // A frame outside these limits leaves both sizes unset, yet the picture is still accepted.
        // The upper limit also keeps the rounded twips well within int.
        if (w > 0 && h > 0 && w < 10'000'000 && h < 10'000'000) {
            item.source = QSize(w, h);
            // There are 2540 hundredths of a millimetre and 1440 twips to the inch, so a frame
            // 5080 wide becomes 2880 twips.
            item.goalTwips = QSize(qRound(w * 1440.0 / 2540.0), qRound(h * 1440.0 / 2540.0));
        }
        return true;
    }
    if (data->GetDataBytes(CF_METAFILEPICT, bytes) == S_OK && !bytes.empty()) {
        item.type = richtext::PictureType::Wmf;
        item.data = ToBytes(bytes);
        // No size is read from the old metafile; it gets a goal of one inch square, and its source
        // size stays as the reset left it.
        item.goalTwips = QSize(1440, 1440);
        return true;
    }
    return false;
}

// --- clipboard and drops -----------------------------------------------------------------------

IDataObject* RichEditWidget::DataForRange(const CHARRANGE& range) const {
    const int length = TextLength();
    const int s = std::clamp<int>(range.cpMin, 0, length);
    // A negative end means the end of the text, so {0, -1} is the whole document. Otherwise the
    // end is held between s and the length, so a reversed range such as {5, 2} becomes the empty
    // range 5 to 5.
    const int e = range.cpMax < 0 ? length : std::clamp<int>(range.cpMax, s, length);
    // The new object goes to the caller with its reference, and the caller must release it.
    auto* data = new MemoryDataObject();
    richtext::WriteOptions options;
    options.defaults = DefaultFormat();
    options.wholeDocument = false;
    const QByteArray rtf = richtext::WriteRtf(*document(), s, e, options);
    data->SetData(RtfObjectsFormat(), FromBytes(rtf));
    data->SetData(RtfFormat(), FromBytes(rtf));
    const QByteArray utf16 = richtext::WritePlainText(*document(), s, e, true);
    // The terminating zero is added here, two bytes for UTF-16 and one for the ANSI text below,
    // because clipboard text formats are zero-terminated.
    data->SetData(CF_UNICODETEXT, FromBytes(utf16) + std::string(2, '\0'));
    const QByteArray ansi = richtext::WritePlainText(*document(), s, e, false);
    data->SetData(CF_TEXT, FromBytes(ansi) + std::string(1, '\0'));
    // A picture alone goes out as a picture too, for programs that take no rich text.
    if (e == s + 1) {
        if (const ItemRecord* record = RecordAt(s)) {
            const richtext::Item& item = record->object->Item();
            switch (item.type) {
            case richtext::PictureType::Png:
                data->SetData(PngFormat(), FromBytes(item.data));
                break;
            case richtext::PictureType::Dib:
                data->SetData(CF_DIB, FromBytes(item.data));
                break;
            case richtext::PictureType::Emf:
                data->SetData(CF_ENHMETAFILE, FromBytes(item.data));
                break;
            default:
                break;
            }
        }
    }
    return data;
}

// The result is never null: without mime data it is an empty object. The caller owns it and must
// release it.
IDataObject* RichEditWidget::DataFromMime(const QMimeData* mime) const {
    auto* data = new MemoryDataObject();
    if (!mime)
        return data;
    if (mime->hasFormat(kObjectsMime))
        data->SetData(RtfObjectsFormat(), FromBytes(mime->data(kObjectsMime)));
    // The names are alternatives for the same content, so the first one present is used and the
    // rest are skipped.
    for (const char* type : {"text/rtf", "application/rtf", "text/richtext"}) {
        if (mime->hasFormat(type)) {
            data->SetData(RtfFormat(), FromBytes(mime->data(type)));
            break;
        }
    }
    if (mime->hasText()) {
        const QString text = mime->text();
        data->SetData(CF_UNICODETEXT, UnicodeText(text));
        data->SetData(CF_TEXT, AnsiText(text));
    }
    if (mime->hasFormat("image/png"))
        data->SetData(PngFormat(), FromBytes(mime->data("image/png")));
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            const std::string dib = DibOf(image);
            data->SetData(CF_DIB, dib);
            data->SetData(CF_BITMAP, dib);
        }
    }
    for (const char* type : {"image/x-emf", "image/emf"}) {
        if (mime->hasFormat(type)) {
            data->SetData(CF_ENHMETAFILE, FromBytes(mime->data(type)));
            break;
        }
    }
    if (mime->hasFormat("image/x-wmf"))
        data->SetData(CF_METAFILEPICT, FromBytes(mime->data("image/x-wmf")));
    // Anything else is offered under its own name, for an owner that wants it.
    for (const QString& type : mime->formats()) {
        const CLIPFORMAT f = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(type.toStdU16String().c_str()));
        std::string bytes;
        // Formats filled in above are kept, because a name is added only if its format has no data
        // yet. A registration that returns 0 is skipped.
        if (f && data->GetDataBytes(f, bytes) != S_OK)
            data->SetData(f, FromBytes(mime->data(type)));
    }
    return data;
}

bool RichEditWidget::CanPasteFrom(IDataObject* data, CLIPFORMAT format) const {
    // This must list the same formats as PasteFormat, or the control would offer to paste what it
    // can't insert, or refuse what it can. Here the order doesn't matter.
    const CLIPFORMAT own[] = {RtfObjectsFormat(), RtfFormat(),    CF_UNICODETEXT, CF_TEXT,
                              PngFormat(),        CF_DIB,         CF_DIBV5,       CF_BITMAP,
                              CF_ENHMETAFILE,     CF_METAFILEPICT};
    for (CLIPFORMAT f : own) {
        // Zero stands for any format. A specific format that isn't in the list matches nothing and
        // gives false.
        if (format != 0 && format != f)
            continue;
        FORMATETC fe;
        fe.cfFormat = f;
        if (data->QueryGetData(&fe) == S_OK)
            return true;
    }
    return false;
}

bool RichEditWidget::PasteFormat(IDataObject* data, CLIPFORMAT format) {
    if (format == 0) {
        // Here the order is the preference: rich text, then plain text, then pictures. Data with
        // both text and a PNG is therefore pasted as text. The first format on offer is final; if
        // inserting it fails, the later ones aren't tried.
        for (CLIPFORMAT f : {RtfObjectsFormat(), RtfFormat(), CF_UNICODETEXT, CF_TEXT, PngFormat(), CF_DIB,
                             CF_DIBV5, CF_BITMAP, CF_ENHMETAFILE, CF_METAFILEPICT}) {
            FORMATETC fe;
            fe.cfFormat = f;
            if (data->QueryGetData(&fe) == S_OK)
                return PasteFormat(data, f);
        }
        return false;
    }
    std::string bytes;
    if (data->GetDataBytes(format, bytes) != S_OK)
        return false;
    // textCursor returns a copy, so each branch that edits through it must hand it back with
    // setTextCursor to move the visible cursor.
    QTextCursor c = textCursor();
    if (format == RtfObjectsFormat() || format == RtfFormat()) {
        ReadRtfWithItems(c, ToBytes(bytes), false);
        setTextCursor(c);
        return true;
    }
    if (format == CF_UNICODETEXT || format == CF_TEXT) {
        const QString text = format == CF_UNICODETEXT ? FromUnicodeText(bytes) : FromAnsiText(bytes);
        // Both text formats are decoded to a QString first and passed on as UTF-16, so one
        // insertion path serves them. The length leaves out the terminating zero.
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        richtext::ReadPlainText(c, utf16, true, c.charFormat());
        setTextCursor(c);
        return true;
    }
    // The data is wrapped in an object holding just this format, so InsertPicture can't choose a
    // different one from the original.
    auto* single = new MemoryDataObject();
    single->SetData(format, bytes);
    const bool done = InsertPicture(single);
    single->Release();
    return done;
}

// Returns true also when the owner did the work itself, so true doesn't mean that this control
// changed the text. With no callback the format stays 0 and PasteFormat picks by preference.
bool RichEditWidget::Paste(IDataObject* data, DWORD reco) {
    if (isReadOnly() || !data)
        return false;
    CLIPFORMAT format = 0;
    HRESULT hr = S_OK;
    if (m_callback)
        hr = m_callback->QueryAcceptData(data, &format, reco, TRUE, nullptr);
    if (hr == S_FALSE)
        return true; // the owner took it
    if (hr != S_OK)
        return false;
    return PasteFormat(data, format);
}

bool RichEditWidget::canInsertFromMimeData(const QMimeData* source) const {
    if (isReadOnly())
        return false;
    // A temporary data object is built just to ask the question, and must be released on the
    // single way out below. The format the owner may name is not used here; any supported one will
    // do.
    IDataObject* data = DataFromMime(source);
    bool ok = true;
    if (m_callback) {
        CLIPFORMAT format = 0;
        ok = m_callback->QueryAcceptData(data, &format, m_dropping ? RECO_DROP : RECO_PASTE, FALSE,
                                         nullptr) == S_OK;
    }
    ok = ok && CanPasteFrom(data, 0);
    data->Release();
    return ok;
}

// Qt calls this for pastes and for drops, and nothing in the mime data tells which. The flag set
// by dropEvent supplies the reason passed to the owner.
void RichEditWidget::insertFromMimeData(const QMimeData* source) {
    IDataObject* data = DataFromMime(source);
    Paste(data, m_dropping ? RECO_DROP : RECO_PASTE);
    data->Release();
    ensureCursorVisible();
}

QMimeData* RichEditWidget::createMimeDataFromSelection() const {
    CHARRANGE range = Selection();
    IDataObject* data = nullptr;
    // The owner is asked first, and its object is used only if the call succeeds and really
    // delivers one. Otherwise the control builds its own. Either way the reference is held here
    // and released before returning.
    if (m_callback && m_callback->GetClipboardData(&range, RECO_COPY, &data) == S_OK && data) {
        // the owner's data object
    } else {
        data = DataForRange(range);
    }
    auto* mime = new QMimeData();
    std::string bytes;
    if (data->GetDataBytes(RtfObjectsFormat(), bytes) == S_OK)
        mime->setData(kObjectsMime, ToBytes(bytes));
    if (data->GetDataBytes(RtfFormat(), bytes) == S_OK) {
        // The same bytes go out under both names, since programs differ in which one they look
        // for.
        mime->setData("text/rtf", ToBytes(bytes));
        mime->setData("application/rtf", ToBytes(bytes));
    }
    // The Unicode text is preferred, and the ANSI text is decoded only when there is none, since
    // it may have lost characters.
    if (data->GetDataBytes(CF_UNICODETEXT, bytes) == S_OK)
        mime->setText(FromUnicodeText(bytes));
    else if (data->GetDataBytes(CF_TEXT, bytes) == S_OK)
        mime->setText(FromAnsiText(bytes));
    if (data->GetDataBytes(PngFormat(), bytes) == S_OK)
        mime->setData("image/png", ToBytes(bytes));
    if (data->GetDataBytes(CF_ENHMETAFILE, bytes) == S_OK)
        mime->setData("image/x-emf", ToBytes(bytes));
    data->Release();
    return mime;
}

namespace {

DWORD KeyState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    DWORD keys = 0;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    return keys;
}

DWORD EffectsOf(Qt::DropActions actions) {
    DWORD effects = 0;
    if (actions & Qt::CopyAction)
        effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        effects |= DROPEFFECT_LINK;
    return effects;
}

Qt::DropAction ActionOf(DWORD effect) {
    // Several bits may be set, but Qt takes a single action, so move wins over copy and copy over
    // link. An effect with none of them becomes IgnoreAction, which refuses the drop.
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

void RichEditWidget::dragMoveEvent(QDragMoveEvent* event) {
    // The base class goes first and may refuse the drag; the owner is then consulted only about a
    // drag that was accepted.
    QTextEdit::dragMoveEvent(event);
    if (!event->isAccepted() || !m_callback)
        return;
    // The effect starts as what the source allows, so an owner that leaves it untouched keeps
    // those choices.
    DWORD effect = EffectsOf(event->possibleActions());
    m_callback->GetDragDropEffect(FALSE, KeyState(event->modifiers(), event->buttons()), &effect);
    const Qt::DropAction action = ActionOf(effect);
    if (action == Qt::IgnoreAction)
        event->ignore();
    else
        event->setDropAction(action);
}

void RichEditWidget::dropEvent(QDropEvent* event) {
    if (m_callback) {
        DWORD effect = EffectsOf(event->possibleActions());
        // Unlike in dragMoveEvent, the owner is asked before the base class runs, because the base
        // handler is what inserts the data. A refusal has to return before it.
        m_callback->GetDragDropEffect(FALSE, KeyState(event->modifiers(), event->buttons()), &effect);
        const Qt::DropAction action = ActionOf(effect);
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
    }
    // The base handler calls canInsertFromMimeData and insertFromMimeData while it runs, so the
    // flag must be set around exactly this call. If it stayed set, later pastes would be reported
    // as drops.
    m_dropping = true;
    QTextEdit::dropEvent(event);
    m_dropping = false;
}

// --- links -------------------------------------------------------------------------------------

bool RichEditWidget::LinkAt(int position, CHARRANGE& range, QString& target) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        // Fragments are half-open: the position just after a fragment's last character belongs to
        // the next one.
        if (position < frag.position() || position >= frag.position() + frag.length())
            continue;
        if (frag.charFormat().isAnchor()) {
            // The field's text may run over several fragments with the same target.
            target = frag.charFormat().anchorHref();
            int s = frag.position();
            int e = frag.position() + frag.length();
            for (QTextBlock::iterator j = block.begin(); !j.atEnd(); ++j) {
                const QTextFragment f = j.fragment();
                if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != target)
                    continue;
                if (f.position() + f.length() == s)
                    s = f.position();
                if (f.position() == e)
                    e = f.position() + f.length();
            }
            range = CHARRANGE{s, e};
            return true;
        }
    }
    // A stored anchor has been looked for first and wins over an address in the text. The pattern
    // is tried only when automatic detection is on.
    if (!m_autoUrl)
        return false;
    const QString text = block.text();
    const int offset = position - block.position();
    auto it = UrlPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int start = static_cast<int>(m.capturedStart());
        const int length = TrimUrl(text, start, static_cast<int>(m.capturedLength()));
        // Matches are counted from the start of the block, so the range is shifted back to
        // document positions. With a block at 100 and an address at 4 of length 12, position 110
        // gives offset 10 and the range 104 to 116.
        if (offset >= start && offset < start + length) {
            range = CHARRANGE{block.position() + start, block.position() + start + length};
            target = text.mid(start, length);
            return true;
        }
    }
    return false;
}

bool RichEditWidget::SendLink(QMouseEvent* event, UINT message) {
    if (!(m_eventMask & ENM_LINK))
        return false;
    const QPoint p = event->position().toPoint();
    // The mouse point is relative to the viewport, while the layout works in document coordinates,
    // so the scroll offsets are added. ExactHit gives -1 where there is no text under the point,
    // instead of the nearest position.
    const int position = document()->documentLayout()->hitTest(
        QPointF(p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()), Qt::ExactHit);
    CHARRANGE range;
    QString target;
    if (position < 0 || !LinkAt(position, range, target))
        return false;
    Notification n;
    n.code = EN_LINK;
    n.message = message;
    n.wParam = KeyState(event->modifiers(), event->buttons());
    // The point is packed as in a Windows mouse message, x in the low word and y in the high one,
    // without the scroll offsets.
    n.lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
    n.range = range;
    Notify(n);
    return true;
}

void RichEditWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SendLink(event, event->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    // The base class gets the event whether or not a link was reported, so selection and cursor
    // placement work the same over links.
    QTextEdit::mousePressEvent(event);
}

void RichEditWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SendLink(event, WM_LBUTTONUP);
    QTextEdit::mouseReleaseEvent(event);
}

void RichEditWidget::mouseMoveEvent(QMouseEvent* event) {
    CHARRANGE range;
    QString target;
    const QPoint p = event->position().toPoint();
    const int position = document()->documentLayout()->hitTest(
        QPointF(p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value()), Qt::ExactHit);
    const bool link = position >= 0 && LinkAt(position, range, target);
    // The hand cursor appears over a link even if the owner hasn't asked for ENM_LINK; SendLink
    // checks that mask itself before notifying.
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (link)
        SendLink(event, WM_MOUSEMOVE);
    QTextEdit::mouseMoveEvent(event);
}

QSyntaxHighlighter* MakeLinkHighlighter(QTextDocument* document) {
    // The document becomes the highlighter's parent and deletes it along with itself. A caller
    // that deletes it earlier removes the link colouring.
    return new LinkHighlighter(document);
}

} // namespace richedit
