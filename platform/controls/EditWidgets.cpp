// Single-line and multi-line edit boxes. Both answer the same edit messages through one
// handler; each kind supplies the few primitives its toolkit widget differs in.
#include "platform/qt/ControlWidgets.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>

#include <algorithm>

using namespace winqt;
using namespace winqt::controls;

namespace {

// ---- Edit boxes ------------------------------------------------------------------------------

// Cut, copy, paste and undo on either toolkit box, whose slots share their names.
template <class Box>
void ClipboardOn(Box& box, UINT message) {
    switch (message) {
    case WM_CUT:
        box.cut();
        break;
    case WM_COPY:
        box.copy();
        break;
    case WM_PASTE:
        box.paste();
        break;
    case EM_UNDO:
        box.undo();
        break;
    default:
        break;
    }
}

// What both kinds of edit box share: the limit, number-only input, the notifications and the
// edit messages, answered once over the few primitives in which the two toolkit widgets differ.
class EditCommon : public ControlImpl {
public:
    explicit EditCommon(DWORD style) : m_style(style) {}
    bool FilterChar(WPARAM wParam) {
        char16_t c = static_cast<char16_t>(wParam);
        if ((m_style & ES_NUMBER) && c >= 0x20 && !(c >= u'0' && c <= u'9')) {
            MessageBeep(0xFFFFFFFF);
            return true;
        }
        return false;
    }
    void Changed() {
        if (m_quiet)
            return;
        link.Command(EN_UPDATE);
        link.Command(EN_CHANGE);
    }
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_CHAR:
            if (FilterChar(wParam) || RequestToolkitDefault(link.handle))
                return true;
            // A character sent by the program's own code, not typed: the box takes it as it
            // would a typed one.
            TypeChar(static_cast<char16_t>(wParam));
            *result = 0;
            return true;
        case EM_SCROLLCARET:
            ScrollCaret();
            *result = TRUE;
            return true;
        case EM_POSFROMCHAR: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= TextLength()) {
                *result = -1;
                return true;
            }
            const QPoint p = PosFromChar(index);
            *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
            return true;
        }
        case EM_CHARFROMPOS: {
            // The character nearest the point (client coordinates in the low and high
            // words of lParam) and its line.
            const QPoint p(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            const auto [index, line] = CharFromPos(p);
            *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(index), static_cast<WORD>(line)));
            return true;
        }
        case EM_LIMITTEXT:
            m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
            LimitChanged();
            *result = 0;
            return true;
        case EM_GETLIMITTEXT:
            *result = m_limit;
            return true;
        case EM_SETSEL: {
            int len = TextLength();
            int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {
                ClearSelection();
            } else {
                if (end < 0 || end > len)
                    end = len;
                Select(std::min(start, len), end);
            }
            *result = 0;
            return true;
        }
        case EM_GETSEL: {
            auto [start, end] = Selection();
            WriteSelection(wParam, lParam, start, end);
            *result = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
            return true;
        }
        case EM_REPLACESEL:
            ReplaceSelection(Q(reinterpret_cast<const char16_t*>(lParam)));
            *result = 0;
            return true;
        case EM_SETREADONLY:
            SetReadOnly(wParam != 0);
            if (WindowRecord* r = link.Rec())
                r->style = wParam ? (r->style | ES_READONLY) : (r->style & ~ES_READONLY);
            *result = TRUE;
            return true;
        case EM_GETLINECOUNT:
            *result = LineCount();
            return true;
        case EM_GETMODIFY:
            *result = Modified();
            return true;
        case EM_SETMODIFY:
            SetModified(wParam != 0);
            *result = 0;
            return true;
        // The clipboard and undo messages a program sends for its Edit menu: the box does
        // what its own keys would do, and a read-only box gives nothing up but a copy.
        case WM_CUT:
        case WM_CLEAR:
            if (!ReadOnly())
                Clipboard(message);
            *result = 0;
            return true;
        case WM_PASTE:
            // A clipboard without text leaves the box as it is: the toolkit's paste would
            // put nothing in the selection's place, taking it away.
            if (!ReadOnly() && !QGuiApplication::clipboard()->text().isEmpty())
                Clipboard(message);
            *result = 0;
            return true;
        case WM_COPY:
            Clipboard(message);
            *result = 0;
            return true;
        case EM_CANUNDO:
            *result = CanUndo() ? TRUE : FALSE;
            return true;
        case EM_UNDO:
            *result = !ReadOnly() && CanUndo() ? TRUE : FALSE;
            if (*result)
                Clipboard(message);
            return true;
        default:
            return false;
        }
    }
    DWORD m_style;
    bool m_quiet = false;
    UINT m_limit = 30000;

