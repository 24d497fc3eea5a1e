/*
 * Presents a QTextEdit as a Windows rich edit control: callers send EM_ and WM_ messages with
 * Win32 structures, and HandleMessage turns them into cursor and document operations. Text and
 * formatting live in the QTextDocument, while the COM side of an embedded item lives in m_records,
 * tied to its character by an id in the character format. m_default supplies what a text format
 * leaves open. Loading a whole text replaces document and records together and raises m_streaming,
 * which holds notifications back. Detach lets go of the owner, the callback and the COM objects
 * before the widget is destroyed.
 */
#include "platform/qt/RichEditEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cstring>

namespace richedit {

// --- the OLE side of the widget ----------------------------------------------------------------

// The site and the OLE interface are handed out with references and may outlive the
// widget; once it is gone they answer as a control without a window would.
class RichEditWidget::SiteImpl : public CountedInterface<IOleClientSite, IID_IOleClientSite> {};

// The widget holds the first reference of each.
class RichEditWidget::OleImpl : public CountedInterface<IRichEditOle, IID_IRichEditOle> {
public:
    explicit OleImpl(RichEditWidget* w) : m_w(w) {}
    void Detach() { m_w = nullptr; }

    HRESULT GetClientSite(IOleClientSite** site) override {
        if (!site)
            return E_POINTER;
        if (!m_w || !m_w->m_site)
            return E_FAIL;
        *site = m_w->m_site;
        (*site)->AddRef();
        return S_OK;
    }

    // Counts item characters by walking the document, so a deleted item drops out even while its
    // record is still in m_records.
    LONG GetObjectCount() override { return m_w ? static_cast<LONG>(m_w->ItemPositions().size()) : 0; }

    // Finds an item by index in document order, by character position, or as the first one in the
    // selection, and fills the caller's structure from its record. With REO_IOB_USE_CP object->cp
    // is an input and must be set; on success it is overwritten with the position found. When
    // nothing matches, the structure stays untouched.
    HRESULT GetObject(LONG iob, REOBJECT* object, DWORD flags) override {
        if (!object || !m_w)
            return E_INVALIDARG;
        const std::vector<int> positions = m_w->ItemPositions();
        int position = -1;
        const CHARRANGE sel = m_w->Selection();
        if (iob == REO_IOB_SELECTION) {
            for (int p : positions) {
                if (p >= sel.cpMin && p < sel.cpMax) {
                    position = p;
                    break;
                }
            }
        } else if (iob == REO_IOB_USE_CP) {
            if (std::find(positions.begin(), positions.end(), object->cp) != positions.end())
                position = object->cp;
        } else if (iob >= 0 && iob < static_cast<LONG>(positions.size())) {
            position = positions[static_cast<std::size_t>(iob)];
        }
        const ItemRecord* record = position >= 0 ? m_w->RecordAt(position) : nullptr;
        if (!record)
            return E_INVALIDARG;
        object->cp = position;
        object->clsid = CLSID_NULL;
        object->poleobj = nullptr;
        object->pstg = nullptr;
        object->polesite = nullptr;
        const richtext::Item& item = record->object->Item();
        const QSize goal = item.goalTwips.isEmpty()
                               ? QSize(richtext::PixelsToTwips(richtext::ItemPixels(item).width()),
                                       richtext::PixelsToTwips(richtext::ItemPixels(item).height()))
                               : item.goalTwips;
        // Twips become hundredths of a millimetre: an inch is 1440 of the one and 2540 of the
        // other, so a goal width of 720 gives 1270.
        object->sizel.cx = qRound(goal.width() * 2540.0 / 1440.0);
        object->sizel.cy = qRound(goal.height() * 2540.0 / 1440.0);
        object->dvaspect = DVASPECT_CONTENT;
        object->dwFlags = record->flags;
        if (position >= sel.cpMin && position < sel.cpMax)
            object->dwFlags |= REO_SELECTED;
        object->dwUser = record->user;
        // Pointers handed out from here on carry a reference of their own, which the caller must
        // release. Those not asked for stay null, as does pstg for a record without a storage.
        if (flags & REO_GETOBJ_POLEOBJ) {
            object->poleobj = record->object;
            object->poleobj->AddRef();
        }
        if ((flags & REO_GETOBJ_PSTG) && record->storage) {
            object->pstg = record->storage;
            object->pstg->AddRef();
        }
        if (flags & REO_GETOBJ_POLESITE) {
            object->polesite = m_w->m_site;
            object->polesite->AddRef();
        }
        return S_OK;
    }

