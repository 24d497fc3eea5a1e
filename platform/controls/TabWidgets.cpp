// Tab controls: the tabs along the top, the pages are the program's own windows.
#include "platform/qt/ClipByRect.h"
#include "platform/qt/ControlWidgets.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QTabBar>

#include <algorithm>

using namespace winqt;
using namespace winqt::controls;

namespace {

// ---- Tab controls ----------------------------------------------------------------------------

// Tabs along the top over a framed page area; the pages themselves are the program's windows.
class TabWidget : public QWidget, public ControlImpl {
public:
    TabWidget(DWORD, QWidget* parent) : QWidget(parent) {
        m_bar = new QTabBar(this);
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        // The bar has already switched when this runs, so a refusal has to be undone: with tab 0
        // current and tab 2 clicked, a nonzero answer to TCN_SELCHANGING sets the bar back to
        // m_current, 0, and no TCN_SELCHANGE follows. m_quiet keeps that switch back from asking
        // the owner again.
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
        // Inserting, removing and selecting tabs can make the bar emit currentChanged; the handler
        // in the constructor ignores it while m_quiet is set, so changes made by message send no
        // notification.
        QuietScope quiet(m_quiet);
        switch (message) {
        case TCM_GETITEMCOUNT:
            *result = m_bar->count();
            return true;
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            QString text = item && (item->mask & TCIF_TEXT) ? Q(item->pszText) : QString();
            // Positions out of range are pulled in: with 3 tabs, 10 appends at 3 and a negative
            // one becomes 0.
            int at = std::clamp(k, 0, m_bar->count());
            at = m_bar->insertTab(at, text);
            Layout();
            // Inserted at the same index as the tab, so that m_data[k] stays the value of tab k; 0
            // when no value is given.
            m_data.insert(m_data.begin() + at, item && (item->mask & TCIF_PARAM) ? item->lParam : 0);
            // The first tab inserted becomes current, and one put before the current tab shifts
            // it, so the index is read back from the bar.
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
                    // cchTextMax counts the closing zero: "Settings" with 5 gives n = 4, so "Sett"
                    // and a zero at index 4.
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
            // Read back, since a removal can shift the selection or move it to a neighbour; -1
            // once no tab is left.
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
        // The answer is the previous selection, so it has to be read before the switch. An invalid
        // index leaves the selection alone.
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
            // tabRect counts from the bar's corner, hence the shift. QRect's right and bottom are
            // the last pixels inside, RECT's lie one past them: a tab 60 wide at 0 has right() 59
            // and gives 60.
            QRect r = m_bar->tabRect(k).translated(m_bar->pos());
            if (auto* out = reinterpret_cast<RECT*>(lParam))
                *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            *result = TRUE;
            return true;
        }
        case TCM_ADJUSTRECT: {
            auto* rc = reinterpret_cast<RECT*>(lParam);
            // Nonzero wParam grows a page area to the control's rectangle; zero does the reverse.
            // With a bar 24 high, top is 26: zero turns (0,0,200,150) into (2,26,198,148), and
            // nonzero turns it back.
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
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // The frame starts in the bar's last pixel row, so that tabs and frame meet without a gap:
        // under a bar 24 high its top is 23.
        option.rect = rect().adjusted(0, BarHeight() - 1, 0, 0);
        option.tabBarSize = m_bar->sizeHint();
        // The pages cut the frame's inside out of what is painted.
        DrawRectByRect(p, event->region(),
                       [&] { style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p, this); });
    }

private:
    QTabBar* m_bar;
    std::vector<LPARAM> m_data;
    // The selection the owner last accepted or set; kept apart from the bar's own index so that a
    // refused switch can be undone.
    int m_current = -1;
    bool m_quiet = false;
};

} // namespace

namespace winqt::controls {

void RegisterTabs() {
    Register(WC_TABCONTROLW, [](DWORD style, QWidget* parent) { return Made(new TabWidget(style, parent)); });
}

} // namespace winqt::controls
