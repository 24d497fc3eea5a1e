// The rich-edit control's widget: Qt's text editor answering the control's messages, with
// its embedded items, its OLE side and its notifications. The window layer makes one per
// rich-edit window and hands it the messages the program sends.
#pragma once

#include "platform/richedit/Ole.h"
#include "platform/base/RichEdit.h"
#include "platform/qt/RichText.h"

#include <QTextEdit>

#include <functional>
#include <map>

class QMimeData;
class QSyntaxHighlighter;

namespace richedit {

// An embedded item as an OLE object: a picture, or an embedded object's stream kept as it
// came with the picture it shows. Nothing in it is ever run.
class ItemObject : public IOleObject, public IViewObject {
public:
    explicit ItemObject(richtext::Item item) : m_item(std::move(item)) {}
    ItemObject(const ItemObject&) = delete;
    ItemObject& operator=(const ItemObject&) = delete;

    const richtext::Item& Item() const { return m_item; }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    std::u16string GetUserType() override;
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT Draw(DWORD drawAspect, HDC dc, const RECT* bounds) override;

private:
    virtual ~ItemObject() = default;
    ULONG m_refs = 1;
    richtext::Item m_item;
};

// The first picture a data object offers (PNG, DIB, bitmap, enhanced or Windows
// metafile), as an item.
bool PictureFromData(IDataObject* data, richtext::Item& item);

// Underlines the web and mail addresses typed into a document, for the screen only.
QSyntaxHighlighter* MakeLinkHighlighter(QTextDocument* document);

// The formats the control registers: rich text with and without objects.
CLIPFORMAT RtfFormat();
CLIPFORMAT RtfObjectsFormat();
CLIPFORMAT PngFormat();

// A notification for the control's owner.
struct Notification {
    UINT code = 0;     // EN_CHANGE, EN_SELCHANGE, EN_LINK
    UINT message = 0;  // EN_LINK: the mouse message
    WPARAM wParam = 0; // EN_LINK: its key flags
    LPARAM lParam = 0; // EN_LINK: its position
    CHARRANGE range;   // EN_SELCHANGE: the selection; EN_LINK: the link's text
    WORD selectionType = 0;
};
using NotifyFn = std::function<void(const Notification&)>;

class RichEditWidget : public QTextEdit {
public:
    explicit RichEditWidget(DWORD style, QWidget* parent = nullptr);
    ~RichEditWidget() override;

    // Lets go of what the control's owner gave it (the OLE callback) and of its items' storage
    // when its window goes; the widget itself may go later.
    void Detach();

    // Answers a message the program sent the control; false when it is not one of its own.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void SetNotify(NotifyFn notify) { m_notify = std::move(notify); }

    // The link at a character position (an address typed in the text while detection is
    // on, or a hyperlink field), its range and target.
    bool LinkAt(int position, CHARRANGE& range, QString& target) const;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class OleImpl;
    class SiteImpl;
    struct ItemRecord {
        ItemObject* object = nullptr;
        IStorage* storage = nullptr;
        DWORD flags = 0;
        DWORD user = 0;
    };

    long StreamIn(UINT format, EDITSTREAM* stream);
    long StreamOut(UINT format, EDITSTREAM* stream);
    CHARRANGE Selection() const;
    void SetSelection(LONG first, LONG last);
    LONG TextLength() const;
    DWORD GetCharFormat(WPARAM which, CHARFORMAT2W* format) const;
    BOOL SetCharFormat(WPARAM which, const CHARFORMAT2W* format);
    DWORD GetParaFormat(PARAFORMAT2* format) const;
    BOOL SetParaFormat(const PARAFORMAT2* format);
    QTextCharFormat DefaultFormat() const;
    void SetReadOnly(bool readOnly);
    void ApplyDefaultToEmptyDocument();

    // Items.
    void AttachRecord(QTextImageFormat& format, ItemObject* object, IStorage* storage, DWORD flags);
    void ReadRtfWithItems(QTextCursor& cursor, const QByteArray& bytes, bool wholeDocument);
    void ReleaseRecords();
    std::vector<int> ItemPositions() const;
    const ItemRecord* RecordAt(int position) const;
    HRESULT InsertItem(ItemObject* object, IStorage* storage, LONG cp, DWORD flags, bool ask);
    bool InsertPicture(IDataObject* data);

    // Clipboard and drops.
    IDataObject* DataForRange(const CHARRANGE& range) const;
    IDataObject* DataFromMime(const QMimeData* mime) const;
    bool PasteFormat(IDataObject* data, CLIPFORMAT format);
    bool Paste(IDataObject* data, DWORD reco);
    bool CanPasteFrom(IDataObject* data, CLIPFORMAT format) const;

    void Notify(const Notification& n);
    void OnContentsChanged();
    void OnSelectionChanged();
    bool SendLink(QMouseEvent* event, UINT message);

    DWORD m_style;
    DWORD m_eventMask = 0;
    bool m_autoUrl = false;
    bool m_streaming = false;
    bool m_dropping = false;
    int m_revision = 0;
    CHARRANGE m_lastSelection{-1, -1};
    CHARFORMAT2W m_default;
    NotifyFn m_notify;
    IRichEditOleCallback* m_callback = nullptr;
    OleImpl* m_ole;
    SiteImpl* m_site;
    std::map<qulonglong, ItemRecord> m_records;
    qulonglong m_nextRecord = 1;
    QSyntaxHighlighter* m_linkHighlighter = nullptr;
    LONG m_textLimit = 0;
};

// Conversions between the control's format records and the document's formats.
constexpr DWORD kCharMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK |
                            CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR |
                            CFM_SUBSCRIPT | CFM_WEIGHT;
constexpr DWORD kParaMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                            PFM_NUMBERING | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_RTLPARA;
QColor ToColor(COLORREF c);
COLORREF FromColor(const QColor& c);
QString FaceOf(const CHARFORMAT2W& format);
void SetFace(CHARFORMAT2W& format, const QString& face);
// The mask bits on which two character formats differ.
DWORD CharDifference(const CHARFORMAT2W& a, const CHARFORMAT2W& b);
// Copies the masked fields of `change` into `target`.
void MergeCharFormat(CHARFORMAT2W& target, const CHARFORMAT2W& change);
CHARFORMAT2W CharFormatFromText(const QTextCharFormat& format, const CHARFORMAT2W& defaults);
void ApplyCharFormat(QTextCharFormat& format, const CHARFORMAT2W& change);
PARAFORMAT2 ParaFormatFromBlock(const QTextBlockFormat& format);
void ApplyParaFormat(QTextBlockFormat& format, const PARAFORMAT2& change);

} // namespace richedit