    // Accepts an ItemObject only, because InsertItem builds the document's image format from the
    // item data inside it; another implementation of the interface fails the cast and is refused.
    HRESULT InsertObject(REOBJECT* object) override {
        if (!object || !object->poleobj || !m_w)
            return E_INVALIDARG;
        auto* item = dynamic_cast<ItemObject*>(object->poleobj);
        if (!item)
            return E_INVALIDARG;
        return m_w->InsertItem(item, object->pstg, object->cp, object->dwFlags, true);
    }

    HRESULT GetClipboardData(CHARRANGE* range, DWORD, IDataObject** data) override {
        if (!range || !data || !m_w)
            return E_INVALIDARG;
        *data = m_w->DataForRange(*range);
        return *data ? S_OK : E_FAIL;
    }

    HRESULT InPlaceDeactivate() override { return S_OK; }

private:
    // Not a counted reference: the widget must call Detach before it goes, and from then on the
    // methods see null and answer without it.
    RichEditWidget* m_w;
};

// --- the widget --------------------------------------------------------------------------------

RichEditWidget::RichEditWidget(DWORD style, QWidget* parent)
    : QTextEdit(parent), m_style(style), m_ole(new OleImpl(this)), m_site(new SiteImpl()) {
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(2);
    const QFont font = QApplication::font();
    m_default.dwMask = kCharMask;
    m_default.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    // Character heights are in twentieths of a point, so a 9 point font gives 180. A font set in
    // pixels reports -1 as its point size and falls back to 200, which is 10 points.
    m_default.yHeight = font.pointSizeF() > 0 ? qRound(font.pointSizeF() * 20) : 200;
    m_default.wWeight = 400;
    SetFace(m_default, font.family());
    document()->setDefaultFont(font);
    ApplyDefaultToEmptyDocument();
    if (style & ES_READONLY)
        SetReadOnly(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    if (!(style & ES_MULTILINE))
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_revision = document()->revision();
    connect(document(), &QTextDocument::contentsChanged, this, [this] { OnContentsChanged(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { OnSelectionChanged(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { OnSelectionChanged(); });
}

// The document belongs to the QTextEdit base and is destroyed after this part of the object, so
// its signals are cut first; a late contentsChanged would otherwise run on members that are gone.
RichEditWidget::~RichEditWidget() {
    disconnect(document(), nullptr, this, nullptr);
    Detach();
}

void RichEditWidget::Detach() {
    ReleaseRecords();
    if (m_callback) {
        m_callback->Release();
        m_callback = nullptr;
    }
    if (m_ole) {
        // The interface must lose its pointer to the widget before the reference is dropped,
        // because a client may hold another reference and call it later.
        m_ole->Detach();
        m_ole->Release();
        m_ole = nullptr;
    }
    if (m_site) {
        m_site->Release();
        m_site = nullptr;
    }
    m_notify = nullptr;
}

// The order matters: setReadOnly picks interaction flags of its own, so the flags for a locked
// text are set after it. Unlocking needs no such step, as setReadOnly(false) brings the editing
// flags back.
void RichEditWidget::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    // A locked text can still be selected and copied from the keyboard.
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_style = readOnly ? (m_style | ES_READONLY) : (m_style & ~ES_READONLY);
}

QTextCharFormat RichEditWidget::DefaultFormat() const {
    QTextCharFormat f;
    ApplyCharFormat(f, m_default);
    return f;
}

// An empty document still counts one character, its closing paragraph separator, so a count above
// 1 means there is text, which keeps its formatting. Both formats are set: the block's for text
// put in through a separate cursor, the current one for typing.
void RichEditWidget::ApplyDefaultToEmptyDocument() {
    if (document()->characterCount() > 1)
        return;
    QTextCursor c(document());
    c.setBlockCharFormat(DefaultFormat());
    setCurrentCharFormat(DefaultFormat());
}

void RichEditWidget::Notify(const Notification& n) {
    if (m_notify)
        m_notify(n);
}

// Reports EN_CHANGE when the revision has moved. The new revision is stored even while streaming
// or with the event masked out, so such an edit is not reported later.
void RichEditWidget::OnContentsChanged() {
    // Highlighting of addresses touches the layout only; a change is an edit that moved
    // the document's revision.
    const int revision = document()->revision();
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (!m_streaming && (m_eventMask & ENM_CHANGE)) {
        Notification n;
        n.code = EN_CHANGE;
        Notify(n);
    }
}

// Qt may raise two signals for one movement, so the range is compared with the last one and
// reported once. It is stored before the mask is looked at; a move made while streaming or masked
// is therefore not sent afterwards.
void RichEditWidget::OnSelectionChanged() {
    const CHARRANGE sel = Selection();
    if (sel.cpMin == m_lastSelection.cpMin && sel.cpMax == m_lastSelection.cpMax)
        return;
    m_lastSelection = sel;
    if (m_streaming || !(m_eventMask & ENM_SELCHANGE))
        return;
    Notification n;
    n.code = EN_SELCHANGE;
    n.range = sel;
    LRESULT type = 0;
    HandleMessage(EM_SELECTIONTYPE, 0, 0, &type);
    n.selectionType = static_cast<WORD>(type);
    Notify(n);
}

CHARRANGE RichEditWidget::Selection() const {
    const QTextCursor c = textCursor();
    return CHARRANGE{c.selectionStart(), c.selectionEnd()};
}

// Leaves out the final paragraph separator that Qt counts, so an empty document has length 0 and
// the result is also the last valid caret position.
LONG RichEditWidget::TextLength() const {
    return document()->characterCount() - 1;
}

// Clamps the range to the text. In a text of 10 characters, 0 and -1 select everything, and 5 and
// 99 select 5 to 10. The ends may come in reverse: 8 and 3 select the same characters as 3 and 8,
// with the caret at 3.
void RichEditWidget::SetSelection(LONG first, LONG last) {
    const LONG length = TextLength();
    QTextCursor c = textCursor();
    if (first < 0) {
        // A negative start takes the selection away and leaves the caret at its end.
        c.clearSelection();
        setTextCursor(c);
        return;
    }
    if (last < 0 || last > length)
        last = length;
    first = std::min(first, length);
    c.setPosition(first);
    c.setPosition(last, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Fills out from the first text fragment in the selection and returns a mask of the attributes
// that the other fragments share with it. If one word is bold and the next is not, the CFM_BOLD
// bit is cleared and out keeps the value of the first. Without a selection the format at the caret
// is reported with the full mask.
DWORD RichEditWidget::GetCharFormat(WPARAM which, CHARFORMAT2W* out) const {
    if (!out)
        return 0;
    if (which == SCF_DEFAULT) {
        *out = m_default;
        out->dwMask = kCharMask;
        return kCharMask;
    }
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        *out = CharFormatFromText(c.charFormat(), m_default);
        return out->dwMask;
    }
    bool first = true;
    DWORD mask = kCharMask;
    const int s = c.selectionStart();
    const int e = c.selectionEnd();
    for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= s || frag.position() >= e)
                continue;
            if (richtext::IsItemFormat(frag.charFormat()))
                continue;
            const CHARFORMAT2W cf = CharFormatFromText(frag.charFormat(), m_default);
            if (first) {
                *out = cf;
                first = false;
            } else {
                mask &= ~CharDifference(*out, cf);
            }
        }
    }
    // No text fragment was found, as when the selection holds just an item, so the cursor's own
    // format stands in.
    if (first)
        *out = CharFormatFromText(c.charFormat(), m_default);
    out->dwMask = mask;
    return mask;
}

BOOL RichEditWidget::SetCharFormat(WPARAM which, const CHARFORMAT2W* cf) {
    if (!cf)
        return FALSE;
    if (which == SCF_DEFAULT) {
        // Defaults are merged, so attributes the caller did not mask keep their values. Fragments
        // already in the document are not rewritten; an empty document takes the new format at
        // once.
        MergeCharFormat(m_default, *cf);
        QFont font = document()->defaultFont();
        const QString face = FaceOf(m_default);
        if (!face.isEmpty())
            font.setFamilies(QStringList{face});
        if (m_default.yHeight > 0)
            font.setPointSizeF(m_default.yHeight / 20.0);
        document()->setDefaultFont(font);
        ApplyDefaultToEmptyDocument();
        return TRUE;
    }
    QTextCursor c = textCursor();
    int s = c.selectionStart();
    int e = c.selectionEnd();
    if (which & SCF_ALL) {
        s = 0;
        e = TextLength();
    }
    // With nothing to format, the change goes to the format for the next typed text. This also
    // covers SCF_ALL on an empty text, where both ends are 0.
    if (s == e) {
        QTextCharFormat f = c.charFormat();
        ApplyCharFormat(f, *cf);
        setCurrentCharFormat(f);
        if (TextLength() == 0) {
            QTextCursor block(document());
            block.setBlockCharFormat(f);
        }
        return TRUE;
    }
    // Each fragment keeps what the change does not name.
    std::vector<std::pair<std::pair<int, int>, QTextCharFormat>> changes;
    // The new formats are collected first and applied afterwards, because setting a format can
    // split or join fragments and would upset the iterators of this walk.
    for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = std::max(frag.position(), s);
            const int fe = std::min(frag.position() + frag.length(), e);
            if (fs >= fe || richtext::IsItemFormat(frag.charFormat()))
                continue;
            QTextCharFormat f = frag.charFormat();
            ApplyCharFormat(f, *cf);
            changes.push_back({{fs, fe}, f});
        }
    }
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (const auto& change : changes) {
        edit.setPosition(change.first.first);
        edit.setPosition(change.first.second, QTextCursor::KeepAnchor);
        edit.setCharFormat(change.second);
    }
    edit.endEditBlock();
    return TRUE;
}

// Takes the first selected paragraph as the answer and clears the mask bit of an attribute as soon
// as a later paragraph differs in it. The paragraph holding the end of the selection counts, even
// when the selection stops at its very start.
DWORD RichEditWidget::GetParaFormat(PARAFORMAT2* out) const {
    if (!out)
        return 0;
    const QTextCursor c = textCursor();
    const QTextBlock first = document()->findBlock(c.selectionStart());
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    *out = ParaFormatFromBlock(first.blockFormat());
    DWORD mask = kParaMask;
    for (QTextBlock b = first.next(); b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next()) {
        const PARAFORMAT2 pf = ParaFormatFromBlock(b.blockFormat());
        if (pf.dxStartIndent != out->dxStartIndent)
            mask &= ~PFM_STARTINDENT;
        if (pf.dxOffset != out->dxOffset)
            mask &= ~PFM_OFFSET;
        if (pf.dxRightIndent != out->dxRightIndent)
            mask &= ~PFM_RIGHTINDENT;
        if (pf.wAlignment != out->wAlignment)
            mask &= ~PFM_ALIGNMENT;
        if (pf.cTabCount != out->cTabCount ||
            std::memcmp(pf.rgxTabs, out->rgxTabs, sizeof(LONG) * static_cast<std::size_t>(pf.cTabCount)) != 0)
            mask &= ~PFM_TABSTOPS;
        if (pf.dySpaceBefore != out->dySpaceBefore)
            mask &= ~PFM_SPACEBEFORE;
        if (pf.dySpaceAfter != out->dySpaceAfter)
            mask &= ~PFM_SPACEAFTER;
        if (pf.wEffects != out->wEffects)
            mask &= ~PFM_RTLPARA;
    }
    out->dwMask = mask;
    return mask;
}

// Works on whole paragraphs, also when just part of one is selected or it holds nothing but the
// caret. The change is made on a copy of the present format, because setBlockFormat replaces the
// format as a whole and would lose what the mask does not name.
BOOL RichEditWidget::SetParaFormat(const PARAFORMAT2* pf) {
    if (!pf)
        return FALSE;
    const QTextCursor c = textCursor();
    const QTextBlock first = document()->findBlock(c.selectionStart());
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock b = first; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        ApplyParaFormat(f, *pf);
        edit.setPosition(b.position());
        edit.setBlockFormat(f);
    }
    edit.endEditBlock();
    return TRUE;
}