protected:
    virtual void LimitChanged() {}
    virtual int TextLength() const = 0;
    virtual void ClearSelection() = 0;
    // The anchor at start, the caret at end (start and end within the text).
    virtual void Select(int start, int end) = 0;
    virtual std::pair<int, int> Selection() const = 0;
    virtual void ReplaceSelection(const QString& text) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual int LineCount() const = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool ReadOnly() const = 0;
    virtual void DeleteBackwards() = 0;
    virtual QPoint PosFromChar(int index) = 0;
    // The character index nearest a point of the box and the line it is on.
    virtual std::pair<int, int> CharFromPos(QPoint p) = 0;
    virtual void ScrollCaret() = 0;
    // WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR or EM_UNDO, done by the toolkit's widget.
    virtual void Clipboard(UINT message) = 0;
    virtual bool CanUndo() const = 0;

private:
    void TypeChar(char16_t c) {
        if (ReadOnly())
            return;
        if (c == u'\b')
            DeleteBackwards();
        else if (c >= 0x20 && c != 0x7F)
            ReplaceSelection(QString(QChar(c)));
    }
};

class LineEditWidget : public QLineEdit, public EditCommon {
public:
    LineEditWidget(DWORD style, QWidget* parent) : QLineEdit(parent), EditCommon(style) {
        setFrame((style & WS_BORDER) != 0);
        setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD)
            setEchoMode(QLineEdit::Password);
        setAlignment((style & 3) == ES_CENTER  ? Qt::AlignHCenter | Qt::AlignVCenter
                     : (style & 3) == ES_RIGHT ? Qt::AlignRight | Qt::AlignVCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
        setMaxLength(static_cast<int>(m_limit));
        connect(this, &QLineEdit::textChanged, [this] { Changed(); });
    }
    QString Text() const override { return text(); }
    void SetText(const QString& t) override {
        setText(t);
        setModified(false);
    }

protected:
    void LimitChanged() override { setMaxLength(static_cast<int>(std::min<UINT>(m_limit, 0x7FFFFFFE))); }
    int TextLength() const override { return static_cast<int>(text().size()); }
    void ClearSelection() override { deselect(); }
    void Select(int start, int end) override { setSelection(std::min(start, end), std::abs(end - start)); }
    std::pair<int, int> Selection() const override {
        if (hasSelectedText())
            return {selectionStart(), selectionEnd()};
        return {cursorPosition(), cursorPosition()};
    }
    void ReplaceSelection(const QString& t) override { insert(t); }
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }
    int LineCount() const override { return 1; }
    bool Modified() const override { return isModified(); }
    void SetModified(bool modified) override { setModified(modified); }
    bool ReadOnly() const override { return isReadOnly(); }
    void DeleteBackwards() override { backspace(); }
    void Clipboard(UINT message) override {
        if (message == WM_CLEAR)
            del();
        else
            ClipboardOn(static_cast<QLineEdit&>(*this), message);
    }
    bool CanUndo() const override { return isUndoAvailable(); }
    // The toolkit keeps its scroll offset to itself and settles it only when it paints, so
    // the box keeps its own, moved the way the platform's edit box moves it: just far enough
    // to bring the caret into view.
    QPoint PosFromChar(int index) override {
        const QRect r = TextRect();
        return QPoint(r.left() + fontMetrics().horizontalAdvance(text().left(index)) - m_scroll, r.top());
    }
    std::pair<int, int> CharFromPos(QPoint p) override {
        const QRect r = TextRect();
        const QString t = text();
        const int x = p.x() - r.left() + m_scroll;
        // The boundary nearest the point: past a character's middle counts as after it.
        int index = 0;
        while (index < t.size()) {
            const int before = fontMetrics().horizontalAdvance(t.left(index));
            const int after = fontMetrics().horizontalAdvance(t.left(index + 1));
            if (x < (before + after) / 2)
                break;
            ++index;
        }
        return {index, 0};
    }
    void ScrollCaret() override {
        const QRect r = TextRect();
        const int full = fontMetrics().horizontalAdvance(text());
        const int caret = fontMetrics().horizontalAdvance(text().left(cursorPosition()));
        if (full <= r.width())
            m_scroll = 0;
        else if (caret - m_scroll > r.width())
            m_scroll = caret - r.width();
        else if (caret < m_scroll)
            m_scroll = caret;
    }

    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        link.Command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        link.Command(EN_KILLFOCUS);
    }

