// Tooltip controls: the tips are shown by the toolkit over the tool windows.
#include "platform/qt/ControlWidgets.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

using namespace winqt;
using namespace winqt::controls;

namespace {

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

} // namespace

namespace winqt::controls {

void RegisterToolTips() {
    Register(TOOLTIPS_CLASSW, [](DWORD, QWidget* parent) { return Made(new ToolTipWidget(parent)); });
}

} // namespace winqt::controls
