// The standard and common controls on toolkit widgets. Each control is a native window:
// its messages (BM_SETCHECK, CB_ADDSTRING, ...) are answered here, the toolkit handles the
// input the program lets through, and what the user does comes back to the parent as the
// platform's notifications. Changes the program makes send no notification, except where
// the platform sends one too (an edit box's EN_CHANGE after WM_SETTEXT).
#include "platform/controls/Controls.h"

#include "platform/windows/CPaintDC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/ControlSupport.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/GdiObjectData.h"
#include "platform/qt/QtDrawing.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <cwctype>
#include <functional>

using namespace winqt;

namespace {

QString Q(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}
std::u16string U(const QString& s) {
    return FromQString(s);
}

// Everything a control needs of its window: the handle, its parent and id.
struct ControlLink {
    HWND handle = nullptr;

    WindowRecord* Rec() const { return Record(handle); }
    DWORD Style() const {
        WindowRecord* r = Rec();
        return r ? r->style : 0;
    }
    UINT Id() const {
        WindowRecord* r = Rec();
        return r ? r->id : 0;
    }
    HWND Parent() const {
        WindowRecord* r = Rec();
        return r ? r->parent : nullptr;
    }
    // WM_COMMAND with a notification code to the parent.
    void Command(UINT code) const {
        HWND parent = Parent();
        if (parent && handle)
            ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), static_cast<WORD>(code)),
                          reinterpret_cast<LPARAM>(handle));
    }
    // WM_NOTIFY with a record that starts with NMHDR.
    LRESULT Notify(NMHDR& header, UINT code) const {
        HWND parent = Parent();
        if (!parent || !handle)
            return 0;
        header.hwndFrom = handle;
        header.idFrom = Id();
        header.code = code;
        return ::SendMessage(parent, WM_NOTIFY, Id(), reinterpret_cast<LPARAM>(&header));
    }
    void Scroll(bool vertical, UINT code, int pos) const {
        HWND parent = Parent();
        if (parent && handle)
            ::SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                          MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                          reinterpret_cast<LPARAM>(handle));
    }
};

// A control widget's side of the window: its own messages, text and font.
class ControlImpl {
public:
    virtual ~ControlImpl() = default;
    ControlLink link;
    virtual bool Handle(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
};

QFont FontOfHandle(HFONT font) {
    auto data = GdiLookupFont(font);
    if (!data)
        return QApplication::font();
    return DeviceContextPrivate::Realize(data->font, 1.0, false, 96).font;
}

// The control's own font in a DC it draws into (owner drawing).
void SelectControlFont(HDC dc, HWND control) {
    if (WindowRecord* r = Record(control); r && r->font)
        SelectObject(dc, r->font);
}

// Asks the parent to draw an item of an owner-drawn control into the painter: the item's
// area of the control becomes an image with its own DC, in the control's coordinates.
void OwnerDraw(QPainter& painter, const ControlLink& link, UINT type, UINT itemId, UINT action, UINT state,
               const QRect& area, ULONG_PTR data) {
    if (area.isEmpty() || !link.Parent())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(ColorToRgb(
        GetSysColor(type == ODT_BUTTON || type == ODT_STATIC ? COLOR_BTNFACE : COLOR_WINDOW), nullptr));
    HDC dc = CreateImageDC(&image);
    SetViewportOrgEx(dc, -area.left(), -area.top(), nullptr);
    SelectControlFont(dc, link.handle);
    DRAWITEMSTRUCT dis;
    dis.CtlType = type;
    dis.CtlID = link.Id();
    dis.itemID = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = link.handle;
    dis.hDC = dc;
    dis.rcItem = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    dis.itemData = data;
    ::SendMessage(link.Parent(), WM_DRAWITEM, link.Id(), reinterpret_cast<LPARAM>(&dis));
    DeleteDC(dc);
    painter.drawImage(area.topLeft(), image);
}

// The parent's say on a static text's colours (WM_CTLCOLORSTATIC): it sets the text colour
// in the DC it is given and answers the background's brush; 0 keeps the standard look, and a
// hollow brush leaves the parent's background showing.
void ParentStaticColours(QPainter& painter, const ControlLink& link, const QRect& area, QColor& text) {
    HWND parent = link.Parent();
    if (!parent || !link.handle)
        return;
    QImage probe(1, 1, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&probe);
    SelectControlFont(dc, link.handle);
    const LRESULT answer = ::SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(link.handle));
    if (answer) {
        LOGBRUSH brush{};
        if (GetObjectW(reinterpret_cast<HGDIOBJ>(answer), sizeof brush, &brush) && brush.lbStyle == BS_SOLID)
            painter.fillRect(area, QColor::fromRgb(ColorToRgb(brush.lbColor, nullptr)));
        text = QColor::fromRgb(ColorToRgb(dc->GetTextColor(), nullptr));
    }
    DeleteDC(dc);
}

UINT MeasureItem(const ControlLink& link, UINT type, UINT itemId, ULONG_PTR data, UINT defaultHeight) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = type;
    mis.CtlID = link.Id();
    mis.itemID = itemId;
    mis.itemHeight = defaultHeight;
    mis.itemData = data;
    if (link.Parent())
        ::SendMessage(link.Parent(), WM_MEASUREITEM, link.Id(), reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight;
}

// Mnemonic marks: "&&" is an ampersand, a single '&' underlines the next letter.
QString WithoutPrefix(const QString& text) {
    QString out;
    for (int k = 0; k < text.size(); ++k) {
        if (text[k] == u'&' && k + 1 < text.size()) {
            ++k;
        }
        out += text[k];
    }
    return out;
}

QImage ImageOfBitmap(HBITMAP bitmap) {
    auto data = GdiLookupBitmap(bitmap);
    return data ? data->image : QImage();
}

QPixmap PixmapOfIconResource(WORD id) {
    const ResFileEntry* file = FindFileResource(nullptr, 3, id);
    if (!file)
        return {};
    QImage image = QImage::fromData(file->data, static_cast<int>(file->size), "ICO");
    return QPixmap::fromImage(image);
}

// ---- Buttons ---------------------------------------------------------------------------------

DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

