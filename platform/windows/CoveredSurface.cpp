// A top-level window wholly under a modal window of its own shows nothing, yet its surface (the
// toolkit's backing store, four bytes a pixel of the whole window) would stay in memory for
// as long as the run lasts: the chooser at start covers a main window as large as the screen,
// and the two would hold two screens' worth of pixels. The window under it gives its surface
// up once the modal window shows over it, and paints again, whole, as soon as any part of it
// may show: the modal window moves, is resized or goes, or the window under it is exposed
// (raised by the window manager, say), moved, resized or shown anew.
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace winqt {

namespace {

class CoveredSurface : public QObject {
public:
    CoveredSurface(QWidget* over, QWidget* under) : QObject(over), m_over(over), m_under(under) {
        over->installEventFilter(this);
        under->installEventFilter(this);
        if (over->windowHandle())
            over->windowHandle()->installEventFilter(this);
        // A modal window shown before this watch began is judged now; one still to show is
        // judged when it is exposed.
        if (over->windowHandle() && over->windowHandle()->isExposed())
            Judge();
    }
    ~CoveredSurface() override { Restore(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!m_over || !m_under)
            return false;
        if (m_released && type == QEvent::Expose && watched != m_over->windowHandle()) {
            // Any window of the covered one shown again: it paints before the toolkit shows it.
            if (const auto* window = qobject_cast<QWindow*>(watched))
                if (BelongsToUnder(*window))
                    Restore();
            return false;
        }
        if (watched == m_over->windowHandle()) {
            if (type == QEvent::Expose)
                Judge();
        } else if (watched == m_over) {
            if (type == QEvent::Move || type == QEvent::Resize)
                Judge();
            else if (type == QEvent::Hide)
                Restore();
        } else if (watched == m_under) {
            if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
                type == QEvent::Hide || type == QEvent::WindowStateChange)
                Restore();
        }
        return false;
    }

private:
    bool BelongsToUnder(const QWindow& window) const {
        for (const QWindow* w = &window; w; w = w->parent())
            if (w == m_under->windowHandle())
                return true;
        return false;
    }

    bool Covered() const {
        if (!m_over || !m_under || !m_over->isVisible() || !m_under->isVisible() || !m_over->windowHandle() ||
            !m_over->windowHandle()->isExposed())
            return false;
        return m_over->frameGeometry().contains(m_under->frameGeometry());
    }

    void Judge() {
        if (Covered())
            Release();
        else
            Restore();
    }

    void Release() {
        // Not under a paint (an event served from inside one): the toolkit may be drawing into
        // this very surface. The next look at the windows releases it.
        if (m_released || !m_under->updatesEnabled() || PaintingOnThisThread())
            return;
        QBackingStore* store = m_under->backingStore();
        if (!store)
            return;
        // Nothing paints it while it is out of sight; turning the updates back on paints all.
        m_under->setUpdatesEnabled(false);
        store->resize(QSize(0, 0));
        m_released = true;
        // Its child windows of their own get exposed apart from it.
        qApp->installEventFilter(this);
    }

    void Restore() {
        if (!m_released)
            return;
        m_released = false;
        qApp->removeEventFilter(this);
        if (!m_under)
            return;
        // A program that stopped the window's redrawing meanwhile turns it back on itself.
        const WindowRecord* record = RecordOfWidgetExact(m_under);
        if (!record || !record->redrawOff)
            m_under->setUpdatesEnabled(true);
    }

    QPointer<QWidget> m_over;
    QPointer<QWidget> m_under;
    bool m_released = false;
};

} // namespace

void GiveUpSurfaceUnderModal(QWidget* over, QWidget* under) {
    if (!over || !under)
        return;
    over = over->window();
    under = under->window();
    if (over == under)
        return;
    new CoveredSurface(over, under);
}

} // namespace winqt