// --- streams -----------------------------------------------------------------------------------

// Every picture and object read gets a record of its own and asks the owner for a storage;
// a refused storage keeps the item all the same.
void RichEditWidget::ReadRtfWithItems(QTextCursor& cursor, const QByteArray& bytes, bool wholeDocument) {
    richtext::ReadOptions options;
    options.wholeDocument = wholeDocument;
    options.defaults = DefaultFormat();
    options.onItem = [this](QTextImageFormat& f) {
        richtext::Item item;
        richtext::ItemFromFormat(f, item);
        IStorage* storage = nullptr;
        if (m_callback && m_callback->GetNewStorage(&storage) != S_OK)
            storage = nullptr;
        // The record takes over the first reference of the new ItemObject but adds its own to the
        // storage, which is why the storage alone is released here.
        AttachRecord(f, new ItemObject(std::move(item)), storage, REO_BELOWBASELINE);
        if (storage)
            storage->Release();
    };
    richtext::ReadRtf(cursor, bytes, options);
}

// Reads a stream into the selection or in place of the whole document and returns the number of
// characters added. The revision is taken over at the end, so the load does not count as an edit.
// A missing stream or callback returns 0 and leaves the text alone.
long RichEditWidget::StreamIn(UINT format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback)
        return 0;
    // The whole stream is taken first: a reader that fails half-way must not leave half
    // a document behind the control's back.
    QByteArray bytes;
    BYTE block[4096];
    for (;;) {
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie, block, sizeof block, &got);
        if (error != 0) {
            stream->dwError = error;
            break;
        }
        if (got <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(block), std::min<LONG>(got, sizeof block));
    }
    const bool selection = format & SFF_SELECTION;
    m_streaming = true;
    QTextCursor c = selection ? textCursor() : QTextCursor(document());
    const int before = TextLength();
    if (!selection) {
        // Clearing drops the paragraph format too, so that of the first paragraph is saved here
        // and put back afterwards.
        const QTextBlockFormat paragraph = document()->firstBlock().blockFormat();
        document()->clear();
        ReleaseRecords();
        c = QTextCursor(document());
        c.setBlockFormat(paragraph);
        c.setBlockCharFormat(DefaultFormat());
    }
    const int removed = c.selectionEnd() - c.selectionStart();
    // The low four bits name the kind of stream, the higher ones are flags. SF_RTFNOOBJS is read
    // just like SF_RTF, items included; other kinds are read as plain text.
    if ((format & 0x0F) == SF_RTF || (format & 0x0F) == SF_RTFNOOBJS) {
        ReadRtfWithItems(c, bytes, !selection);
    } else {
        richtext::ReadPlainText(c, bytes, format & SF_UNICODE, selection ? c.charFormat() : DefaultFormat());
    }
    if (!selection) {
        // The old records are gone, so the history goes as well: an undo would bring back item
        // characters that lead to no record.
        document()->clearUndoRedoStacks();
        document()->setModified(false);
        QTextCursor home(document());
        setTextCursor(home);
    } else {
        setTextCursor(c);
    }
    m_revision = document()->revision();
    m_streaming = false;
    // For a selection the replaced characters must be taken off first: with 10 characters before,
    // 4 of them selected and 6 read, the length is 12 and the result is 12 - (10 - 4) = 6.
    return selection ? TextLength() - (before - removed) : TextLength();
}