// A radio button's group: the siblings from the nearest WS_GROUP at or before it up to the
// next WS_GROUP, in creation order.
std::vector<HWND> RadioGroup(HWND button) {
    HWND parent = GetParent(button);
    std::vector<HWND> siblings;
    for (HWND h = GetWindow(button, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        siblings.push_back(h);
    auto it = std::find(siblings.begin(), siblings.end(), button);
    if (!parent || it == siblings.end())
        return {button};
    auto first = it;
    while (first != siblings.begin()) {
        WindowRecord* r = Record(*first);
        if (r && (r->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> group;
    for (auto k = first; k != siblings.end(); ++k) {
        WindowRecord* r = Record(*k);
        if (k != first && r && (r->style & WS_GROUP))
            break;
        group.push_back(*k);
    }
    return group;
}

template <class Base>
class ButtonWidget : public Base, public ControlImpl {
public:
    ButtonWidget(DWORD style, QWidget* parent) : Base(parent), m_style(style) {
        DWORD type = ButtonType(style);
        if constexpr (std::is_same_v<Base, QCheckBox>)
            this->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        if constexpr (std::is_same_v<Base, QRadioButton>)
            this->setAutoExclusive(false);
        if constexpr (std::is_same_v<Base, QPushButton>) {
            this->setAutoDefault(false);
            this->setDefault(type == BS_DEFPUSHBUTTON);
        }
        QObject::connect(this, &QAbstractButton::clicked, [this] { link.Command(BN_CLICKED); });
    }

    QString Text() const override { return m_text; }
    void SetText(const QString& text) override {
        m_text = text;
        this->setText(text);
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case BM_GETCHECK:
            *result = Check();
            return true;
        case BM_SETCHECK:
            SetCheckState(static_cast<int>(wParam));
            *result = 0;
            return true;
        case BM_GETSTATE:
            *result = Check() | (this->isDown() ? BST_PUSHED : 0) | (this->hasFocus() ? BST_FOCUS : 0);
            return true;
        case BM_SETSTATE:
            this->setDown(wParam != 0);
            this->update();
            *result = 0;
            return true;
        case BM_SETSTYLE: {
            m_style = (m_style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            if (WindowRecord* r = link.Rec())
                r->style = (r->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            if constexpr (std::is_same_v<Base, QPushButton>)
                this->setDefault(ButtonType(m_style) == BS_DEFPUSHBUTTON);
            this->update();
            *result = 0;
            return true;
        }
        case BM_CLICK:
            if (this->isEnabled())
                this->click();
            *result = 0;
            return true;
        case BM_SETIMAGE: {
            LRESULT old = reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? static_cast<void*>(m_icon)
                                                                         : static_cast<void*>(m_bitmap));
            if (wParam == IMAGE_ICON) {
                m_icon = reinterpret_cast<HICON>(lParam);
                this->setIcon(QIcon(CursorPixmap(m_icon)));
            } else {
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                QImage image = ImageOfBitmap(m_bitmap);
                this->setIcon(QIcon(QPixmap::fromImage(image)));
                this->setIconSize(image.size());
            }
            *result = old;
            return true;
        }
        case BM_GETIMAGE:
            *result = reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? static_cast<void*>(m_icon)
                                                                     : static_cast<void*>(m_bitmap));
            return true;
        default:
            return false;
        }
    }

protected:
    int Check() const {
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            Qt::CheckState s = this->checkState();
            return s == Qt::Checked            ? BST_CHECKED
                   : s == Qt::PartiallyChecked ? BST_INDETERMINATE
                                               : BST_UNCHECKED;
        }
        return this->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    void SetCheckState(int check) {
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            this->setCheckState(check == BST_CHECKED         ? Qt::Checked
                                : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        } else if constexpr (std::is_same_v<Base, QRadioButton>) {
            this->setChecked(check == BST_CHECKED);
        }
    }

    // What a click does to the check: manual buttons leave it to the program.
    void nextCheckState() override {
        DWORD type = ButtonType(m_style);
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            if (type == BS_AUTOCHECKBOX)
                SetCheckState(Check() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            else if (type == BS_AUTO3STATE)
                SetCheckState(Check() == BST_UNCHECKED ? BST_CHECKED
                              : Check() == BST_CHECKED ? BST_INDETERMINATE
                                                       : BST_UNCHECKED);
        } else if constexpr (std::is_same_v<Base, QRadioButton>) {
            if (type == BS_AUTORADIOBUTTON) {
                for (HWND other : RadioGroup(link.handle)) {
                    WindowRecord* r = Record(other);
                    if (other != link.handle && r && (r->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                        QString::fromStdU16String(r->className).compare(u"Button", Qt::CaseInsensitive) == 0)
                        ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
                }
                this->setChecked(true);
            }
        }
    }

    void paintEvent(QPaintEvent* event) override {
        if (ButtonType(m_style) != BS_OWNERDRAW) {
            Base::paintEvent(event);
            return;
        }
        QPainter painter(this);
        UINT state = (this->isDown() ? ODS_SELECTED : 0) | (this->hasFocus() ? ODS_FOCUS : 0) |
                     (this->isEnabled() ? 0 : ODS_DISABLED);
        OwnerDraw(painter, link, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, this->rect(), 0);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        DWORD type = ButtonType(m_style);
        // Owner-drawn and notifying buttons tell the double click; others take it as a click.
        if ((m_style & BS_NOTIFY) || type == BS_OWNERDRAW || type == BS_RADIOBUTTON ||
            type == BS_AUTORADIOBUTTON)
            link.Command(BN_DOUBLECLICKED);
        else
            Base::mouseDoubleClickEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        if (m_style & BS_NOTIFY)
            link.Command(BN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* event) override {
        Base::focusOutEvent(event);
        if (m_style & BS_NOTIFY)
            link.Command(BN_KILLFOCUS);
    }

    DWORD m_style;
    QString m_text;
    HBITMAP m_bitmap = nullptr;
    HICON m_icon = nullptr;
};

class GroupBoxWidget : public QGroupBox, public ControlImpl {
public:
    explicit GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {
        // A group box only frames its neighbours; the controls inside stay clickable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override {
        m_text = text;
        setTitle(text);
    }
    bool Handle(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        if (message == BM_GETCHECK || message == BM_GETSTATE) {
            *result = 0;
            return true;
        }
        return false;
    }

private:
    QString m_text;
};

// ---- Statics ---------------------------------------------------------------------------------

class StaticWidget : public QWidget, public ControlImpl {
public:
    StaticWidget(DWORD style, QWidget* parent) : QWidget(parent), m_style(style) {}
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override {
        m_text = text;
        update();
    }
    ~StaticWidget() override {
        if (m_ownBitmap)
            DeleteObject(m_ownBitmap);
    }
    void SetIconId(WORD id) { m_picture = PixmapOfIconResource(id); }
    // A bitmap loaded for the template goes with the control.
    void KeepBitmap(HBITMAP bitmap) { m_ownBitmap = bitmap; }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case STM_SETICON:
        case STM_SETIMAGE: {
            bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
            void* old = icon ? static_cast<void*>(m_icon) : static_cast<void*>(m_bitmap);
            if (icon) {
                m_icon =
                    reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
                m_picture = CursorPixmap(m_icon);
            } else {
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                m_picture = QPixmap::fromImage(ImageOfBitmap(m_bitmap));
            }
            update();
            *result = reinterpret_cast<LRESULT>(old);
            return true;
        }
        case STM_GETICON:
            *result = reinterpret_cast<LRESULT>(m_icon);
            return true;
        case STM_GETIMAGE:
            *result = reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? static_cast<void*>(m_icon)
                                                                     : static_cast<void*>(m_bitmap));
            return true;
        default:
            return false;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const DWORD type = m_style & SS_TYPEMASK;
        const QRect r = rect();
        auto color = [](int index) { return QColor::fromRgb(ColorToRgb(GetSysColor(index), nullptr)); };
        switch (type) {
        case SS_OWNERDRAW:
            OwnerDraw(p, link, ODT_STATIC, 0, ODA_DRAWENTIRE, isEnabled() ? 0 : ODS_DISABLED, r, 0);
            return;
        case SS_ICON:
        case SS_BITMAP:
            if (!m_picture.isNull()) {
                QPoint at =
                    (m_style & SS_CENTERIMAGE) ? r.center() - m_picture.rect().center() : QPoint(0, 0);
                p.drawPixmap(at, m_picture);
            }
            return;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
            p.fillRect(r, color(type == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                                : type == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                      : COLOR_WINDOW));
            return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            p.setPen(color(type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                           : type == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                  : COLOR_WINDOW));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
        case SS_ETCHEDFRAME: {
            QPen shadow(color(COLOR_BTNSHADOW)), light(color(COLOR_BTNHIGHLIGHT));
            if (type == SS_ETCHEDHORZ) {
                p.setPen(shadow);
                p.drawLine(0, 0, r.width() - 1, 0);
                p.setPen(light);
                p.drawLine(0, 1, r.width() - 1, 1);
            } else if (type == SS_ETCHEDVERT) {
                p.setPen(shadow);
                p.drawLine(0, 0, 0, r.height() - 1);
                p.setPen(light);
                p.drawLine(1, 0, 1, r.height() - 1);
            } else {
                p.setPen(shadow);
                p.drawRect(r.adjusted(0, 0, -2, -2));
                p.setPen(light);
                p.drawRect(r.adjusted(1, 1, -1, -1));
            }
            return;
        }
        default:
            break;
        }
        int flags = Qt::AlignTop;
        flags |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
            flags |= Qt::TextWordWrap;
        if (m_style & SS_CENTERIMAGE)
            flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
        QString text = (m_style & SS_NOPREFIX) ? m_text : WithoutPrefix(m_text);
        QColor ink = palette().color(QPalette::WindowText);
        if (isEnabled())
            ParentStaticColours(p, link, r, ink);
        else
            ink = color(COLOR_GRAYTEXT);
        p.setPen(ink);
        p.setFont(font());
        if (m_style & SS_ENDELLIPSIS)
            text = QFontMetrics(font()).elidedText(text, Qt::ElideRight, r.width());
        p.drawText(r, flags, text);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (m_style & SS_NOTIFY)
            link.Command(STN_CLICKED);
        QWidget::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (m_style & SS_NOTIFY)
            link.Command(STN_DBLCLK);
        QWidget::mouseDoubleClickEvent(e);
    }

private:
    DWORD m_style;
    QString m_text;
    QPixmap m_picture;
    HBITMAP m_bitmap = nullptr;
    HICON m_icon = nullptr;
    HBITMAP m_ownBitmap = nullptr;
};

// ---- Edit boxes ------------------------------------------------------------------------------

// What both kinds of edit box share: the limit, number-only input and the notifications.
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
    static void WriteSel(WPARAM wParam, LPARAM lParam, int start, int end) {
        if (auto* s = reinterpret_cast<DWORD*>(wParam))
            *s = static_cast<DWORD>(start);
        if (auto* e = reinterpret_cast<DWORD*>(lParam))
            *e = static_cast<DWORD>(end);
    }
    DWORD m_style;
    bool m_quiet = false;
    UINT m_limit = 30000;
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
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_CHAR:
            return FilterChar(wParam);
        case EM_LIMITTEXT:
            m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
            setMaxLength(static_cast<int>(std::min<UINT>(m_limit, 0x7FFFFFFE)));
            *result = 0;
            return true;
        case EM_GETLIMITTEXT:
            *result = m_limit;
            return true;
        case EM_SETSEL: {
            int len = static_cast<int>(text().size());
            int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {
                deselect();
            } else {
                if (end < 0 || end > len)
                    end = len;
                start = std::min(start, len);
                setSelection(std::min(start, end), std::abs(end - start));
            }
            *result = 0;
            return true;
        }
        case EM_GETSEL: {
            int start = hasSelectedText() ? selectionStart() : cursorPosition();
            int end = hasSelectedText() ? selectionEnd() : cursorPosition();
            WriteSel(wParam, lParam, start, end);
            *result = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
            return true;
        }
        case EM_REPLACESEL:
            insert(Q(reinterpret_cast<const char16_t*>(lParam)));
            *result = 0;
            return true;
        case EM_SETREADONLY:
            setReadOnly(wParam != 0);
            if (WindowRecord* r = link.Rec())
                r->style = wParam ? (r->style | ES_READONLY) : (r->style & ~ES_READONLY);
            *result = TRUE;
            return true;
        case EM_GETLINECOUNT:
            *result = 1;
            return true;
        case EM_GETMODIFY:
            *result = isModified();
            return true;
        case EM_SETMODIFY:
            setModified(wParam != 0);
            *result = 0;
            return true;
        default:
            return false;
        }
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        link.Command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        link.Command(EN_KILLFOCUS);
    }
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
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_CHAR:
            return FilterChar(wParam);
        case EM_LIMITTEXT:
            m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFE;
            *result = 0;
            return true;
        case EM_GETLIMITTEXT:
            *result = m_limit;
            return true;
        case EM_SETSEL: {
            QTextCursor c = textCursor();
            int len = static_cast<int>(document()->characterCount()) - 1;
            int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {
                c.clearSelection();
            } else {
                if (end < 0 || end > len)
                    end = len;
                c.setPosition(std::min(start, len));
                c.setPosition(end, QTextCursor::KeepAnchor);
            }
            setTextCursor(c);
            *result = 0;
            return true;
        }
        case EM_GETSEL: {
            QTextCursor c = textCursor();
            WriteSel(wParam, lParam, c.selectionStart(), c.selectionEnd());
            *result = MAKELONG(static_cast<WORD>(c.selectionStart()), static_cast<WORD>(c.selectionEnd()));
            return true;
        }
        case EM_REPLACESEL:
            insertPlainText(
                Q(reinterpret_cast<const char16_t*>(lParam)).replace(QStringLiteral("\r\n"), "\n"));
            *result = 0;
            return true;
        case EM_SETREADONLY:
            setReadOnly(wParam != 0);
            *result = TRUE;
            return true;
        case EM_GETLINECOUNT:
            *result = document()->blockCount();
            return true;
        case EM_GETMODIFY:
            *result = document()->isModified();
            return true;
        case EM_SETMODIFY:
            document()->setModified(wParam != 0);
            *result = 0;
            return true;
        default:
            return false;
        }
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        link.Command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        link.Command(EN_KILLFOCUS);
    }
};

