// Controls that hold a position in a range: scroll bars, sliders, spin buttons and progress bars.
#include "platform/qt/ControlWidgets.h"

#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

using namespace winqt;
using namespace winqt::controls;

namespace {

// ---- Scroll bars and sliders -----------------------------------------------------------------

// A scroll bar control only reports; the program moves the thumb (as on the platform),
// except while the user drags it.
class ScrollBarWidget : public QScrollBar, public ControlImpl {
public:
    // SBS_VERT alone selects the orientation; without it the bar is horizontal. The two
    // connections below turn user actions into scroll notifications, while messages from the
    // program come in through Handle.
    ScrollBarWidget(DWORD style, QWidget* parent)
        : QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent) {
        // The range is empty until the program sends SBM_SETRANGE or SBM_SETSCROLLINFO, so there
        // is nowhere for the thumb to go before that.
        setRange(0, 0);
        // Qt emits this signal after it has moved sliderPosition but before it updates value, and
        // when the handler returns it copies sliderPosition into value. Whatever position the
        // handler leaves behind is therefore the one that takes effect.
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            UINT code = ScrollCodeOfSliderAction(action);
            // The dragged position has to be read before the next line puts the slider back on
            // m_pos, because it is both reported and restored below.
            int dragged = sliderPosition();
            setSliderPosition(m_pos);
            link.Scroll(orientation() == Qt::Vertical, code, code == SB_THUMBTRACK ? dragged : m_pos);
            // During a drag the thumb goes back under the mouse. For other actions it lands on
            // m_pos, read again here because the program may have changed it with SBM_SETPOS while
            // Scroll was running. If it did not answer, the thumb stays where it was.
            if (code == SB_THUMBTRACK)
                setSliderPosition(dragged);
            else
                setSliderPosition(m_pos);
        });
        // Releasing the thumb sends the drop position and then SB_ENDSCROLL. The slider is set to
        // m_pos afterwards, so a drop that the program ignores springs back to the old position.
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

    // Returns true when the message was dealt with here and *result holds the answer. On false,
    // *result is left untouched.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        // The answer is the position before the change. The new one is clamped by SetPos, so a
        // following SBM_GETPOS may differ from what was asked for.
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
        // Only the fields named in fMask are taken over; the others keep their earlier values. A
        // null pointer changes nothing and just gets the current position back.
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
                // Applied once, after all fields are in, so that the position is clamped against
                // the new range and page and not the old ones. With range 0 to 99, page 10 and
                // position 95 in one call, the result is 90.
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
                // The track position comes from the slider itself, not from m_pos, since the two
                // can differ while the user drags.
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
    // The highest position the thumb can reach, at which the last page is in view. Range 0 to 99
    // with page 10 gives 99 - 10 + 1 = 90. A page longer than the range gives nMin, and a page of
    // zero leaves nMax as the limit.
    int Limit() const {
        int page = static_cast<int>(m_info.nPage);
        return page > 0 ? std::max(m_info.nMin, m_info.nMax - page + 1) : m_info.nMax;
    }
    void SetPos(int pos) {
        // Without a page, Limit returns nMax even if that lies below nMin. The inner max keeps the
        // upper bound from falling under the lower one, which std::clamp does not allow.
        m_pos = std::clamp(pos, m_info.nMin, std::max(m_info.nMin, Limit()));
        QSignalBlocker quiet(this);
        setValue(m_pos);
    }
    void Apply() {
        QSignalBlocker quiet(this);
        // Qt's maximum is the last thumb position, not the end of the content, so it gets Limit
        // and the page goes in separately as the page step. The range must be set before SetPos,
        // because setValue bounds its argument to the range in force.
        setRange(m_info.nMin, std::max(m_info.nMin, Limit()));
        if (m_info.nPage > 0)
            setPageStep(static_cast<int>(m_info.nPage));
        SetPos(m_pos);
    }
    SCROLLINFO m_info;
    // The position as the program knows it. The slider's own position may run ahead of it during a
    // drag.
    int m_pos = 0;
};