private:
    // Where the text is laid out: the style's contents rectangle less the text margins and
    // the toolkit's fixed inner margins (two pixels across, one down).
    QRect TextRect() {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        r = r.marginsRemoved(textMargins());
        return r.adjusted(2, 1, -2, -1);
    }

    int m_scroll = 0;
};

class TextEditWidget : public QPlainTextEdit, public EditCommon {
public:
    TextEditWidget(DWORD style, QWidget* parent) : QPlainTextEdit(parent), EditCommon(style) {
        setReadOnly(style & ES_READONLY);
        // In a dialog the tab key moves to the next control, as the platform's edit boxes do.
        setTabChangesFocus(true);
        if (!(style & WS_BORDER))
            setFrameShape(QFrame::NoFrame);
        setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, [this] { Changed(); });
    }
    // The platform's multi-line text ends lines with CR LF.
    QString Text() const override { return toPlainText().replace(u'\n', QStringLiteral("\r\n")); }
    void SetText(const QString& t) override {
        QString plain = t;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setPlainText(plain);
        document()->setModified(false);
    }

protected:
    // The platform counts a line break as its two characters, CR and LF, where the document
    // has one separator: every index that crosses the box converts.
    int TextLength() const override {
        return static_cast<int>(document()->characterCount()) - 1 + document()->blockCount() - 1;
    }
    int ToDocument(int index) const {
        int lineStart = 0;
        for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
            const int length = b.length() - 1;
            if (index <= lineStart + length || !b.next().isValid())
                return b.position() + std::clamp(index - lineStart, 0, length);
            lineStart += length + 2;
        }
        return 0;
    }
    int FromDocument(int position) const {
        const QTextBlock b = document()->findBlock(position);
        return position + (b.isValid() ? b.blockNumber() : 0);
    }
    void ClearSelection() override {
        QTextCursor c = textCursor();
        c.clearSelection();
        setTextCursor(c);
    }
    void Select(int start, int end) override {
        QTextCursor c = textCursor();
        c.setPosition(ToDocument(start));
        c.setPosition(ToDocument(end), QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    std::pair<int, int> Selection() const override {
        QTextCursor c = textCursor();
        return {FromDocument(c.selectionStart()), FromDocument(c.selectionEnd())};
    }
    void ReplaceSelection(const QString& t) override {
        insertPlainText(QString(t).replace(QStringLiteral("\r\n"), "\n"));
    }
    void SetReadOnly(bool readOnly) override { setReadOnly(readOnly); }
    int LineCount() const override { return document()->blockCount(); }
    bool Modified() const override { return document()->isModified(); }
    void SetModified(bool modified) override { document()->setModified(modified); }
    bool ReadOnly() const override { return isReadOnly(); }
    void DeleteBackwards() override { textCursor().deletePreviousChar(); }
    void Clipboard(UINT message) override {
        if (message == WM_CLEAR)
            textCursor().removeSelectedText();
        else
            ClipboardOn(static_cast<QPlainTextEdit&>(*this), message);
    }
    bool CanUndo() const override { return document()->isUndoAvailable(); }
    QPoint PosFromChar(int index) override {
        QTextCursor c(document());
        c.setPosition(ToDocument(index));
        // In the box's own coordinates, as a point given to EM_CHARFROMPOS is.
        return viewport()->mapTo(this, cursorRect(c).topLeft());
    }
    std::pair<int, int> CharFromPos(QPoint p) override {
        // A point above the first line or below the last counts as on it, as on the
        // platform's edit box, where the frame and margins belong to the nearest line.
        QPoint at = viewport()->mapFrom(this, p);
        QTextCursor first(document());
        QTextCursor last(document());
        last.movePosition(QTextCursor::End);
        at.setY(std::clamp(at.y(), cursorRect(first).top(),
                           std::max(cursorRect(first).top(), cursorRect(last).bottom() - 1)));
        const QTextCursor c = cursorForPosition(at);
        return {FromDocument(c.position()), c.blockNumber()};
    }
    void ScrollCaret() override { ensureCursorVisible(); }

    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        link.Command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        link.Command(EN_KILLFOCUS);
    }
};

} // namespace

namespace winqt::controls {

void RegisterEdits() {
    Register(WC_EDITW, [](DWORD style, QWidget* parent) -> std::pair<QWidget*, ControlImpl*> {
        if (style & ES_MULTILINE)
            return Made(new TextEditWidget(style, parent));
        return Made(new LineEditWidget(style, parent));
    });
}

} // namespace winqt::controls