// ---- Item lists shared by combo and list boxes --------------------------------------------

constexpr int kDataRole = Qt::UserRole + 1;

// Case-blind search as the platform's lists search: a prefix, or the whole text.
int FindItem(const std::function<QString(int)>& textOf, int count, int startAfter, const QString& what,
             bool exact) {
    if (count == 0)
        return -1;
    int start = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        int k = (start + n) % count;
        QString t = textOf(k);
        if (exact ? t.compare(what, Qt::CaseInsensitive) == 0 : t.startsWith(what, Qt::CaseInsensitive))
            return k;
    }
    return -1;
}

// Where a sorted list puts a new entry: after the entries that sort before or equal to it.
int SortedPlace(const std::function<QString(int)>& textOf, int count, const QString& text) {
    int k = 0;
    while (k < count && textOf(k).compare(text, Qt::CaseInsensitive) <= 0)
        ++k;
    return k;
}

// Owner-drawn items of combo and list boxes, drawn by the parent through WM_DRAWITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(const ControlLink* link, UINT type, bool variable, QObject* parent)
        : QStyledItemDelegate(parent), m_link(link), m_type(type), m_variable(variable) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        OwnerDraw(*painter, *m_link, m_type, static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state,
                  option.rect, index.data(kDataRole).toULongLong());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize base = QStyledItemDelegate::sizeHint(option, index);
        if (m_variable)
            return QSize(base.width(),
                         static_cast<int>(MeasureItem(*m_link, m_type, static_cast<UINT>(index.row()),
                                                      index.data(kDataRole).toULongLong(),
                                                      static_cast<UINT>(base.height()))));
        if (m_fixedHeight < 0)
            m_fixedHeight =
                static_cast<int>(MeasureItem(*m_link, m_type, 0, 0, static_cast<UINT>(base.height())));
        return QSize(base.width(), m_fixedHeight);
    }
    void SetFixedHeight(int h) { m_fixedHeight = h; }
    int FixedHeight() const { return m_fixedHeight; }

private:
    const ControlLink* m_link;
    UINT m_type;
    bool m_variable;
    mutable int m_fixedHeight = -1;
};

// ---- Combo boxes -----------------------------------------------------------------------------

class ComboWidget : public QComboBox, public ControlImpl {
public:
    ComboWidget(DWORD style, QWidget* parent) : QComboBox(parent), m_style(style) {
        DWORD kind = style & 3;
        setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
        setInsertPolicy(QComboBox::NoInsert);
        setMaxVisibleItems(12);
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            m_delegate = new OwnerDrawDelegate(&link, ODT_COMBOBOX, style & CBS_OWNERDRAWVARIABLE, this);
            setItemDelegate(m_delegate);
        }
        connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
            link.Command(CBN_SELCHANGE);
            link.Command(CBN_SELENDOK);
        });
        if (lineEdit()) {
            connect(lineEdit(), &QLineEdit::textEdited, [this] {
                link.Command(CBN_EDITUPDATE);
                link.Command(CBN_EDITCHANGE);
            });
        }
    }
    QString Text() const override { return currentText(); }
    void SetText(const QString& t) override {
        if (isEditable()) {
            setEditText(t);
            return;
        }
        int k = findText(t, Qt::MatchFixedString);
        if (k >= 0)
            setCurrentIndex(k);
    }
    QString ItemTextAt(int k) const { return itemText(k); }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto textOf = [this](int k) { return itemText(k); };
        const QString arg = message == CB_ADDSTRING || message == CB_INSERTSTRING ||
                                    message == CB_FINDSTRING || message == CB_FINDSTRINGEXACT ||
                                    message == CB_SELECTSTRING
                                ? ArgText(lParam)
                                : QString();
        switch (message) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            int k = message == CB_ADDSTRING ? count() : static_cast<int>(wParam);
            if (message == CB_ADDSTRING && (m_style & CBS_SORT))
                k = SortedPlace(textOf, count(), arg);
            if (k < 0 || k > count())
                k = count();
            QSignalBlocker quiet(this);
            insertItem(k, arg);
            if (!HasStrings())
                setItemData(k, static_cast<qulonglong>(lParam), kDataRole);
            // The toolkit selects the first entry of an empty list; the platform selects nothing.
            if (count() == 1)
                setCurrentIndex(-1);
            *result = k;
            return true;
        }
        case CB_DELETESTRING: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            QSignalBlocker quiet(this);
            removeItem(k);
            *result = count();
            return true;
        }
        case CB_RESETCONTENT: {
            QSignalBlocker quiet(this);
            clear();
            *result = 0;
            return true;
        }
        case CB_GETCOUNT:
            *result = count();
            return true;
        case CB_GETCURSEL:
            *result = currentIndex();
            return true;
        case CB_SETCURSEL: {
            int k = static_cast<int>(wParam);
            QSignalBlocker quiet(this);
            setCurrentIndex(k >= 0 && k < count() ? k : -1);
            if (k < 0 && isEditable())
                setEditText(QString());
            *result = k >= 0 && k < count() ? k : CB_ERR;
            return true;
        }
        case CB_GETLBTEXT: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            std::u16string t = U(itemText(k));
            if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            *result = static_cast<LRESULT>(t.size());
            return true;
        }
        case CB_GETLBTEXTLEN: {
            int k = static_cast<int>(wParam);
            *result = k < 0 || k >= count() ? CB_ERR : static_cast<LRESULT>(U(itemText(k)).size());
            return true;
        }
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            *result = FindItem(textOf, count(), static_cast<int>(wParam), arg, message == CB_FINDSTRINGEXACT);
            return true;
        case CB_SELECTSTRING: {
            int k = FindItem(textOf, count(), static_cast<int>(wParam), arg, false);
            if (k >= 0) {
                QSignalBlocker quiet(this);
                setCurrentIndex(k);
            }
            *result = k;
            return true;
        }
        case CB_GETITEMDATA: {
            int k = static_cast<int>(wParam);
            *result =
                k < 0 || k >= count() ? CB_ERR : static_cast<LRESULT>(itemData(k, kDataRole).toULongLong());
            return true;
        }
        case CB_SETITEMDATA: {
            int k = static_cast<int>(wParam);
            if (k < 0 || k >= count()) {
                *result = CB_ERR;
                return true;
            }
            setItemData(k, static_cast<qulonglong>(lParam), kDataRole);
            *result = 0;
            return true;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                showPopup();
            else
                hidePopup();
            *result = TRUE;
            return true;
        case CB_GETDROPPEDSTATE:
            *result = m_dropped;
            return true;
        case CB_SETITEMHEIGHT:
            if (m_delegate)
                m_delegate->SetFixedHeight(static_cast<int>(lParam));
            *result = 0;
            return true;
        case CB_GETITEMHEIGHT:
            *result = m_delegate && m_delegate->FixedHeight() > 0 ? m_delegate->FixedHeight()
                                                                  : fontMetrics().height() + 2;
            return true;
        case CB_LIMITTEXT:
            if (lineEdit())
                lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 0x7FFFFFFE);
            *result = TRUE;
            return true;
        case CB_GETEDITSEL: {
            int start = 0, end = 0;
            if (QLineEdit* e = lineEdit()) {
                start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
                end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
            }
            EditCommon::WriteSel(wParam, lParam, start, end);
            *result = MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
            return true;
        }
        case CB_SETEDITSEL:
            if (QLineEdit* e = lineEdit()) {
                int start = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
                int end = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
                int len = static_cast<int>(e->text().size());
                if (start < 0)
                    e->deselect();
                else
                    e->setSelection(std::min(start, len),
                                    (end < 0 ? len : std::min(end, len)) - std::min(start, len));
                *result = TRUE;
            } else {
                *result = CB_ERR;
            }
            return true;
        case WM_CLEAR:
            if (QLineEdit* e = lineEdit())
                e->del();
            *result = 0;
            return true;
        default:
            return false;
        }
    }

    void showPopup() override {
        if (m_dropped)
            return;
        link.Command(CBN_DROPDOWN);
        m_dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        bool was = m_dropped;
        m_dropped = false;
        QComboBox::hidePopup();
        if (was)
            link.Command(CBN_CLOSEUP);
    }

