#include "bench/peers/ModelScenePeer.h"

#include "platform/gdi/CDC.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QStaticText>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace upex_bench {

namespace {

QColor ColourOf(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

struct ModelScenePeer::Scene {
    enum class Kind { Fill, Text, Line, Polygon };
    struct Item {
        Kind kind = Kind::Fill;
        QRect fill;
        QColor colour; // the fill's, the text's or the pen's
        int text = -1; // index into `texts`
        QPoint at;
        QLine line;
        bool dotted = false;
        int polygon = -1; // index into `polygons`
        QColor brush;
    };
    struct Text {
        QStaticText text;
        QFont font;
    };

    Scene(int width, int height) : image(width, height, QImage::Format_RGB32) {}

    std::vector<Item> items;
    std::vector<Text> texts;
    std::vector<QPolygon> polygons;
    int others = 0;
    QImage image;
};

namespace {

class SceneTaker : public DeviceContext {
public:
    using Scene = ModelScenePeer::Scene;
    explicit SceneTaker(Scene& scene) : DeviceContext(Kind::Memory), m_scene(scene) {}

    BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                     const INT* dx) override {
        Mapped();
        if ((options & ETO_OPAQUE) && rect) {
            Scene::Item fill;
            fill.kind = Scene::Kind::Fill;
            fill.fill = Device(*rect);
            fill.colour = ColourOf(GetBkColor());
            m_scene.items.push_back(std::move(fill));
        }
        if (count > 0) {
            if (dx || GetBkMode() != TRANSPARENT || (GetTextAlign() & (TA_BASELINE | TA_BOTTOM | TA_RIGHT)))
                ++m_scene.others;
            TEXTMETRICW metrics{};
            GetTextMetricsW(&metrics);
            LOGFONTW lf{};
            ::GetObjectW(GetCurrentObject(OBJ_FONT), sizeof lf, &lf);
            QFont font(QString::fromUtf16(lf.lfFaceName));
            font.setPixelSize(std::max<int>(metrics.tmHeight - metrics.tmInternalLeading, 1));
            font.setWeight(static_cast<QFont::Weight>(lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight));
            font.setItalic(lf.lfItalic != 0);
            QStaticText line(QString::fromUtf16(text, static_cast<qsizetype>(count)));
            line.setTextFormat(Qt::PlainText);
            line.setPerformanceHint(QStaticText::AggressiveCaching);
            line.prepare(QTransform(), font);
            Scene::Item item;
            item.kind = Scene::Kind::Text;
            item.colour = ColourOf(GetTextColor());
            item.text = static_cast<int>(m_scene.texts.size());
            item.at = Device(POINT{x, y});
            m_scene.items.push_back(std::move(item));
            m_scene.texts.push_back(Scene::Text{std::move(line), font});
        }
        return DeviceContext::ExtTextOutW(x, y, options, rect, text, count, dx);
    }
    BOOL LineTo(int x, int y) override {
        Mapped();
        POINT from{};
        GetCurrentPositionEx(&from);
        Scene::Item item;
        item.kind = Scene::Kind::Line;
        if (TakePen(item)) {
            item.line = QLine(Device(from), Device(POINT{x, y}));
            m_scene.items.push_back(std::move(item));
        }
        return DeviceContext::LineTo(x, y);
    }
    BOOL Polygon(const POINT* points, int count) override {
        Mapped();
        Scene::Item item;
        item.kind = Scene::Kind::Polygon;
        LOGBRUSH lb{};
        ::GetObjectW(GetCurrentObject(OBJ_BRUSH), sizeof lb, &lb);
        if (lb.lbStyle != BS_SOLID || GetPolyFillMode() != ALTERNATE)
            ++m_scene.others;
        if (TakePen(item) && !item.dotted) {
            QPolygon polygon;
            for (int i = 0; i < count; ++i)
                polygon << Device(points[i]);
            item.polygon = static_cast<int>(m_scene.polygons.size());
            item.brush = ColourOf(lb.lbColor);
            m_scene.polygons.push_back(std::move(polygon));
            m_scene.items.push_back(std::move(item));
        } else {
            ++m_scene.others;
        }
        return DeviceContext::Polygon(points, count);
    }
    BOOL Polyline(const POINT* points, int count) override {
        ++m_scene.others;
        return DeviceContext::Polyline(points, count);
    }
    BOOL Rectangle(int l, int t, int r, int b) override {
        ++m_scene.others;
        return DeviceContext::Rectangle(l, t, r, b);
    }
    BOOL Ellipse(int l, int t, int r, int b) override {
        ++m_scene.others;
        return DeviceContext::Ellipse(l, t, r, b);
    }
    BOOL FillRect(const RECT* rect, HBRUSH brush) override {
        ++m_scene.others;
        return DeviceContext::FillRect(rect, brush);
    }
    BOOL InvertRect(const RECT* rect) override {
        ++m_scene.others;
        return DeviceContext::InvertRect(rect);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) override {
        ++m_scene.others;
        return DeviceContext::PatBlt(x, y, w, h, rop);
    }
    BOOL BitBlt(int x, int y, int w, int h, HDC source, int xs, int ys, DWORD rop) override {
        ++m_scene.others;
        return DeviceContext::BitBlt(x, y, w, h, source, xs, ys, rop);
    }
    COLORREF SetPixel(int x, int y, COLORREF colour) override {
        ++m_scene.others;
        return DeviceContext::SetPixel(x, y, colour);
    }

private:
    // Units are pixels here, else the fonts' sizes would be the logical ones.
    void Mapped() {
        POINT p[2] = {{0, 0}, {1000, 1000}};
        LPtoDP(p, 2);
        if (p[1].x - p[0].x != 1000 || p[1].y - p[0].y != 1000)
            ++m_scene.others;
    }
    QPoint Device(POINT p) const {
        LPtoDP(&p, 1);
        return QPoint(p.x, p.y);
    }
    QRect Device(const RECT& r) const {
        const QPoint a = Device(POINT{r.left, r.top}), b = Device(POINT{r.right, r.bottom});
        return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
    }
    // The line's colour and dots from the selected pen: one pixel wide, solid or dotted.
    bool TakePen(Scene::Item& item) {
        LOGPEN lp{};
        ::GetObjectW(GetCurrentObject(OBJ_PEN), sizeof lp, &lp);
        if (lp.lopnStyle == PS_NULL)
            return false;
        if ((lp.lopnStyle != PS_SOLID && lp.lopnStyle != PS_DOT) || lp.lopnWidth.x > 1 ||
            GetROP2() != R2_COPYPEN) {
            ++m_scene.others;
            return false;
        }
        item.colour = ColourOf(lp.lopnColor);
        item.dotted = lp.lopnStyle == PS_DOT;
        return true;
    }

    Scene& m_scene;
};

} // namespace

ModelScenePeer::ModelScenePeer(int width, int height) : m_scene(std::make_unique<Scene>(width, height)) {}

ModelScenePeer::~ModelScenePeer() = default;

DeviceContext* ModelScenePeer::NewTaker() {
    return new SceneTaker(*m_scene);
}

int ModelScenePeer::Others() const {
    return m_scene->others;
}

int ModelScenePeer::TextLines() const {
    return static_cast<int>(m_scene->texts.size());
}

int ModelScenePeer::Shapes() const {
    return static_cast<int>(m_scene->items.size() - m_scene->texts.size());
}

void ModelScenePeer::Paint() {
    QPainter painter(&m_scene->image);
    // A scene that paints its own ground first is not given another.
    const std::vector<Scene::Item>& items = m_scene->items;
    if (items.empty() || items.front().kind != Scene::Kind::Fill ||
        !items.front().fill.contains(m_scene->image.rect()))
        painter.fillRect(m_scene->image.rect(), Qt::white);
    const QFont* font = nullptr;
    // Pens and brushes change only where the scene's do.
    auto usePen = [&](const QPen& pen) {
        if (painter.pen() != pen)
            painter.setPen(pen);
    };
    for (const Scene::Item& item : m_scene->items) {
        switch (item.kind) {
        case Scene::Kind::Fill:
            painter.fillRect(item.fill, item.colour);
            break;
        case Scene::Kind::Text: {
            const Scene::Text& text = m_scene->texts[static_cast<std::size_t>(item.text)];
            if (font != &text.font && (!font || *font != text.font))
                painter.setFont(text.font);
            font = &text.font;
            painter.setPen(item.colour);
            painter.drawStaticText(item.at, text.text);
            break;
        }
        case Scene::Kind::Line:
            usePen(QPen(item.colour, 0, item.dotted ? Qt::DotLine : Qt::SolidLine));
            painter.drawLine(item.line);
            break;
        case Scene::Kind::Polygon:
            usePen(QPen(item.colour, 0));
            if (painter.brush().color() != item.brush || painter.brush().style() != Qt::SolidPattern)
                painter.setBrush(item.brush);
            painter.drawPolygon(m_scene->polygons[static_cast<std::size_t>(item.polygon)]);
            break;
        }
    }
}

const void* ModelScenePeer::Bits() const {
    return m_scene->image.constBits();
}

} // namespace upex_bench