// Builds the complete output in memory, then offers it to the callback in pieces of at most 4096
// bytes. Returns the number of bytes taken, whereas StreamIn returns characters. An error code
// from the callback goes into dwError and ends the output.
long RichEditWidget::StreamOut(UINT format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback)
        return 0;
    const bool selection = format & SFF_SELECTION;
    const CHARRANGE range = selection ? Selection() : CHARRANGE{0, TextLength()};
    QByteArray bytes;
    if ((format & 0x0F) == SF_RTF || (format & 0x0F) == SF_RTFNOOBJS) {
        richtext::WriteOptions options;
        options.defaults = DefaultFormat();
        options.wholeDocument = !selection;
        bytes = richtext::WriteRtf(*document(), range.cpMin, range.cpMax, options);
    } else {
        bytes = richtext::WritePlainText(*document(), range.cpMin, range.cpMax, format & SF_UNICODE);
    }
    long total = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const LONG n = static_cast<LONG>(std::min<qsizetype>(bytes.size() - at, 4096));
        LONG taken = 0;
        const DWORD error =
            stream->pfnCallback(stream->dwCookie, reinterpret_cast<BYTE*>(bytes.data() + at), n, &taken);
        if (error != 0) {
            stream->dwError = error;
            break;
        }
        if (taken <= 0)
            break; // the receiver takes no more
        // A callback may take less than it was offered, and the next piece then starts where it
        // stopped: 1000 taken out of 4096 moves on by 1000. The cap keeps a larger claim from
        // carrying the position past the end.
        taken = std::min(taken, n);
        total += taken;
        at += taken;
    }
    return total;
}