protected:
    bool HasStrings() const {
        return !(m_style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (m_style & CBS_HASSTRINGS);
    }
    // Owner-drawn lists without strings keep the value given as the item's data.
    QString ArgText(LPARAM lParam) const {
        return HasStrings() ? Q(reinterpret_cast<const char16_t*>(lParam)) : QString();
    }
    void paintEvent(QPaintEvent* e) override {
        if (!m_delegate || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        // The closed box shows the frame and arrow of the style and the parent's drawing of
        // the selected item inside.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        QPainter painter(this);
        style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
        QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        int k = currentIndex();
        UINT state =
            ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        OwnerDraw(painter, link, ODT_COMBOBOX, static_cast<UINT>(k), ODA_DRAWENTIRE, state, field,
                  k >= 0 ? itemData(k, kDataRole).toULongLong() : 0);
    }
    void focusInEvent(QFocusEvent* e) override {
        QComboBox::focusInEvent(e);
        link.Command(CBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        link.Command(CBN_KILLFOCUS);
    }

private:
    DWORD m_style;
    OwnerDrawDelegate* m_delegate = nullptr;
    bool m_dropped = false;
};

// ---- List boxes ------------------------------------------------------------------------------

class ListBoxWidget : public QListWidget, public ControlImpl {
public:
    ListBoxWidget(DWORD style, QWidget* parent) : QListWidget(parent), m_style(style) {
        setSelectionMode((style & LBS_NOSEL)         ? QAbstractItemView::NoSelection
                         : (style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                         : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
        setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
        if (!(style & WS_BORDER))
            setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            m_delegate = new OwnerDrawDelegate(&link, ODT_LISTBOX, style & LBS_OWNERDRAWVARIABLE, this);
            setItemDelegate(m_delegate);
        }
        connect(this, &QListWidget::itemSelectionChanged, [this] {
            if (!m_quiet && (m_style & LBS_NOTIFY))
                link.Command(LBN_SELCHANGE);
        });
        connect(this, &QListWidget::itemDoubleClicked, [this] {
            if (m_style & LBS_NOTIFY)
                link.Command(LBN_DBLCLK);
        });
    }
    QString Text() const override { return m_text; }
    void SetText(const QString& t) override { m_text = t; }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto textOf = [this](int k) { return item(k)->text(); };
        auto valid = [this](int k) { return k >= 0 && k < count(); };
        struct Quiet {
            explicit Quiet(bool& flag) : f(flag), was(flag) { f = true; }
            ~Quiet() { f = was; }
            bool& f;
            bool was;
        } quiet(m_quiet);
        const bool multi = selectionMode() == QAbstractItemView::MultiSelection ||
                           selectionMode() == QAbstractItemView::ExtendedSelection;
        switch (message) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            QString text = HasStrings() ? Q(reinterpret_cast<const char16_t*>(lParam)) : QString();
            int k = message == LB_ADDSTRING ? count() : static_cast<int>(wParam);
            if (message == LB_ADDSTRING && (m_style & LBS_SORT))
                k = SortedPlace(textOf, count(), text);
            if (k < 0 || k > count())
                k = count();
            auto* it = new QListWidgetItem(text);
            if (!HasStrings())
                it->setData(kDataRole, static_cast<qulonglong>(lParam));
            insertItem(k, it);
            *result = k;
            return true;
        }
        case LB_DELETESTRING: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            delete takeItem(k);
            *result = count();
            return true;
        }
        case LB_RESETCONTENT:
            clear();
            *result = 0;
            return true;
        case LB_GETCOUNT:
            *result = count();
            return true;
        case LB_GETCURSEL:
            if (multi)
                *result = currentRow();
            else
                *result = selectedItems().isEmpty() ? LB_ERR : row(selectedItems().front());
            return true;
        case LB_SETCURSEL: {
            int k = static_cast<int>(wParam);
            if (multi) {
                *result = LB_ERR;
                return true;
            }
            clearSelection();
            if (valid(k)) {
                setCurrentRow(k);
                item(k)->setSelected(true);
                scrollToItem(item(k));
            }
            *result = valid(k) ? k : LB_ERR;
            return true;
        }
        case LB_GETSEL: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? (item(k)->isSelected() ? 1 : 0) : LB_ERR;
            return true;
        }
        case LB_SETSEL: {
            int k = static_cast<int>(lParam);
            if (!multi) {
                *result = LB_ERR;
                return true;
            }
            if (k == -1) {
                for (int n = 0; n < count(); ++n)
                    item(n)->setSelected(wParam != 0);
            } else if (valid(k)) {
                item(k)->setSelected(wParam != 0);
            } else {
                *result = LB_ERR;
                return true;
            }
            *result = 0;
            return true;
        }
        case LB_GETSELCOUNT:
            *result = multi ? static_cast<LRESULT>(selectedItems().size()) : LB_ERR;
            return true;
        case LB_GETSELITEMS: {
            if (!multi) {
                *result = LB_ERR;
                return true;
            }
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            for (int k = 0; k < count() && n < static_cast<int>(wParam); ++k)
                if (item(k)->isSelected() && out)
                    out[n++] = k;
            *result = n;
            return true;
        }
        case LB_GETTEXT: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            std::u16string t = U(item(k)->text());
            if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            *result = static_cast<LRESULT>(t.size());
            return true;
        }
        case LB_GETTEXTLEN: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? static_cast<LRESULT>(U(item(k)->text()).size()) : LB_ERR;
            return true;
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            *result = FindItem(textOf, count(), static_cast<int>(wParam),
                               Q(reinterpret_cast<const char16_t*>(lParam)), message == LB_FINDSTRINGEXACT);
            return true;
        case LB_SELECTSTRING: {
            int k = FindItem(textOf, count(), static_cast<int>(wParam),
                             Q(reinterpret_cast<const char16_t*>(lParam)), false);
            if (k >= 0 && !multi) {
                clearSelection();
                setCurrentRow(k);
                item(k)->setSelected(true);
            }
            *result = k;
            return true;
        }
        case LB_GETITEMDATA: {
            int k = static_cast<int>(wParam);
            *result = valid(k) ? static_cast<LRESULT>(item(k)->data(kDataRole).toULongLong()) : LB_ERR;
            return true;
        }
        case LB_SETITEMDATA: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            item(k)->setData(kDataRole, static_cast<qulonglong>(lParam));
            *result = 0;
            return true;
        }
        case LB_GETTOPINDEX: {
            QModelIndex top = indexAt(QPoint(1, 1));
            *result = top.isValid() ? top.row() : 0;
            return true;
        }
        case LB_SETTOPINDEX: {
            int k = static_cast<int>(wParam);
            if (valid(k))
                scrollToItem(item(k), QAbstractItemView::PositionAtTop);
            *result = valid(k) ? 0 : LB_ERR;
            return true;
        }
        case LB_GETITEMRECT: {
            int k = static_cast<int>(wParam);
            if (!valid(k)) {
                *result = LB_ERR;
                return true;
            }
            QRect r = visualItemRect(item(k)).translated(viewport()->pos());
            if (auto* out = reinterpret_cast<RECT*>(lParam))
                *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            *result = 0;
            return true;
        }
        case LB_SETITEMHEIGHT:
            if (m_delegate)
                m_delegate->SetFixedHeight(static_cast<int>(LOWORD(static_cast<DWORD>(lParam))));
            doItemsLayout();
            *result = 0;
            return true;
        case LB_GETITEMHEIGHT:
            *result = count() > 0 ? visualItemRect(item(0)).height() : fontMetrics().height() + 2;
            return true;
        default:
            return false;
        }
    }

