// Rich text on the toolkit's text document: the RTF reader and writer, plain-text
// streams, and the pictures and embedded objects that a stream carries. Used by the
// rich-edit control; nothing outside platform/ includes this header.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <functional>

namespace richtext {

// Code pages of the streams: the code page of a font character set (0 when the set names
// none); 8-bit text of a code page (Windows-1252 for any the toolkit lacks); the
// Windows-1252 byte of a character, or -1.
int CodePageOfCharSet(int charSet);
QString DecodeBytes(const QByteArray& bytes, int codePage);
int Windows1252Byte(char16_t c);

// Document units are pixels at 96 dots per inch, so one pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;
inline double TwipsToPixels(double twips) {
    return twips / kTwipsPerPixel;
}
inline int PixelsToTwips(double pixels) {
    return static_cast<int>(pixels * kTwipsPerPixel + (pixels < 0 ? -0.5 : 0.5));
}

// What the document's formats carry beyond the toolkit's own properties, so that a
// stream read and written again keeps what the editor does not show.
enum Property : int {
    kCharSet = QTextFormat::UserProperty + 1, // int: the font's character set
    kPitchAndFamily,                          // int: the font's pitch and family byte
    kOffsetTwips,                             // int: baseline offset, positive up
    kItemKind,                                // int, ItemKind: an embedded item character
    kItemRaw,                                 // QByteArray: the item's group exactly as read
    kPictureType,                             // int, PictureType
    kPictureData,                             // QByteArray: the picture's own bytes
    kPictureSource,                           // QSize: picw and pich as the stream gave them
    kGoalTwips,                               // QSize: the shown size in twips
    kObjectClass,                             // QString: an embedded object's class name
    kMapMode,                                 // int: a Windows metafile's mapping mode
    kItemId,                                  // qulonglong: the control's record of the item
    kItemFlags                                // int: the control's object flags
};

enum class ItemKind { None = 0, Picture = 1, Object = 2 };
enum class PictureType { Unknown = 0, Png, Jpeg, Dib, Emf, Wmf, Ddb };

// One picture or embedded object as a stream carries it.
struct Item {
    ItemKind kind = ItemKind::Picture;
    PictureType type = PictureType::Unknown;
    QByteArray data;     // the picture's bytes (for an object: its presentation picture)
    QSize source;        // picw, pich: pixels for bitmaps, 0.01 mm for metafiles
    QSize goalTwips;     // the size it is shown at
    int mapMode = 8;     // \wmetafileN
    QByteArray raw;      // the whole group as read; written back unchanged when present
    QString objectClass; // embedded objects only
};

// Draws a picture for the screen: bitmaps decoded, metafiles played at the size shown.
// A picture that cannot be drawn shows as a framed placeholder of its size; its bytes are
// kept whatever is shown.
QImage RenderItem(const Item& item, QSize pixels);
QSize ItemPixels(const Item& item);

// The image format of an item character: the item's properties, and an image resource
// in the document for the screen.
QTextImageFormat MakeItemFormat(QTextDocument* document, const Item& item);
bool ItemFromFormat(const QTextFormat& format, Item& item);
bool IsItemFormat(const QTextFormat& format);

struct ReadOptions {
    // Replace the whole document; a paragraph mark that ends the stream then closes the
    // document's last paragraph instead of opening a new empty one.
    bool wholeDocument = true;
    // Face and size used where the stream names no font; the stream's own defaults
    // (\deff, 12 points) win where it has them.
    QTextCharFormat defaults;
    // Called for every item character made, before it is inserted (the control attaches
    // its object record).
    std::function<void(QTextImageFormat&)> onItem;
};

struct ReadResult {
    bool rtf = false; // the bytes began with an RTF header; else they were read as text
    int items = 0;    // pictures and objects inserted
};

// Inserts the stream at the cursor, replacing its selection. Bytes that are not RTF are
// inserted as Windows-1252 text. Damage is never fatal: unknown destinations are
// skipped, unbalanced groups end with the data, and what was read stays.
ReadResult ReadRtf(QTextCursor& cursor, const QByteArray& bytes, const ReadOptions& options);

struct WriteOptions {
    // Face and size written where the document's text carries none.
    QTextCharFormat defaults;
    // The whole document: its last paragraph is closed with a paragraph mark too, which a
    // reader of a whole document takes as the end. A part (for the clipboard) ends without.
    bool wholeDocument = true;
};

// The RTF of the characters from..to (to < 0: the end). Items with a kept group are
// written back byte for byte.
QByteArray WriteRtf(const QTextDocument& document, int from, int to, const WriteOptions& options);

// Plain text: Windows-1252 (unicode false) or UTF-16 little-endian; paragraphs end with
// CR LF, the last one without; items are left out.
QByteArray WritePlainText(const QTextDocument& document, int from, int to, bool unicode);
// Inserts plain text at the cursor in the given format; CR LF, CR and LF each end a
// paragraph.
void ReadPlainText(QTextCursor& cursor, const QByteArray& bytes, bool unicode, const QTextCharFormat& format);

} // namespace richtext
