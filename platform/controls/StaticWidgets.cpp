// Static texts, pictures, frames and etched lines; the parent chooses a text's colours.
#include "platform/qt/ControlWidgets.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/ImageFormats.h"
#include "platform/qt/QtDrawing.h"

#include <QMouseEvent>
#include <QPainter>

using namespace winqt;
using namespace winqt::controls;

namespace {

// The parent's say on a static text's colours (WM_CTLCOLORSTATIC): it sets the text colour
// in the DC it is given and answers the background's brush; 0 keeps the standard look, and a
// hollow brush leaves the parent's background showing.
void ParentStaticColours(QPainter& painter, const ControlLink& link, const QRect& area, QColor& text) {
    HWND parent = link.Parent();
    if (!parent || !link.handle)
        return;
    // The DC carries settings, not a picture: the parent sets colours in it, while the fill goes
    // to the real painter below. One pixel is enough for that.
    QImage probe(1, 1, QImage::Format_RGB32);
    HDC dc = CreateImageDC(&probe);
    SelectControlFont(dc, link.handle);
    const LRESULT answer = ::SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(link.handle));
    // An answer of 0 also discards a text colour the parent may have set in the DC. With another
    // answer the colour is taken even when the brush is not solid and nothing is filled.
    if (answer) {
        LOGBRUSH brush{};
        if (GetObjectW(reinterpret_cast<HGDIOBJ>(answer), sizeof brush, &brush) && brush.lbStyle == BS_SOLID)
            painter.fillRect(area, QColor::fromRgb(ColorToRgb(brush.lbColor, nullptr)));
        text = QColor::fromRgb(ColorToRgb(dc->GetTextColor(), nullptr));
    }
    DeleteDC(dc);
}

// Mnemonic marks: "&&" is an ampersand, a single '&' underlines the next letter.
QString WithoutPrefix(const QString& text) {
    QString out;
    for (int k = 0; k < text.size(); ++k) {
        // The mark is skipped and the character after it is copied without a look, which covers
        // both cases: "&File" gives "File" and "R&&D" gives "R&D". An '&' at the very end has no
        // successor and stays.
        if (text[k] == u'&' && k + 1 < text.size()) {
            ++k;
        }
        out += text[k];
    }
    return out;
}

QPixmap PixmapOfIconResource(WORD id) {
    const ResFileEntry* file = FindFileResource(nullptr, 3, id);
    if (!file)
        return {};
    return QPixmap::fromImage(ReadImageAs(file->data, file->size, "ico"));
}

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
        // Just the template's bitmap is deleted here; other handles stay with whoever sent them.
        if (m_ownBitmap)
            DeleteObject(m_ownBitmap);
    }
    void SetIconId(WORD id) { m_picture = PixmapOfIconResource(id); }
    // A bitmap loaded for the template goes with the control.
    void KeepBitmap(HBITMAP bitmap) { m_ownBitmap = bitmap; }
    // The template's id names a picture here. A bitmap travels through STM_SETIMAGE, so Handle
    // records it like one the program sets; other styles get an icon picture, which paintEvent
    // draws for SS_ICON and SS_BITMAP.
    void FinishFromTemplate(WORD textId, bool hasTextId) override {
        if (!hasTextId)
            return;
        WindowRecord* r = link.Rec();
        if (r && (r->style & SS_TYPEMASK) == SS_BITMAP) {
            // The template names a bitmap resource; the static keeps it for its life.
            if (HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCE(textId))) {
                ::SendMessage(link.handle, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
                KeepBitmap(bitmap);
            }
        } else {
            SetIconId(textId);
        }
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case STM_SETICON:
        case STM_SETIMAGE: {
            // STM_SETICON carries the icon in wParam; STM_SETIMAGE has the kind in wParam and the
            // handle in lParam.
            bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
            // Read before the new handle goes in, because the sender gets the previous one back, 0
            // on the first call.
            void* old = icon ? static_cast<void*>(m_icon) : static_cast<void*>(m_bitmap);
            if (icon) {
                m_icon =
                    reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
                // Icon and bitmap handles are kept apart but share one picture, so the kind set
                // last is what shows.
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
        // The type is a number under the mask, not a set of bits, so it is compared as a whole.
        // Flags such as SS_CENTERIMAGE lie outside the mask and are tested on m_style.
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
                // Centre minus centre: a 32x32 picture in a 100x40 control goes to (49,19) -
                // (15,15) = (34,4). A picture larger than the control gets a negative offset and
                // is cut on both sides.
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
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width
            // and height; without the shrink the right and bottom edges would fall outside the
            // widget.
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
                // In a 100x40 control the shadow outline spans 0 to 98 by 0 to 38 and the light
                // one 1 to 99 by 1 to 39; the shift of one pixel makes the groove. The light one
                // comes second and wins where they cross.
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
        // Has to run before drawText, since the parent's brush is painted over the whole area. A
        // disabled static does not ask the parent and writes in grey on the background that is
        // already there.
        if (isEnabled())
            ParentStaticColours(p, link, r, ink);
        else
            ink = color(COLOR_GRAYTEXT);
        p.setPen(ink);
        p.setFont(font());
        // Shortened after the mnemonic marks are gone, so that they do not take up width.
        if (m_style & SS_ENDELLIPSIS)
            text = QFontMetrics(font()).elidedText(text, Qt::ElideRight, r.width());
        p.drawText(r, flags, text);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // Without SS_NOTIFY the parent gets no click notification. The base call follows in both
        // cases and leaves the event ignored, so the toolkit offers it to the parent widget.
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
    // Taken at creation; paintEvent reads this copy, not the style in the window record.
    DWORD m_style;
    QString m_text;
    QPixmap m_picture;
    HBITMAP m_bitmap = nullptr;
    HICON m_icon = nullptr;
    HBITMAP m_ownBitmap = nullptr;
};

} // namespace

namespace winqt::controls {

void RegisterStatics() {
    Register(WC_STATICW, [](DWORD style, QWidget* parent) { return Made(new StaticWidget(style, parent)); });
}

} // namespace winqt::controls