protected:
    bool HasStrings() const {
        return !(m_style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (m_style & LBS_HASSTRINGS);
    }
    void focusInEvent(QFocusEvent* e) override {
        QListWidget::focusInEvent(e);
        if (m_style & LBS_NOTIFY)
            link.Command(LBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QListWidget::focusOutEvent(e);
        if (m_style & LBS_NOTIFY)
            link.Command(LBN_KILLFOCUS);
    }

private:
    DWORD m_style;
    QString m_text;
    bool m_quiet = false;
    OwnerDrawDelegate* m_delegate = nullptr;
};

// ---- Scroll bars and sliders -----------------------------------------------------------------

// A scroll bar control only reports; the program moves the thumb (as on the platform),
// except while the user drags it.
class ScrollBarWidget : public QScrollBar, public ControlImpl {
public:
    ScrollBarWidget(DWORD style, QWidget* parent)
        : QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent) {
        setRange(0, 0);
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            UINT code = ScrollCodeOfSliderAction(action);
            int dragged = sliderPosition();
            setSliderPosition(m_pos);
            link.Scroll(orientation() == Qt::Vertical, code, code == SB_THUMBTRACK ? dragged : m_pos);
            if (code == SB_THUMBTRACK)
                setSliderPosition(dragged);
            else
                setSliderPosition(m_pos);
        });
        connect(this, &QAbstractSlider::sliderReleased, [this] {
            int at = sliderPosition();
            setSliderPosition(m_pos);
            link.Scroll(orientation() == Qt::Vertical, SB_THUMBPOSITION, at);
            link.Scroll(orientation() == Qt::Vertical, SB_ENDSCROLL, 0);
            setSliderPosition(m_pos);
        });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case SBM_SETPOS: {
            int old = m_pos;
            SetPos(static_cast<int>(wParam));
            *result = old;
            return true;
        }
        case SBM_GETPOS:
            *result = m_pos;
            return true;
        case SBM_SETRANGE:
            m_info.nMin = static_cast<int>(wParam);
            m_info.nMax = static_cast<int>(lParam);
            Apply();
            *result = m_pos;
            return true;
        case SBM_GETRANGE:
            if (auto* a = reinterpret_cast<int*>(wParam))
                *a = m_info.nMin;
            if (auto* b = reinterpret_cast<int*>(lParam))
                *b = m_info.nMax;
            *result = 0;
            return true;
        case SBM_SETSCROLLINFO: {
            auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (si) {
                if (si->fMask & SIF_RANGE) {
                    m_info.nMin = si->nMin;
                    m_info.nMax = si->nMax;
                }
                if (si->fMask & SIF_PAGE)
                    m_info.nPage = si->nPage;
                if (si->fMask & SIF_POS)
                    m_pos = si->nPos;
                Apply();
            }
            *result = m_pos;
            return true;
        }
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (si) {
                if (si->fMask & SIF_RANGE) {
                    si->nMin = m_info.nMin;
                    si->nMax = m_info.nMax;
                }
                if (si->fMask & SIF_PAGE)
                    si->nPage = m_info.nPage;
                if (si->fMask & SIF_POS)
                    si->nPos = m_pos;
                if (si->fMask & SIF_TRACKPOS)
                    si->nTrackPos = sliderPosition();
            }
            *result = TRUE;
            return true;
        }
        default:
            return false;
        }
    }

private:
    int Limit() const {
        int page = static_cast<int>(m_info.nPage);
        return page > 0 ? std::max(m_info.nMin, m_info.nMax - page + 1) : m_info.nMax;
    }
    void SetPos(int pos) {
        m_pos = std::clamp(pos, m_info.nMin, std::max(m_info.nMin, Limit()));
        QSignalBlocker quiet(this);
        setValue(m_pos);
    }
    void Apply() {
        QSignalBlocker quiet(this);
        setRange(m_info.nMin, std::max(m_info.nMin, Limit()));
        if (m_info.nPage > 0)
            setPageStep(static_cast<int>(m_info.nPage));
        SetPos(m_pos);
    }
    SCROLLINFO m_info;
    int m_pos = 0;
};

class SliderWidget : public QSlider, public ControlImpl {
public:
    SliderWidget(DWORD style, QWidget* parent)
        : QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), m_vertical(style & TBS_VERT) {
        setRange(0, 100);
        setPageStep(20);
        setSingleStep(1);
        if (style & TBS_NOTICKS)
            setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH)
            setTickPosition(QSlider::TicksBothSides);
        else
            setTickPosition((style & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
        setTickInterval((style & TBS_AUTOTICKS) ? 1 : 0);
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            UINT code = ScrollCodeOfSliderAction(action);
            setValue(sliderPosition());
            link.Scroll(m_vertical, code, code == SB_THUMBTRACK ? sliderPosition() : 0);
            if (code != SB_THUMBTRACK)
                link.Scroll(m_vertical, TB_ENDTRACK, 0);
        });
        connect(this, &QAbstractSlider::sliderReleased, [this] {
            link.Scroll(m_vertical, TB_THUMBPOSITION, value());
            link.Scroll(m_vertical, TB_ENDTRACK, 0);
        });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        QSignalBlocker quiet(this);
        *result = 0;
        switch (message) {
        case TBM_GETPOS:
            *result = value();
            return true;
        case TBM_SETPOS:
            setValue(static_cast<int>(lParam));
            return true;
        case TBM_GETRANGEMIN:
            *result = minimum();
            return true;
        case TBM_GETRANGEMAX:
            *result = maximum();
            return true;
        case TBM_SETRANGE:
            setRange(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
            return true;
        case TBM_SETRANGEMIN:
            setMinimum(static_cast<int>(lParam));
            return true;
        case TBM_SETRANGEMAX:
            setMaximum(static_cast<int>(lParam));
            return true;
        case TBM_SETTICFREQ:
            setTickInterval(static_cast<int>(wParam));
            return true;
        case TBM_SETTIC:
            return true;
        case TBM_SETPAGESIZE:
            *result = pageStep();
            setPageStep(static_cast<int>(lParam));
            return true;
        case TBM_GETPAGESIZE:
            *result = pageStep();
            return true;
        case TBM_SETLINESIZE:
            *result = singleStep();
            setSingleStep(static_cast<int>(lParam));
            return true;
        case TBM_GETLINESIZE:
            *result = singleStep();
            return true;
        default:
            return false;
        }
    }

private:
    bool m_vertical;
};

// ---- Spin buttons ----------------------------------------------------------------------------