// Unlike the scroll bar, this control moves by itself and then reports. QSlider's value is the
// only copy of the position, so there is no separate field to keep in step.
class SliderWidget : public QSlider, public ControlImpl {
public:
    SliderWidget(DWORD style, QWidget* parent)
        : QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), m_vertical(style & TBS_VERT) {
        setRange(0, 100);
        setPageStep(20);
        setSingleStep(1);
        // TBS_NOTICKS wins over TBS_BOTH, which wins over TBS_TOP. With none of them the ticks go
        // below, or to the right of a vertical slider.
        if (style & TBS_NOTICKS)
            setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH)
            setTickPosition(QSlider::TicksBothSides);
        else
            setTickPosition((style & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
        // With an interval of 0, Qt picks the tick spacing itself from the single step and the
        // page step.
        setTickInterval((style & TBS_AUTOTICKS) ? 1 : 0);
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            UINT code = ScrollCodeOfSliderAction(action);
            // Qt has not yet updated value at this point. Committing it before the notification
            // lets a program that answers with TBM_GETPOS read the new position.
            setValue(sliderPosition());
            link.Scroll(m_vertical, code, code == SB_THUMBTRACK ? sliderPosition() : 0);
            // A key press or page click is complete in one action, so its end is reported at once.
            // A drag ends only on release, in the handler below.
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
        // Keeps Qt's change signals from going out when the program, not the user, sets the value
        // or range.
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
        // The low word is the minimum and the high word the maximum. The casts to SHORT extend the
        // sign, so a low word of 0xFFF6 becomes -10 and not 65526.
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
        // The old size is stored as the answer before it is overwritten; TBM_SETLINESIZE works the
        // same way.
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
    // The two buttons are children of this widget, so Qt deletes them with it. They get their
    // places in resizeEvent.
    SpinWidget(DWORD style, QWidget* parent) : QWidget(parent), m_style(style) {
        bool horz = style & UDS_HORZ;
        m_up = new QToolButton(this);
        m_down = new QToolButton(this);
        m_up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        m_down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            // Auto-repeat makes a held button emit clicked again and again, so Step runs once per
            // repeat.
            b->setAutoRepeat(true);
            // Without focus of their own, the buttons leave the keyboard where it was, for example
            // in the buddy the user is typing in.
            b->setFocusPolicy(Qt::NoFocus);
        }
        connect(m_up, &QToolButton::clicked, [this] { Step(+1); });
        connect(m_down, &QToolButton::clicked, [this] { Step(-1); });
    }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    // The up arrow moves towards the upper bound, whichever way the range runs.
    void Step(int direction) {
        // Starts from the number in the buddy if there is one to read; if the text is no number,
        // the last known position is used.
        int pos = Pos(nullptr);
        // With the initial bounds, lower 100 and upper 0, the up arrow gives a delta of -1 and
        // takes 50 to 49.
        int delta = m_upper >= m_lower ? direction : -direction;
        NMUPDOWN nm;
        nm.iPos = pos;
        nm.iDelta = delta;
        // A nonzero answer cancels the step before anything has changed. The handler may also
        // rewrite iDelta, which is why the sum below uses nm.iDelta and not delta.
        if (link.Notify(nm.hdr, UDN_DELTAPOS))
            return;
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        int next = pos + nm.iDelta;
        // In a range of 0 to 10, stepping up from 10 gives 11, which becomes 0 with UDS_WRAP and
        // 10 without. A larger overshoot is dropped, not carried over to the other end.
        if (next > hi)
            next = (m_style & UDS_WRAP) ? lo : hi;
        if (next < lo)
            next = (m_style & UDS_WRAP) ? hi : lo;
        // The position and the buddy's text are updated before the notifications, so a handler
        // that reads either one sees the new number.
        SetPos(next);
        link.Scroll(!(m_style & UDS_HORZ), SB_THUMBPOSITION, m_pos);
        link.Scroll(!(m_style & UDS_HORZ), SB_ENDSCROLL, m_pos);
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        // The upper bound is in the low word and the lower bound in the high word, the reverse of
        // TBM_SETRANGE. Both are signed 16-bit values, and lower may be greater than upper.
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
        // The low word carries the position cut to 16 bits, and the high word is 1 when the
        // buddy's text could not be read as a number.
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
        // GetWindow walks the siblings starting from this control's own handle, so nothing can be
        // found until that exists.
        if ((m_style & UDS_AUTOBUDDY) && link.handle) {
            m_buddy = GetWindow(link.handle, GW_HWNDPREV);
            Align();
        }
    }
    void FinishFromTemplate(WORD, bool) override { FindAutoBuddy(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        bool horz = m_style & UDS_HORZ;
        QRect r = rect();
        // The second button takes the remainder, so an odd size leaves no gap: a width of 17 gives
        // 8 to the down button and 9 to the up button.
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
        // IsWindow guards against a buddy that has been destroyed since its handle was stored.
        if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_buddy)) {
            std::u16string t = CWnd::FromHandle(m_buddy) ? CWnd::FromHandle(m_buddy)->GetWindowText() : u"";
            // Thousands separators are removed first, so "1,234" reads as 1234. Empty or other
            // text fails to convert, which keeps the old m_pos and sets the error flag if the
            // caller passed one.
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
        // The bounds are put in order first because m_lower may be the greater one, as it is by
        // default.
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        m_pos = std::clamp(pos, lo, hi);
        if ((m_style & UDS_SETBUDDYINT) && IsWindow(m_buddy)) {
            std::u16string text = U(QString::number(m_pos));
            ::SendMessage(m_buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // Takes the spin's width out of the buddy and puts the spin in the space gained. Both
    // geometries are used as if they shared one parent. A further call takes the width away again,
    // so it should run once per buddy.
    void Align() {
        WindowRecord* buddy = Record(m_buddy);
        WindowRecord* self = link.Rec();
        if (!buddy || !buddy->widget || !self || !(m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
            return;
        QRect b = buddy->widget->geometry();
        int w = width();
        // A buddy at left 10 with width 100 and a spin 20 wide end up as a buddy of width 80 and a
        // spin at 90. QRect::right is left + width - 1, hence the + 1. UDS_ALIGNRIGHT wins if both
        // styles are set.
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
        // The words are unsigned here, so this form reaches 65535 but no negative bounds. The old
        // range is packed into the answer before the fields change.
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
        // The cast to int lets a negative delta move the bar back; Apply then clamps the sum to
        // the range.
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
            // In a range of 0 to 100 with step 10, 95 becomes 105 and wraps to 5. Landing exactly
            // on 100 does not wrap, so a full bar is shown. A negative step that passes the low
            // end is clamped there by Apply.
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

protected:
    void resizeEvent(QResizeEvent* event) override {
        // A new size draws the position at a new scale: the bar takes the exact one.
        QProgressBar::resizeEvent(event);
        // Goes around the test in Apply, which would skip the update when the shown and the true
        // position share a half pixel.
        setValue(m_pos);
    }

private:
    // The half pixel of the bar's length that a position falls in. A recording moves the
    // bar once per item; the bar is told only when that reaches a new half pixel (which
    // takes in where any style's rounding puts the fill's edge), the ends and any new range
    // always, since each value handed to it has it format and measure its text again.
    long long HalfPixel(int pos, int lo, int hi) const {
        // At least 1, so that a bar with no size still gives a usable scale.
        const long long length = std::max(1, orientation() == Qt::Horizontal ? width() : height());
        // On a bar 200 pixels long with range 0 to 10000 there are 400 half pixels of 25 positions
        // each: 5000 and 5024 both give 200, and 5025 gives 201. The arithmetic is in long long
        // because the product can exceed an int, and an empty range returns 0 to avoid dividing by
        // zero.
        return hi == lo ? 0
                        : (static_cast<long long>(pos) - lo) * 2 * length / (static_cast<long long>(hi) - lo);
    }
    void Apply() {
        int lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
        m_pos = std::clamp(m_pos, lo, hi);
        // Must be worked out before setRange, after which the bounds would match. Qt resets the
        // bar when its value falls outside a new range, so the value has to be set again in that
        // case.
        const bool newRange = minimum() != lo || maximum() != hi;
        setRange(lo, hi);
        // The comparison is with value(), the position last handed to the bar, not with the
        // previous m_pos. Small moves therefore add up until they cross into another half pixel.
        if (newRange || m_pos == lo || m_pos == hi || HalfPixel(m_pos, lo, hi) != HalfPixel(value(), lo, hi))
            setValue(m_pos);
    }
    // m_pos is the exact position and the one PBM_GETPOS reports; the value held by QProgressBar
    // may lag behind it.
    int m_low = 0, m_high = 100, m_pos = 0, m_step = 10;
};

} // namespace

namespace winqt::controls {

// Ties each window class name to a function that builds its widget from a style and a parent. The
// lambdas capture nothing, so they stay valid after this function returns.
void RegisterRangeControls() {
    Register(WC_SCROLLBARW,
             [](DWORD style, QWidget* parent) { return Made(new ScrollBarWidget(style, parent)); });
    Register(TRACKBAR_CLASSW,
             [](DWORD style, QWidget* parent) { return Made(new SliderWidget(style, parent)); });
    Register(UPDOWN_CLASSW, [](DWORD style, QWidget* parent) { return Made(new SpinWidget(style, parent)); });
    Register(PROGRESS_CLASSW,
             [](DWORD style, QWidget* parent) { return Made(new ProgressWidget(style, parent)); });
}

} // namespace winqt::controls