// --- items -------------------------------------------------------------------------------------

void RichEditWidget::AttachRecord(QTextImageFormat& f, ItemObject* object, IStorage* storage, DWORD flags) {
    // The id is the link between document and map: it goes into the item's character format, and
    // RecordAt uses it to find the record again. Deleting the character leaves the record alone,
    // so an undo that restores the format finds it once more.
    const qulonglong id = m_nextRecord++;
    ItemRecord record;
    record.object = object; // takes the caller's reference
    record.storage = storage;
    if (storage)
        storage->AddRef();
    record.flags = flags;
    m_records[id] = record;
    f.setProperty(richtext::kItemId, id);
}

// Ids still present in the document lead nowhere after this, so code that loads a new text clears
// the document as well.
void RichEditWidget::ReleaseRecords() {
    for (auto& r : m_records) {
        if (r.second.object)
            r.second.object->Release();
        if (r.second.storage)
            r.second.storage->Release();
    }
    m_records.clear();
}

std::vector<int> RichEditWidget::ItemPositions() const {
    std::vector<int> positions;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!richtext::IsItemFormat(frag.charFormat()))
                continue;
            const QString text = frag.text();
            // One fragment can hold several items when their formats are equal, so its characters
            // are looked at one by one: two items in a fragment starting at 12 give 12 and 13.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i].unicode() == 0xFFFC)
                    positions.push_back(frag.position() + static_cast<int>(i));
            }
        }
    }
    return positions;
}