class SpinWidget : public QWidget, public ControlImpl {
public:
    SpinWidget(DWORD style, QWidget* parent) : QWidget(parent), m_style(style) {
        bool horz = style & UDS_HORZ;
        m_up = new QToolButton(this);
        m_down = new QToolButton(this);
        m_up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        m_down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
        connect(m_up, &QToolButton::clicked, [this] { Step(+1); });
        connect(m_down, &QToolButton::clicked, [this] { Step(-1); });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    // The up arrow moves towards the upper bound, whichever way the range runs.
    void Step(int direction) {
        int pos = Pos(nullptr);
        int delta = m_upper >= m_lower ? direction : -direction;
        NMUPDOWN nm;
        nm.iPos = pos;
        nm.iDelta = delta;
        if (link.Notify(nm.hdr, UDN_DELTAPOS))
            return;
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        int next = pos + nm.iDelta;
        if (next > hi)
            next = (m_style & UDS_WRAP) ? lo : hi;
        if (next < lo)
            next = (m_style & UDS_WRAP) ? hi : lo;
        SetPos(next);
        link.Scroll(!(m_style & UDS_HORZ), SB_THUMBPOSITION, m_pos);
        link.Scroll(!(m_style & UDS_HORZ), SB_ENDSCROLL, m_pos);
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case UDM_SETRANGE:
            m_lower = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
            m_upper = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
            *result = 0;
            return true;
        case UDM_SETRANGE32:
            m_lower = static_cast<int>(wParam);
            m_upper = static_cast<int>(lParam);
            *result = 0;
            return true;
        case UDM_GETRANGE:
            *result = MAKELONG(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower));
            return true;
        case UDM_GETRANGE32:
            if (auto* a = reinterpret_cast<int*>(wParam))
                *a = m_lower;
            if (auto* b = reinterpret_cast<int*>(lParam))
                *b = m_upper;
            *result = 0;
            return true;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = m_pos;
            SetPos(message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))
                                         : static_cast<int>(lParam));
            *result = old;
            return true;
        }
        case UDM_GETPOS: {
            bool error = false;
            int pos = Pos(&error);
            *result = MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(error ? 1 : 0));
            return true;
        }
        case UDM_GETPOS32: {
            bool error = false;
            *result = Pos(&error);
            if (auto* e = reinterpret_cast<BOOL*>(lParam))
                *e = error ? TRUE : FALSE;
            return true;
        }
        case UDM_SETBUDDY: {
            HWND old = m_buddy;
            m_buddy = reinterpret_cast<HWND>(wParam);
            Align();
            *result = reinterpret_cast<LRESULT>(old);
            return true;
        }
        case UDM_GETBUDDY:
            *result = reinterpret_cast<LRESULT>(m_buddy);
            return true;
        default:
            return false;
        }
    }

    // The previous sibling becomes the buddy of an auto-buddy spin (after its window exists).
    void FindAutoBuddy() {
        if ((m_style & UDS_AUTOBUDDY) && link.handle) {
            m_buddy = GetWindow(link.handle, GW_HWNDPREV);
            Align();
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        bool horz = m_style & UDS_HORZ;
        QRect r = rect();
        if (horz) {
            m_down->setGeometry(0, 0, r.width() / 2, r.height());
            m_up->setGeometry(r.width() / 2, 0, r.width() - r.width() / 2, r.height());
        } else {
            m_up->setGeometry(0, 0, r.width(), r.height() / 2);
            m_down->setGeometry(0, r.height() / 2, r.width(), r.height() - r.height() / 2);
        }
    }

private:
    // A buddy that shows the number is read back, so that typing in it counts.
    int Pos(bool* error) {
        if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_buddy)) {
            std::u16string t = CWnd::FromHandle(m_buddy) ? CWnd::FromHandle(m_buddy)->GetWindowText() : u"";
            QString s = Q(t.c_str()).remove(u',').trimmed();
            bool ok = false;
            int v = s.toInt(&ok);
            if (ok)
                m_pos = v;
            else if (error)
                *error = true;
        }
        return m_pos;
    }
    void SetPos(int pos) {
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        m_pos = std::clamp(pos, lo, hi);
        if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_buddy)) {
            std::u16string text = U(QString::number(m_pos));
            ::SendMessage(m_buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    void Align() {
        WindowRecord* buddy = Record(m_buddy);
        WindowRecord* self = link.Rec();
        if (!buddy || !buddy->widget || !self || !(m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
            return;
        QRect b = buddy->widget->geometry();
        int w = width();
        if (m_style & UDS_ALIGNRIGHT) {
            buddy->widget->setGeometry(b.adjusted(0, 0, -w, 0));
            setGeometry(b.right() - w + 1, b.top(), w, b.height());
        } else {
            buddy->widget->setGeometry(b.adjusted(w, 0, 0, 0));
            setGeometry(b.left(), b.top(), w, b.height());
        }
    }

    DWORD m_style;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 100;
    int m_upper = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;
};

// ---- Progress bars ---------------------------------------------------------------------------

class ProgressWidget : public QProgressBar, public ControlImpl {
public:
    ProgressWidget(DWORD style, QWidget* parent) : QProgressBar(parent) {
        setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        setTextVisible(false);
        Apply();
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case PBM_SETRANGE:
            *result = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
            m_low = LOWORD(static_cast<DWORD>(lParam));
            m_high = HIWORD(static_cast<DWORD>(lParam));
            Apply();
            return true;
        case PBM_SETRANGE32:
            *result = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
            m_low = static_cast<int>(wParam);
            m_high = static_cast<int>(lParam);
            Apply();
            return true;
        case PBM_GETRANGE:
            *result = wParam ? m_low : m_high;
            if (auto* r = reinterpret_cast<int*>(lParam)) {
                r[0] = m_low;
                r[1] = m_high;
            }
            return true;
        case PBM_SETPOS:
            *result = m_pos;
            m_pos = static_cast<int>(wParam);
            Apply();
            return true;
        case PBM_DELTAPOS:
            *result = m_pos;
            m_pos += static_cast<int>(wParam);
            Apply();
            return true;
        case PBM_SETSTEP:
            *result = m_step;
            m_step = static_cast<int>(wParam);
            return true;
        case PBM_STEPIT:
            *result = m_pos;
            m_pos += m_step;
            // Stepping past the end starts again from the beginning.
            if (m_pos > std::max(m_low, m_high))
                m_pos = std::min(m_low, m_high) + (m_pos - std::max(m_low, m_high));
            Apply();
            return true;
        case PBM_GETPOS:
            *result = m_pos;
            return true;
        default:
            return false;
        }
    }

private:
    void Apply() {
        int lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
        m_pos = std::clamp(m_pos, lo, hi);
        setRange(lo, hi);
        setValue(m_pos);
    }
    int m_low = 0, m_high = 100, m_pos = 0, m_step = 10;
};

// ---- Tab controls ----------------------------------------------------------------------------

// Tabs along the top over a framed page area; the pages themselves are the program's windows.
class TabWidget : public QWidget, public ControlImpl {
public:
    TabWidget(DWORD, QWidget* parent) : QWidget(parent) {
        m_bar = new QTabBar(this);
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        connect(m_bar, &QTabBar::currentChanged, [this](int index) {
            if (m_quiet)
                return;
            NMHDR hdr;
            if (link.Notify(hdr, TCN_SELCHANGING)) {
                m_quiet = true;
                m_bar->setCurrentIndex(m_current);
                m_quiet = false;
                return;
            }
            m_current = index;
            NMHDR done;
            link.Notify(done, TCN_SELCHANGE);
        });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        int k = static_cast<int>(wParam);
        bool valid = k >= 0 && k < m_bar->count();
        struct Quiet {
            explicit Quiet(bool& flag) : f(flag), was(flag) { f = true; }
            ~Quiet() { f = was; }
            bool& f;
            bool was;
        } quiet(m_quiet);
        switch (message) {
        case TCM_GETITEMCOUNT:
            *result = m_bar->count();
            return true;
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            QString text = item && (item->mask & TCIF_TEXT) ? Q(item->pszText) : QString();
            int at = std::clamp(k, 0, m_bar->count());
            at = m_bar->insertTab(at, text);
            Layout();
            m_data.insert(m_data.begin() + at, item && (item->mask & TCIF_PARAM) ? item->lParam : 0);
            m_current = m_bar->currentIndex();
            *result = at;
            return true;
        }
        case TCM_SETITEMW:
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            if (!valid || !item) {
                *result = FALSE;
                return true;
            }
            if (message == TCM_SETITEMW) {
                if (item->mask & TCIF_TEXT)
                    m_bar->setTabText(k, Q(item->pszText));
                if (item->mask & TCIF_PARAM)
                    m_data[static_cast<std::size_t>(k)] = item->lParam;
            } else {
                if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                    std::u16string t = U(m_bar->tabText(k));
                    std::size_t n =
                        std::min<std::size_t>(t.size(), static_cast<std::size_t>(item->cchTextMax - 1));
                    std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), item->pszText);
                    item->pszText[n] = 0;
                }
                if (item->mask & TCIF_PARAM)
                    item->lParam = m_data[static_cast<std::size_t>(k)];
            }
            *result = TRUE;
            return true;
        }
        case TCM_DELETEITEM:
            if (valid) {
                m_bar->removeTab(k);
                m_data.erase(m_data.begin() + k);
            }
            m_current = m_bar->currentIndex();
            *result = valid;
            return true;
        case TCM_DELETEALLITEMS:
            while (m_bar->count())
                m_bar->removeTab(0);
            m_data.clear();
            m_current = -1;
            *result = TRUE;
            return true;
        case TCM_GETCURSEL:
            *result = m_bar->currentIndex();
            return true;
        case TCM_SETCURSEL:
            *result = m_bar->currentIndex();
            if (valid)
                m_bar->setCurrentIndex(k);
            m_current = m_bar->currentIndex();
            return true;
        case TCM_GETITEMRECT: {
            if (!valid) {
                *result = FALSE;
                return true;
            }
            QRect r = m_bar->tabRect(k).translated(m_bar->pos());
            if (auto* out = reinterpret_cast<RECT*>(lParam))
                *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            *result = TRUE;
            return true;
        }
        case TCM_ADJUSTRECT: {
            auto* rc = reinterpret_cast<RECT*>(lParam);
            int top = BarHeight() + 2;
            if (rc) {
                if (wParam) {
                    rc->left -= 2;
                    rc->right += 2;
                    rc->top -= top;
                    rc->bottom += 2;
                } else {
                    rc->left += 2;
                    rc->right -= 2;
                    rc->top += top;
                    rc->bottom -= 2;
                }
            }
            *result = 0;
            return true;
        }
        default:
            return false;
        }
    }

protected:
    int BarHeight() const { return m_bar->sizeHint().height(); }
    void Layout() {
        m_bar->setGeometry(0, 0, width(), BarHeight());
        update();
    }
    void resizeEvent(QResizeEvent*) override { Layout(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        option.rect = rect().adjusted(0, BarHeight() - 1, 0, 0);
        option.tabBarSize = m_bar->sizeHint();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this);
    }

private:
    QTabBar* m_bar;
    std::vector<LPARAM> m_data;
    int m_current = -1;
    bool m_quiet = false;
};

// ---- List views ------------------------------------------------------------------------------

constexpr int kItemDataRole = Qt::UserRole + 2;

