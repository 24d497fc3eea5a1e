// Push buttons, check boxes, radio buttons and group boxes: the check follows the
// button's type, and an automatic radio button clears the others of its group.
#include "platform/qt/ControlWidgets.h"

#include "platform/gdi/SysColors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <vector>

using namespace winqt;
using namespace winqt::controls;

namespace {

// ---- Buttons ---------------------------------------------------------------------------------

DWORD ButtonType(DWORD style) {
    // The type is a number held in the low bits, not a set of flags: BS_AUTORADIOBUTTON is 9 and
    // shares a bit with BS_DEFPUSHBUTTON, which is 1. It has to be masked out and compared as a
    // whole.
    return style & BS_TYPEMASK;
}

// A radio button's group: the siblings from the nearest WS_GROUP at or before it up to the
// next WS_GROUP, in creation order.
std::vector<HWND> RadioGroup(HWND button) {
    // A button without a parent, or one not found among its siblings, is a group of its own. With
    // siblings A (WS_GROUP), B, C and D (WS_GROUP), button C gives A, B, C. The span holds
    // siblings of any class, so the caller has to pick out the radio buttons.
    HWND parent = GetParent(button);
    std::vector<HWND> siblings;
    for (HWND h = GetWindow(button, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        siblings.push_back(h);
    auto it = std::find(siblings.begin(), siblings.end(), button);
    if (!parent || it == siblings.end())
        return {button};
    auto first = it;
    // With no WS_GROUP on the way back, the group starts at the first sibling.
    while (first != siblings.begin()) {
        WindowRecord* r = Record(*first);
        if (r && (r->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> group;
    for (auto k = first; k != siblings.end(); ++k) {
        WindowRecord* r = Record(*k);
        // The first member may carry WS_GROUP itself, which must not end its own group.
        if (k != first && r && (r->style & WS_GROUP))
            break;
        group.push_back(*k);
    }
    return group;
}

// Makes a toolkit button answer the platform's button messages. Base fixes at compile time which
// code is built in, while the type bits of m_style decide at run time what a click, a repaint or a
// double click does. Messages come in through Handle, input comes in through the toolkit's event
// methods, and notifications go out through link.
template <class Base>
class ButtonWidget : public Base, public ControlImpl {
public:
    ButtonWidget(DWORD style, QWidget* parent) : Base(parent), m_style(style) {
        DWORD type = ButtonType(style);
        if constexpr (std::is_same_v<Base, QCheckBox>)
            this->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        // Auto-exclusion would clear every sibling radio button without regard to WS_GROUP, and
        // the toolkit refuses to uncheck the checked button of such a set, so BM_SETCHECK with
        // BST_UNCHECKED would do nothing. nextCheckState does the clearing by group instead.
        if constexpr (std::is_same_v<Base, QRadioButton>)
            this->setAutoExclusive(false);
        // The default look follows the style alone; an auto-default button could take it over when
        // it gets the focus.
        if constexpr (std::is_same_v<Base, QPushButton>) {
            this->setAutoDefault(false);
            this->setDefault(type == BS_DEFPUSHBUTTON);
        }
        // The toolkit emits clicked after nextCheckState has run, so a program that reads the
        // check while handling BN_CLICKED gets the new one. Changing the check by message does not
        // emit clicked and so sends no BN_CLICKED.
        QObject::connect(this, &QAbstractButton::clicked, [this] { link.Command(BN_CLICKED); });
    }

    QString Text() const override { return m_text; }
    void SetText(const QString& text) override {
        m_text = text;
        this->setText(ShowsPictureOnly() ? QString() : text);
    }

    // Returns true when the message is answered and *result is set; false leaves *result
    // untouched.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case BM_GETCHECK:
            *result = Check();
            return true;
        case BM_SETCHECK:
            SetCheckState(static_cast<int>(wParam));
            *result = 0;
            return true;
        // The parts are separate bits: a checked button that has the focus and is not pressed
        // gives 1 | 8 = 9.
        case BM_GETSTATE:
            *result = Check() | (this->isDown() ? BST_PUSHED : 0) | (this->hasFocus() ? BST_FOCUS : 0);
            return true;
        // Only the pressed look changes; the check stays and no notification goes out.
        case BM_SETSTATE:
            this->setDown(wParam != 0);
            this->update();
            *result = 0;
            return true;
        case BM_SETSTYLE: {
            // Only the low word, which holds the button's own styles, is replaced; the window
            // styles above it stay. 0x50010000 with wParam 1 becomes 0x50010001.
            m_style = (m_style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            // The record's copy has to change along with m_style: the radio group search and the
            // dialog's handling of Enter read the type from the record.
            if (WindowRecord* r = link.Rec())
                r->style = (r->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            if constexpr (std::is_same_v<Base, QPushButton>)
                this->setDefault(ButtonType(m_style) == BS_DEFPUSHBUTTON);
            this->update();
            *result = 0;
            return true;
        }
        // click() takes the same way as the mouse, so an automatic type changes its check and
        // BN_CLICKED is sent before this returns.
        case BM_CLICK:
            if (this->isEnabled())
                this->click();
            *result = 0;
            return true;
        case BM_SETIMAGE: {
            // The handle being replaced goes back to the sender. The widget deletes neither the
            // old nor the new one, so both remain the program's to free.
            LRESULT old = reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? static_cast<void*>(m_icon)
                                                                         : static_cast<void*>(m_bitmap));
            if (wParam == IMAGE_ICON) {
                m_icon = reinterpret_cast<HICON>(lParam);
                this->setIcon(QIcon(CursorPixmap(m_icon)));
            } else {
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                QImage image = ImageOfBitmap(m_bitmap);
                this->setIcon(QIcon(QPixmap::fromImage(image)));
                // Without this the style's default icon size would shrink a larger bitmap.
                this->setIconSize(image.size());
            }
            // A picture button shows its picture in place of the text, which stays its
            // window text for the program to read.
            this->setText(ShowsPictureOnly() ? QString() : m_text);
            *result = old;
            return true;
        }
        case BM_GETIMAGE:
            *result = reinterpret_cast<LRESULT>(wParam == IMAGE_ICON ? static_cast<void*>(m_icon)
                                                                     : static_cast<void*>(m_bitmap));
            return true;
        // size->cx is input as well as output: a positive width asks a multi-line button for the
        // height its text needs at that width. A null pointer or an owner-drawn button gives FALSE
        // and leaves the size alone.
        case BCM_GETIDEALSIZE: {
            auto* size = reinterpret_cast<SIZE*>(lParam);
            *result = size && ButtonType(m_style) != BS_OWNERDRAW;
            if (*result)
                *size = IdealSize(size->cx);
            return true;
        }
        default:
            return false;
        }
    }

protected:
    // The size that shows the text: wrapped to the given width for a multi-line button, on
    // one line otherwise. The label's place at that width is the style's, as PaintWrapped
    // draws it.
    SIZE IdealSize(LONG width) const {
        const QSize oneLine = this->sizeHint();
        if (!(m_style & BS_MULTILINE) || width <= 0 || ShowsPictureOnly())
            return SIZE{oneLine.width(), oneLine.height()};
        QStyleOptionButton option;
        this->initStyleOption(&option);
        // The button's present height serves only to find what the style takes off around the
        // label. At height 23 with a label place of 17 the margins are 6, so wrapped text 32 high
        // asks for 38.
        option.rect = QRect(0, 0, static_cast<int>(width), this->height());
        QStyle::SubElement label = QStyle::SE_PushButtonContents;
        if constexpr (std::is_same_v<Base, QCheckBox>)
            label = QStyle::SE_CheckBoxContents;
        else if constexpr (std::is_same_v<Base, QRadioButton>)
            label = QStyle::SE_RadioButtonContents;
        QRect place = this->style()->subElementRect(label, &option, this);
        int margins = option.rect.height() - place.height();
        if constexpr (std::is_same_v<Base, QPushButton>) {
            // Half the button margin comes off each side, as in PaintWrapped; a different width
            // here would break the lines elsewhere than the painting does.
            const int margin = this->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
            place.adjust(margin, 0, -margin, 0);
            margins = std::max(margins, 2 * margin);
        }
        // The height of 1 << 20 leaves the text as good as unlimited room downwards, so only the
        // width decides the wrapping. The width is kept at 1 or more for a button narrower than
        // its margins.
        const QRect text = this->fontMetrics().boundingRect(QRect(0, 0, std::max(place.width(), 1), 1 << 20),
                                                            Qt::TextWordWrap | Qt::TextShowMnemonic, m_text);
        int height = text.height() + margins;
        // A short or empty label must not make the button lower than its check mark.
        if constexpr (!std::is_same_v<Base, QPushButton>)
            height = std::max(height, this->style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
        return SIZE{width, height};
    }

    // The style bit alone is not enough: until a picture has been set, the text is still shown.
    bool ShowsPictureOnly() const { return (m_style & (BS_BITMAP | BS_ICON)) && (m_bitmap || m_icon); }

    int Check() const {
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            Qt::CheckState s = this->checkState();
            return s == Qt::Checked            ? BST_CHECKED
                   : s == Qt::PartiallyChecked ? BST_INDETERMINATE
                                               : BST_UNCHECKED;
        }
        return this->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    // A radio button has two states, so for it anything but BST_CHECKED means unchecked. On a push
    // button the call does nothing.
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
        // The toolkit calls this for each click. It takes the place of the base class's own
        // toggling, which would also change the check of manual types.
        DWORD type = ButtonType(m_style);
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            // An indeterminate box becomes checked here. The three-state type below goes round
            // from unchecked to checked to indeterminate and back to unchecked.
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
                    // The class is compared too, because the same low style bits mean something
                    // else in another class of control. Manual radio buttons in the group keep
                    // their check.
                    if (other != link.handle && r && (r->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                        QString::fromStdU16String(r->className).compare(u"Button", Qt::CaseInsensitive) == 0)
                        ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
                }
                // This comes after the others are cleared and before BN_CLICKED, so the program
                // finds this button as the checked one.
                this->setChecked(true);
            }
        }
    }

    void paintEvent(QPaintEvent* event) override {
        if (ButtonType(m_style) != BS_OWNERDRAW) {
            if (m_style & BS_MULTILINE)
                PaintWrapped();
            else
                Base::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // The state bits add up: a pressed button with the focus gives ODS_SELECTED | ODS_FOCUS.
        UINT state = (this->isDown() ? ODS_SELECTED : 0) | (this->hasFocus() ? ODS_FOCUS : 0) |
                     (this->isEnabled() ? 0 : ODS_DISABLED);
        OwnerDraw(painter, link, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, this->rect(), 0);
    }

    // The toolkit's buttons keep their text on one line: the button is drawn without it, and
    // the text wrapped into the place the style gives the label.
    void PaintWrapped() {
        QStylePainter painter(this);
        QStyleOptionButton option;
        this->initStyleOption(&option);
        // The text has to be copied before it is cleared from the option; drawControl then paints
        // only the frame or the check mark.
        const QString text = option.text;
        option.text.clear();
        QStyle::ControlElement element = QStyle::CE_PushButton;
        QStyle::SubElement label = QStyle::SE_PushButtonContents;
        int align = Qt::AlignHCenter;
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            element = QStyle::CE_CheckBox;
            label = QStyle::SE_CheckBoxContents;
            align = Qt::AlignLeft;
        } else if constexpr (std::is_same_v<Base, QRadioButton>) {
            element = QStyle::CE_RadioButton;
            label = QStyle::SE_RadioButtonContents;
            align = Qt::AlignLeft;
        }
        // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask for both. With
        // neither bit set the type's own alignment from above stays: centred for push buttons,
        // left for the others.
        switch (m_style & BS_CENTER) {
        case BS_LEFT:
            align = Qt::AlignLeft;
            break;
        case BS_RIGHT:
            align = Qt::AlignRight;
            break;
        case BS_CENTER:
            align = Qt::AlignHCenter;
            break;
        default:
            break;
        }
        // BS_VCENTER is likewise BS_TOP and BS_BOTTOM together; both bits or none centre the text.
        switch (m_style & BS_VCENTER) {
        case BS_TOP:
            align |= Qt::AlignTop;
            break;
        case BS_BOTTOM:
            align |= Qt::AlignBottom;
            break;
        default:
            align |= Qt::AlignVCenter;
            break;
        }
        painter.drawControl(element, option);
        QRect place = this->style()->subElementRect(label, &option, this);
        if constexpr (std::is_same_v<Base, QPushButton>) {
            const int margin = this->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
            place.adjust(margin, 0, -margin, 0);
            // The label moves with the pressed face by the amount the style gives.
            if (this->isDown())
                place.translate(this->style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                                this->style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        }
        painter.drawItemText(place, align | Qt::TextWordWrap | Qt::TextShowMnemonic, option.palette,
                             this->isEnabled(), text,
                             std::is_same_v<Base, QPushButton> ? QPalette::ButtonText : QPalette::WindowText);
    }

    // The base class treats the second press as an ordinary one, so a quick double click on an
    // automatic check box toggles it twice. Where BN_DOUBLECLICKED is sent, that press is not
    // passed on and its release makes no second BN_CLICKED.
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

    // Starts as the creation style; BM_SETSTYLE changes its low word.
    DWORD m_style;
    // The window text, kept apart because the widget's own text is empty while a picture is shown.
    QString m_text;
    HBITMAP m_bitmap = nullptr;
    HICON m_icon = nullptr;
};

// A frame with a title that has no check or state: it answers both queries with 0 and leaves other
// messages unhandled.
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

} // namespace

namespace winqt::controls {

void RegisterButtons() {
    // The toolkit class is chosen once, from the creation style, and a later BM_SETSTYLE does not
    // change it. With BS_PUSHLIKE, check and radio types fall through to the push button class, as
    // owner-drawn buttons do.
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
}

} // namespace winqt::controls
