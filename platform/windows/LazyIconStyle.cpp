#include "platform/qt/LazyIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace {

// A picture of the style's that the style makes only when it is first painted, measured or
// otherwise asked about; from then on every question goes to the picture the style made.
class LazyStyleIconEngine : public QIconEngine {
public:
    LazyStyleIconEngine(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option)
        : m_style(style), m_which(which) {
        // The option is kept, not the widget: the picture is asked for long after, when the
        // widget may be gone, and a style's standard pictures hang only on the direction and
        // state the option carries.
        if (option)
            m_option.emplace(*option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The icon has fitted `rect` to the picture already; fitting it again would shrink a
        // picture that is not square by a pixel, so the picture is drawn into it as it stands.
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, Real().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // At ratio 1 the icon hands the engine's own pixmap over unchanged.
        return Real().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // `size` is in device pixels; the icon takes it in its own and scales it back.
        if (!(scale > 1.0))
            return pixmap(size, mode, state);
        return Real().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    void addPixmap(const QPixmap& picture, QIcon::Mode mode, QIcon::State state) override {
        Real().addPixmap(picture, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Real().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Real().availableSizes(mode, state);
    }
    QString iconName() override { return Real().name(); }
    bool isNull() override { return Real().isNull(); }
    QString key() const override { return QStringLiteral("LazyStyleIconEngine"); }
    QIconEngine* clone() const override { return new LazyStyleIconEngine(*this); }

private:
    LazyStyleIconEngine(const LazyStyleIconEngine&) = default;

    QIcon& Real() {
        if (!m_real) {
            // The style that was asked may have been replaced since (a new application
            // style deletes the old one); the application's own then answers.
            QStyle* style = m_style ? m_style.data() : QApplication::style();
            m_real = style->standardIcon(m_which, m_option ? &*m_option : nullptr, nullptr);
        }
        return *m_real;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QStyleOption> m_option;
    std::optional<QIcon> m_real;
};

} // namespace

LazyIconStyle::LazyIconStyle() = default;

LazyIconStyle::LazyIconStyle(QStyle* base) : QProxyStyle(base) {}

bool LazyIconStyle::Defers(StandardPixmap which) {
    switch (which) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarShadeButton:
    case SP_TitleBarUnshadeButton:
    case SP_TitleBarContextHelpButton:
    case SP_DockWidgetCloseButton:
        return true;
    default:
        return false;
    }
}

QIcon LazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                  const QWidget* widget) const {
    if (which == SP_TitleBarMenuButton) {
        // The program's windows show no window-menu picture (the document windows are given
        // a blank one as they are made), but each of them asks for the style's as it is
        // built and paints it at once into the label it keeps for its maximised state. The
        // style's own is the toolkit's logo, read from a file whose loading scans and keeps
        // every image plugin: a blank picture of the program's is given instead.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }
    if (!Defers(which))
        return QProxyStyle::standardIcon(which, option, widget);
    return QIcon(new LazyStyleIconEngine(baseStyle(), which, option));
}