// Goes from the position to its fragment, then through the id in that fragment's format to the
// map. The result points into m_records and must not be used after ReleaseRecords.
const RichEditWidget::ItemRecord* RichEditWidget::RecordAt(int position) const {
    const QTextBlock b = document()->findBlock(position);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (position >= frag.position() && position < frag.position() + frag.length()) {
            auto r = m_records.find(frag.charFormat().property(richtext::kItemId).toULongLong());
            return r == m_records.end() ? nullptr : &r->second;
        }
    }
    return nullptr;
}

// Puts an item at cp, or in place of the selection for REO_CP_SELECTION. The checks come before
// the first change, so a bad position or a refusal by the owner leaves text and records as they
// were. The caller keeps its own references to object and storage.
HRESULT RichEditWidget::InsertItem(ItemObject* object, IStorage* storage, LONG cp, DWORD flags, bool ask) {
    QTextCursor c = textCursor();
    if (cp != REO_CP_SELECTION) {
        if (cp < 0 || cp > TextLength())
            return E_INVALIDARG;
        // Setting the position drops the selection in this copy of the cursor, so an insertion at
        // an explicit position deletes nothing.
        c.setPosition(cp);
    }
    if (ask && m_callback) {
        CLSID clsid = CLSID_NULL;
        if (m_callback->QueryInsertObject(&clsid, storage, c.selectionStart()) != S_OK)
            return E_FAIL;
    }
    QTextImageFormat f = richtext::MakeItemFormat(document(), object->Item());
    // AttachRecord keeps a reference to the object without adding one, so it is added here.
    object->AddRef();
    AttachRecord(f, object, storage, flags);
    // Removal and insertion form one undo step, so a single undo brings the replaced text back.
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    c.insertImage(f);
    c.endEditBlock();
    if (cp == REO_CP_SELECTION)
        setTextCursor(c);
    return S_OK;
}

bool RichEditWidget::InsertPicture(IDataObject* data) {
    richtext::Item item;
    if (!PictureFromData(data, item))
        return false;
    IStorage* storage = nullptr;
    if (m_callback && m_callback->GetNewStorage(&storage) != S_OK)
        storage = nullptr;
    auto* object = new ItemObject(std::move(item));
    const HRESULT hr = InsertItem(object, storage, REO_CP_SELECTION, REO_BELOWBASELINE | REO_STATIC, true);
    // Gives up the reference from new. After a success the record still holds its own; after a
    // refusal the object goes.
    object->Release();
    if (storage)
        storage->Release();
    return hr == S_OK;
}

// --- messages ----------------------------------------------------------------------------------