class ListViewWidget : public QTreeWidget, public ControlImpl {
public:
    ListViewWidget(DWORD style, QWidget* parent) : QTreeWidget(parent), m_style(style) {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setColumnCount(0);
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
        setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER));
        header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        header()->setStretchLastSection(false);
        connect(header(), &QHeaderView::sectionClicked, [this](int column) {
            NMLISTVIEW nm;
            nm.iSubItem = column;
            link.Notify(nm.hdr, LVN_COLUMNCLICK);
        });
        connect(this, &QTreeWidget::currentItemChanged, [this] { SelectionNotes(); });
        connect(this, &QTreeWidget::itemSelectionChanged, [this] { SelectionNotes(); });
        connect(this, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* it, int column) {
            NMITEMACTIVATE nm;
            nm.iItem = indexOfTopLevelItem(it);
            nm.iSubItem = column;
            link.Notify(nm.hdr, NM_CLICK);
        });
        connect(this, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* it, int column) {
            NMITEMACTIVATE nm;
            nm.iItem = indexOfTopLevelItem(it);
            nm.iSubItem = column;
            link.Notify(nm.hdr, NM_DBLCLK);
            NMITEMACTIVATE act = nm;
            link.Notify(act.hdr, LVN_ITEMACTIVATE);
        });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        int k = static_cast<int>(wParam);
        auto item = [this](int n) { return n >= 0 && n < topLevelItemCount() ? topLevelItem(n) : nullptr; };
        struct Quiet {
            explicit Quiet(bool& flag) : f(flag), was(flag) { f = true; }
            ~Quiet() { f = was; }
            bool& f;
            bool was;
        } quiet(m_quiet);
        switch (message) {
        case LVM_GETITEMCOUNT:
            *result = topLevelItemCount();
            return true;
        case LVM_INSERTCOLUMNW: {
            auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            int at = std::clamp(k, 0, columnCount());
            QStringList labels;
            for (int c = 0; c < columnCount(); ++c)
                labels << headerItem()->text(c);
            labels.insert(at, col && (col->mask & LVCF_TEXT) ? Q(col->pszText) : QString());
            setColumnCount(static_cast<int>(labels.size()));
            setHeaderLabels(labels);
            // Existing items gain an empty sub-item in the new column.
            for (int n = 0; n < topLevelItemCount(); ++n) {
                QTreeWidgetItem* it = topLevelItem(n);
                for (int c = columnCount() - 1; c > at; --c)
                    it->setText(c, it->text(c - 1));
                it->setText(at, QString());
            }
            if (col && (col->mask & LVCF_WIDTH) && col->cx >= 0)
                setColumnWidth(at, col->cx);
            if (col && (col->mask & LVCF_FMT))
                headerItem()->setTextAlignment(at, col->fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                                   : col->fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft);
            *result = at;
            return true;
        }
        case LVM_DELETECOLUMN:
            if (k < 0 || k >= columnCount()) {
                *result = FALSE;
                return true;
            }
            for (int n = 0; n < topLevelItemCount(); ++n) {
                QTreeWidgetItem* it = topLevelItem(n);
                for (int c = k; c + 1 < columnCount(); ++c)
                    it->setText(c, it->text(c + 1));
            }
            {
                QStringList labels;
                for (int c = 0; c < columnCount(); ++c)
                    if (c != k)
                        labels << headerItem()->text(c);
                setColumnCount(static_cast<int>(labels.size()));
                setHeaderLabels(labels);
            }
            *result = TRUE;
            return true;
        case LVM_GETCOLUMNWIDTH:
            *result = k >= 0 && k < columnCount() ? columnWidth(k) : 0;
            return true;
        case LVM_SETCOLUMNWIDTH:
            if (k >= 0 && k < std::max(columnCount(), 1))
                setColumnWidth(k, static_cast<int>(lParam) < 0 ? sizeHintForColumn(k)
                                                               : static_cast<int>(lParam));
            *result = TRUE;
            return true;
        case LVM_INSERTITEMW: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) {
                *result = -1;
                return true;
            }
            if (columnCount() == 0)
                setColumnCount(1);
            int at = std::clamp(lv->iItem, 0, topLevelItemCount());
            auto* it = new QTreeWidgetItem;
            if (lv->mask & LVIF_TEXT)
                it->setText(0, Q(lv->pszText));
            it->setData(0, kItemDataRole, static_cast<qulonglong>((lv->mask & LVIF_PARAM) ? lv->lParam : 0));
            insertTopLevelItem(at, it);
            if ((lv->mask & LVIF_STATE) && (lv->stateMask & lv->state & LVIS_SELECTED))
                it->setSelected(true);
            *result = at;
            return true;
        }
        case LVM_SETITEMW:
        case LVM_GETITEMW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            QTreeWidgetItem* it = lv ? item(lv->iItem) : nullptr;
            if (!it) {
                *result = FALSE;
                return true;
            }
            if (message == LVM_SETITEMW) {
                if (lv->mask & LVIF_TEXT)
                    it->setText(lv->iSubItem, Q(lv->pszText));
                if (lv->mask & LVIF_PARAM)
                    it->setData(0, kItemDataRole, static_cast<qulonglong>(lv->lParam));
                if (lv->mask & LVIF_STATE)
                    SetState(lv->iItem, lv->state, lv->stateMask);
            } else {
                if ((lv->mask & LVIF_TEXT) && lv->pszText && lv->cchTextMax > 0)
                    CopyText(it->text(lv->iSubItem), lv->pszText, lv->cchTextMax);
                if (lv->mask & LVIF_PARAM)
                    lv->lParam = static_cast<LPARAM>(it->data(0, kItemDataRole).toULongLong());
                if (lv->mask & LVIF_STATE)
                    lv->state = State(lv->iItem) & lv->stateMask;
            }
            *result = TRUE;
            return true;
        }
        case LVM_SETITEMTEXTW:
        case LVM_GETITEMTEXTW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            QTreeWidgetItem* it = item(k);
            if (!it || !lv) {
                *result = message == LVM_SETITEMTEXTW ? FALSE : 0;
                return true;
            }
            if (message == LVM_SETITEMTEXTW) {
                if (lv->iSubItem >= columnCount())
                    setColumnCount(lv->iSubItem + 1);
                it->setText(lv->iSubItem, Q(lv->pszText));
                *result = TRUE;
            } else {
                *result = CopyText(it->text(lv->iSubItem), lv->pszText, lv->cchTextMax);
            }
            return true;
        }
        case LVM_SETITEMSTATE: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) {
                *result = FALSE;
                return true;
            }
            if (k == -1) {
                for (int n = 0; n < topLevelItemCount(); ++n)
                    SetState(n, lv->state, lv->stateMask);
            } else {
                SetState(k, lv->state, lv->stateMask);
            }
            *result = TRUE;
            return true;
        }
        case LVM_GETITEMSTATE:
            *result = State(k) & static_cast<UINT>(lParam);
            return true;
        case LVM_DELETEITEM:
            delete takeTopLevelItem(k);
            *result = TRUE;
            return true;
        case LVM_DELETEALLITEMS:
            clear();
            *result = TRUE;
            return true;
        case LVM_GETNEXTITEM: {
            int flags = static_cast<int>(lParam);
            *result = -1;
            for (int n = k + 1; n < topLevelItemCount(); ++n) {
                if (!(flags & LVNI_SELECTED) || topLevelItem(n)->isSelected()) {
                    *result = n;
                    break;
                }
            }
            return true;
        }
        case LVM_GETSELECTEDCOUNT:
            *result = static_cast<LRESULT>(selectedItems().size());
            return true;
        case LVM_ENSUREVISIBLE:
            if (QTreeWidgetItem* it = item(k))
                scrollToItem(it);
            *result = TRUE;
            return true;
        default:
            return false;
        }
    }

private:
    static int CopyText(const QString& text, char16_t* out, int max) {
        if (!out || max <= 0)
            return 0;
        std::u16string t = U(text);
        std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(max - 1));
        std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), out);
        out[n] = 0;
        return static_cast<int>(n);
    }
    UINT State(int k) const {
        QTreeWidgetItem* it = k >= 0 && k < topLevelItemCount() ? topLevelItem(k) : nullptr;
        if (!it)
            return 0;
        return (it->isSelected() ? LVIS_SELECTED : 0) | (currentItem() == it ? LVIS_FOCUSED : 0);
    }
    void SetState(int k, UINT state, UINT mask) {
        QTreeWidgetItem* it = k >= 0 && k < topLevelItemCount() ? topLevelItem(k) : nullptr;
        if (!it)
            return;
        if (mask & LVIS_SELECTED)
            it->setSelected(state & LVIS_SELECTED);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
        RememberStates();
    }
    void RememberStates() {
        m_states.assign(static_cast<std::size_t>(topLevelItemCount()), 0);
        for (int n = 0; n < topLevelItemCount(); ++n)
            m_states[static_cast<std::size_t>(n)] = State(n);
    }
    // LVN_ITEMCHANGED for every item whose selection or focus the user changed.
    void SelectionNotes() {
        if (m_quiet) {
            RememberStates();
            return;
        }
        std::vector<UINT> before = m_states;
        RememberStates();
        for (int n = 0; n < topLevelItemCount(); ++n) {
            UINT old = static_cast<std::size_t>(n) < before.size() ? before[static_cast<std::size_t>(n)] : 0;
            UINT now = m_states[static_cast<std::size_t>(n)];
            if (old == now)
                continue;
            NMLISTVIEW nm;
            nm.iItem = n;
            nm.uChanged = LVIF_STATE;
            nm.uOldState = old;
            nm.uNewState = now;
            nm.lParam = static_cast<LPARAM>(topLevelItem(n)->data(0, kItemDataRole).toULongLong());
            link.Notify(nm.hdr, LVN_ITEMCHANGED);
        }
    }

    DWORD m_style;
    bool m_quiet = false;
    std::vector<UINT> m_states;
};