bool RichEditWidget::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    switch (message) {
    case EM_STREAMIN:
        r = StreamIn(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
        break;
    case EM_STREAMOUT:
        r = StreamOut(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
        break;
    case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam))
            *range = Selection();
        break;
    case EM_EXSETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
            SetSelection(range->cpMin, range->cpMax);
            r = Selection().cpMax;
        }
        break;
    case EM_GETSEL: {
        const CHARRANGE sel = Selection();
        if (auto* s = reinterpret_cast<DWORD*>(wParam))
            *s = static_cast<DWORD>(sel.cpMin);
        if (auto* e = reinterpret_cast<DWORD*>(lParam))
            *e = static_cast<DWORD>(sel.cpMax);
        // The packed answer has 16 bits for each end, so larger values are held at 65535: a
        // selection from 10 to 70000 comes back as 10 and 65535. The pointers above receive the
        // full values.
        r = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<LONG>(sel.cpMin, 0xFFFF)),
                                          static_cast<WORD>(std::min<LONG>(sel.cpMax, 0xFFFF))));
        break;
    }
    case EM_SETSEL:
        // The detour through a signed type lets -1 in wParam arrive as a negative start, which
        // takes the selection away.
        SetSelection(static_cast<LONG>(static_cast<std::intptr_t>(wParam)), static_cast<LONG>(lParam));
        break;
    case EM_GETCHARFORMAT:
        r = GetCharFormat(wParam, reinterpret_cast<CHARFORMAT2W*>(lParam));
        break;
    case EM_SETCHARFORMAT:
        r = SetCharFormat(wParam, reinterpret_cast<const CHARFORMAT2W*>(lParam));
        break;
    case EM_GETPARAFORMAT:
        r = GetParaFormat(reinterpret_cast<PARAFORMAT2*>(lParam));
        break;
    case EM_SETPARAFORMAT:
        r = SetParaFormat(reinterpret_cast<const PARAFORMAT2*>(lParam));
        break;
    case EM_GETEVENTMASK:
        r = m_eventMask;
        break;
    case EM_SETEVENTMASK:
        r = m_eventMask;
        m_eventMask = static_cast<DWORD>(lParam);
        break;
    case EM_SETREADONLY:
        SetReadOnly(wParam != 0);
        r = TRUE;
        break;
    case EM_SETOLECALLBACK: {
        auto* callback = reinterpret_cast<IRichEditOleCallback*>(lParam);
        // The new callback gets its reference before the old one loses its own; setting the same
        // callback again could otherwise destroy it in between. Null just removes the present one.
        if (callback)
            callback->AddRef();
        if (m_callback)
            m_callback->Release();
        m_callback = callback;
        r = TRUE;
        break;
    }
    case EM_GETOLEINTERFACE:
        if (auto** out = reinterpret_cast<IRichEditOle**>(lParam); out && m_ole) {
            *out = m_ole;
            m_ole->AddRef();
            r = TRUE;
        }
        break;
    case EM_SETTARGETDEVICE:
        // No device: wrap at the window (0) or not at all (1). With a device the line
        // width is in twips.
        if (wParam == 0 && lParam == 0) {
            setLineWrapMode(QTextEdit::WidgetWidth);
        } else if (wParam == 0 && lParam == 1) {
            setLineWrapMode(QTextEdit::NoWrap);
        } else {
            setLineWrapMode(QTextEdit::FixedPixelWidth);
            setLineWrapColumnOrWidth(
                std::max(1, qRound(richtext::TwipsToPixels(static_cast<double>(lParam)))));
        }
        r = TRUE;
        break;
    case EM_GETTEXTRANGE:
        if (auto* tr = reinterpret_cast<TEXTRANGEW*>(lParam); tr && tr->lpstrText) {
            const LONG length = TextLength();
            // The ends are held to the text, and a negative cpMax means up to the end: in a text
            // of 10 characters, 4 and -1 give 4 to 10. The caller's buffer must have room for the
            // range and a closing null.
            const LONG s = std::clamp<LONG>(tr->chrg.cpMin, 0, length);
            const LONG e = tr->chrg.cpMax < 0 ? length : std::clamp<LONG>(tr->chrg.cpMax, s, length);
            QTextCursor c(document());
            c.setPosition(s);
            c.setPosition(e, QTextCursor::KeepAnchor);
            QString text = c.selectedText();
            text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\r'));
            text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
            for (qsizetype i = 0; i < text.size(); ++i)
                tr->lpstrText[i] = text[i].unicode();
            tr->lpstrText[text.size()] = 0;
            r = static_cast<LRESULT>(text.size());
        }
        break;
    case EM_GETTEXTLENGTHEX:
    case WM_GETTEXTLENGTH:
        r = TextLength();
        break;
    case WM_GETTEXT:
        if (auto* buffer = reinterpret_cast<char16_t*>(lParam); buffer && wParam > 0) {
            QString text = toPlainText();
            text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
            // wParam counts the closing null: a buffer of 5 gets 4 characters of a longer text,
            // and the answer is 4.
            const qsizetype n = std::min<qsizetype>(text.size(), static_cast<qsizetype>(wParam) - 1);
            for (qsizetype i = 0; i < n; ++i)
                buffer[i] = text[i].unicode();
            buffer[n] = 0;
            r = n;
        }
        break;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        // Handled as a load, not as an edit: notifications are held back, item records go with the
        // old text and the undo history is emptied. A null text just clears.
        m_streaming = true;
        document()->clear();
        ReleaseRecords();
        ApplyDefaultToEmptyDocument();
        if (text) {
            QTextCursor c(document());
            c.insertText(QString::fromUtf16(text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                         DefaultFormat());
        }
        document()->clearUndoRedoStacks();
        m_revision = document()->revision();
        m_streaming = false;
        r = TRUE;
        break;
    }
    case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        QTextCursor c = textCursor();
        c.insertText(text ? QString::fromUtf16(text) : QString());
        setTextCursor(c);
        break;
    }
    case EM_CANUNDO:
        r = document()->isUndoAvailable();
        break;
    case EM_CANREDO:
        r = document()->isRedoAvailable();
        break;
    case EM_UNDO:
    case WM_UNDO:
        // Availability is read before the undo, which may itself use up the last step.
        r = document()->isUndoAvailable();
        undo();
        break;
    case EM_REDO:
        r = document()->isRedoAvailable();
        redo();
        break;
    case EM_EMPTYUNDOBUFFER:
        document()->clearUndoRedoStacks();
        break;
    case EM_GETMODIFY:
        r = document()->isModified();
        break;
    case EM_SETMODIFY:
        document()->setModified(wParam != 0);
        break;
    case EM_CANPASTE: {
        IDataObject* data = DataFromMime(QApplication::clipboard()->mimeData());
        r = !isReadOnly() && CanPasteFrom(data, static_cast<CLIPFORMAT>(wParam));
        data->Release();
        break;
    }
    case WM_CUT:
        if (!isReadOnly())
            cut();
        break;
    case WM_COPY:
        copy();
        break;
    case WM_PASTE:
        paste();
        break;
    case WM_CLEAR:
        if (!isReadOnly())
            textCursor().removeSelectedText();
        break;
    case EM_SELECTIONTYPE: {
        const CHARRANGE sel = Selection();
        if (sel.cpMin == sel.cpMax) {
            r = SEL_EMPTY;
            break;
        }
        int objects = 0;
        for (int p : ItemPositions()) {
            if (p >= sel.cpMin && p < sel.cpMax)
                ++objects;
        }
        // An item takes one character position, so the rest of the range is text. A selection from
        // 3 to 8 with one item in it has 4 text characters, which gives SEL_OBJECT, SEL_TEXT and
        // SEL_MULTICHAR together.
        const int chars = sel.cpMax - sel.cpMin - objects;
        if (objects)
            r |= objects > 1 ? (SEL_OBJECT | SEL_MULTIOBJECT) : SEL_OBJECT;
        if (chars)
            r |= chars > 1 ? (SEL_TEXT | SEL_MULTICHAR) : SEL_TEXT;
        break;
    }
    case EM_AUTOURLDETECT:
        m_autoUrl = wParam != 0;
        // Switching on twice keeps the first highlighter; switching off deletes it, which also
        // takes its formatting off the text.
        if (m_autoUrl && !m_linkHighlighter)
            m_linkHighlighter = MakeLinkHighlighter(document());
        else if (!m_autoUrl && m_linkHighlighter) {
            delete m_linkHighlighter;
            m_linkHighlighter = nullptr;
        }
        break;
    case EM_GETAUTOURLDETECT:
        r = m_autoUrl;
        break;
    case EM_EXLIMITTEXT:
        // Kept for the callers; text is never cut to it.
        m_textLimit = static_cast<LONG>(lParam);
        break;
    case EM_HIDESELECTION:
        break;
    case EM_SETBKGNDCOLOR: {
        QPalette p = palette();
        // The old colour is the answer, so it is read before the palette changes. A nonzero wParam
        // asks for the application's own background instead of the colour in lParam.
        r = FromColor(p.color(QPalette::Base));
        p.setColor(QPalette::Base, wParam ? QApplication::palette().color(QPalette::Base)
                                          : ToColor(static_cast<COLORREF>(lParam)));
        setPalette(p);
        break;
    }
    case EM_GETRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            // A control sized while hidden lays its viewport out only when it is shown; the
            // format rectangle must already be that of the new size.
            if (testAttribute(Qt::WA_PendingResizeEvent)) {
                QResizeEvent resized(size(), QSize());
                QCoreApplication::sendEvent(this, &resized);
                setAttribute(Qt::WA_PendingResizeEvent, false);
            }
            // RECT excludes its right and bottom edges while QRect::right() is the last pixel
            // inside, hence the 1. For a viewport at 1 with a width of 100 and a margin of 2, left
            // is 3 and right is 100 + 1 - 2 = 99.
            const QRect vp = viewport()->geometry();
            const int m = static_cast<int>(document()->documentMargin());
            *rect = RECT{vp.left() + m, vp.top() + m, vp.right() + 1 - m, vp.bottom() + 1 - m};
        }
        break;
    case EM_SETRECT:
        if (auto* rect = reinterpret_cast<const RECT*>(lParam)) {
            // The format rectangle is where text starts: the viewport moves in by the
            // difference from the frame, the document margin stays.
            const int frame = frameWidth();
            // With a frame of 1 and a document margin of 2, a left edge at 10 needs a viewport
            // margin of 7; EM_GETRECT then finds 1 + 7 + 2 = 10 again. Results below 0 are raised
            // to 0.
            const int m = static_cast<int>(document()->documentMargin());
            setViewportMargins(std::max(0, static_cast<int>(rect->left) - frame - m),
                               std::max(0, static_cast<int>(rect->top) - frame - m),
                               std::max(0, width() - frame - m - static_cast<int>(rect->right)),
                               std::max(0, height() - frame - m - static_cast<int>(rect->bottom)));
        }
        break;
    default:
        return false;
    }
    if (result)
        *result = r;
    return true;
}

} // namespace richedit