// ---- Tooltips --------------------------------------------------------------------------------

// The tips are kept with the tool windows' widgets; the tooltip window itself never shows.
class ToolTipWidget : public QWidget, public ControlImpl {
public:
    explicit ToolTipWidget(QWidget* parent) : QWidget(parent, Qt::ToolTip) {}
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        RECT rect;
        bool isWindow;
        QString text;
    };
    std::vector<Tool> tools;
    bool active = true;

    Tool* Find(HWND hwnd, UINT_PTR id) {
        for (Tool& t : tools)
            if (t.hwnd == hwnd && t.id == id)
                return &t;
        return nullptr;
    }
    QWidget* TargetOf(const Tool& t) const {
        return WidgetOf(t.isWindow ? reinterpret_cast<HWND>(t.id) : t.hwnd);
    }
    void Apply(const Tool& t) {
        if (QWidget* w = TargetOf(t); w && t.isWindow)
            w->setToolTip(active ? t.text : QString());
        else if (w)
            w->installEventFilter(this);
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* ti = reinterpret_cast<TOOLINFOW*>(lParam);
        *result = 0;
        switch (message) {
        case TTM_ADDTOOLW:
            if (!ti)
                return true;
            tools.push_back(
                Tool{ti->hwnd, ti->uId, ti->rect, (ti->uFlags & TTF_IDISHWND) != 0, Q(ti->lpszText)});
            Apply(tools.back());
            *result = TRUE;
            return true;
        case TTM_DELTOOLW:
            if (!ti)
                return true;
            for (auto it = tools.begin(); it != tools.end(); ++it) {
                if (it->hwnd == ti->hwnd && it->id == ti->uId) {
                    if (QWidget* w = TargetOf(*it); w && it->isWindow)
                        w->setToolTip(QString());
                    tools.erase(it);
                    break;
                }
            }
            return true;
        case TTM_UPDATETIPTEXTW:
            if (Tool* t = ti ? Find(ti->hwnd, ti->uId) : nullptr) {
                t->text = Q(ti->lpszText);
                Apply(*t);
            }
            return true;
        case TTM_ACTIVATE:
            active = wParam != 0;
            for (const Tool& t : tools)
                Apply(t);
            return true;
        case TTM_GETTEXTW:
            if (Tool* t = ti ? Find(ti->hwnd, ti->uId) : nullptr; t && ti->lpszText) {
                std::u16string text = U(t->text);
                std::size_t n = std::min<std::size_t>(text.size(), wParam ? wParam - 1 : 79);
                std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), ti->lpszText);
                ti->lpszText[n] = 0;
            } else if (ti && ti->lpszText) {
                ti->lpszText[0] = 0;
            }
            return true;
        case TTM_GETTOOLCOUNT:
            *result = static_cast<LRESULT>(tools.size());
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !active)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        for (const Tool& t : tools) {
            if (t.isWindow || TargetOf(t) != watched)
                continue;
            WindowRecord* r = Record(t.hwnd);
            QPoint client = help->pos() - (r ? r->ClientOrigin() : QPoint());
            if (client.x() >= t.rect.left && client.x() < t.rect.right && client.y() >= t.rect.top &&
                client.y() < t.rect.bottom) {
                QToolTip::showText(help->globalPos(), t.text, static_cast<QWidget*>(watched));
                return true;
            }
        }
        return false;
    }
};

// ---- Registration ----------------------------------------------------------------------------

template <class Make>
void Register(const char16_t* name, Make make) {
    RegisterWidgetFactory(name, [make](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) -> QWidget* {
        auto [widget, impl] = make(static_cast<DWORD>(cs.style), parent);
        if (!widget)
            return nullptr;
        impl->link.handle = r.handle;
        r.native = true;
        r.selfPainting = true;
        if (cs.lpszName)
            impl->SetText(Q(cs.lpszName));
        r.text = cs.lpszName ? cs.lpszName : u"";
        QPointer<QWidget> guard(widget);
        ControlImpl* control = impl;
        r.nativeProc = [guard, control](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (!guard)
                return false;
            switch (message) {
            case WM_SETTEXT: {
                QString text = Q(reinterpret_cast<const char16_t*>(lParam));
                control->SetText(text);
                if (WindowRecord* rec = control->link.Rec())
                    rec->text = U(text);
                *result = TRUE;
                return true;
            }
            case WM_GETTEXTLENGTH:
                *result = static_cast<LRESULT>(U(control->Text()).size());
                return true;
            case WM_GETTEXT: {
                auto* buffer = reinterpret_cast<char16_t*>(lParam);
                auto max = static_cast<std::size_t>(wParam);
                if (!buffer || max == 0) {
                    *result = 0;
                    return true;
                }
                std::u16string text = U(control->Text());
                std::size_t n = std::min(max - 1, text.size());
                std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
                buffer[n] = 0;
                *result = static_cast<LRESULT>(n);
                return true;
            }
            case WM_SETFONT:
                guard->setFont(FontOfHandle(reinterpret_cast<HFONT>(wParam)));
                if (WindowRecord* rec = control->link.Rec())
                    rec->font = reinterpret_cast<HFONT>(wParam);
                *result = 0;
                return true;
            case WM_GETFONT:
                if (WindowRecord* rec = control->link.Rec())
                    *result = reinterpret_cast<LRESULT>(rec->font);
                return true;
            default:
                return control->Handle(message, wParam, lParam, result);
            }
        };
        return widget;
    });
}

template <class W>
std::pair<QWidget*, ControlImpl*> Made(W* w) {
    return {w, w};
}

} // namespace

void AfxRegisterStandardControls() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Register(WC_BUTTONW, [](DWORD style, QWidget* parent) -> std::pair<QWidget*, ControlImpl*> {
        DWORD type = ButtonType(style);
        if (type == BS_GROUPBOX)
            return Made(new GroupBoxWidget(parent));
        if ((type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) &&
            !(style & BS_PUSHLIKE))
            return Made(new ButtonWidget<QCheckBox>(style, parent));
        if ((type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) && !(style & BS_PUSHLIKE))
            return Made(new ButtonWidget<QRadioButton>(style, parent));
        return Made(new ButtonWidget<QPushButton>(style, parent));
    });
    Register(WC_STATICW, [](DWORD style, QWidget* parent) { return Made(new StaticWidget(style, parent)); });
    Register(WC_EDITW, [](DWORD style, QWidget* parent) -> std::pair<QWidget*, ControlImpl*> {
        if (style & ES_MULTILINE)
            return Made(new TextEditWidget(style, parent));
        return Made(new LineEditWidget(style, parent));
    });
    Register(WC_COMBOBOXW, [](DWORD style, QWidget* parent) { return Made(new ComboWidget(style, parent)); });
    Register(WC_LISTBOXW,
             [](DWORD style, QWidget* parent) { return Made(new ListBoxWidget(style, parent)); });
    Register(WC_SCROLLBARW,
             [](DWORD style, QWidget* parent) { return Made(new ScrollBarWidget(style, parent)); });
    Register(TRACKBAR_CLASSW,
             [](DWORD style, QWidget* parent) { return Made(new SliderWidget(style, parent)); });
    Register(UPDOWN_CLASSW, [](DWORD style, QWidget* parent) { return Made(new SpinWidget(style, parent)); });
    Register(PROGRESS_CLASSW,
             [](DWORD style, QWidget* parent) { return Made(new ProgressWidget(style, parent)); });
    Register(WC_TABCONTROLW, [](DWORD style, QWidget* parent) { return Made(new TabWidget(style, parent)); });
    Register(WC_LISTVIEWW,
             [](DWORD style, QWidget* parent) { return Made(new ListViewWidget(style, parent)); });
    Register(TOOLTIPS_CLASSW, [](DWORD, QWidget* parent) { return Made(new ToolTipWidget(parent)); });
}

namespace winqt {

// Work a control can only do once its window exists: an icon static's picture from the
// template, a spin's automatic buddy.
void FinishTemplateControl(HWND control, const std::u16string& className, WORD textId, bool hasTextId) {
    QWidget* w = WidgetOf(control);
    if (!w)
        return;
    if (auto* s = dynamic_cast<StaticWidget*>(w); s && hasTextId) {
        WindowRecord* r = Record(control);
        if (r && (r->style & SS_TYPEMASK) == SS_BITMAP) {
            // The template names a bitmap resource; the static keeps it for its life.
            if (HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCE(textId))) {
                ::SendMessage(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
                s->KeepBitmap(bitmap);
            }
        } else {
            s->SetIconId(textId);
        }
    }
    if (auto* spin = dynamic_cast<SpinWidget*>(w))
        spin->FindAutoBuddy();
    (void)className;
}

} // namespace winqt
