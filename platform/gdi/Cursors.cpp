// Pointer shapes: the platform's standard shapes on the toolkit's cursors, and the program's
// cursor resources (cursor files of the resource script) with their hot spots.
#include "platform/windows/CWnd.h"
#include "platform/system/Resources.h"
#include "platform/qt/ImageFormats.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <atomic>
#include <map>

struct HCURSOR__ {
    QCursor cursor;
    POINT hotSpot;
    SIZE size;
    // Icons share the cursors' handles; they are drawn rather than shown as the pointer.
    bool icon = false;
};

namespace {

std::map<std::pair<const void*, UINT>, HCURSOR__*>& Loaded() {
    static auto* loaded = new std::map<std::pair<const void*, UINT>, HCURSOR__*>;
    return *loaded;
}

Qt::CursorShape StandardShape(UINT id) {
    switch (id) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

std::uint16_t Word(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Dword(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                      (static_cast<std::uint32_t>(p[3]) << 24));
}

// A cursor file: a directory of images (the first is used) with their hot spots. The image
// itself is read by the toolkit's icon reader.
HCURSOR__* ReadCursorFile(const unsigned char* data, std::size_t size) {
    if (size < 6 + 16 || Word(data) != 0 || Word(data + 2) != 2 || Word(data + 4) == 0)
        return nullptr;
    const unsigned char* entry = data + 6;
    std::uint32_t bytes = Dword(entry + 8);
    std::uint32_t offset = Dword(entry + 12);
    if (offset > size || bytes > size - offset)
        return nullptr;
    QImage image = ReadImageAs(data, size, "ico");
    if (image.isNull())
        image = ReadImageAs(data, size, "cur");
    if (image.isNull())
        return nullptr;
    auto* c = new HCURSOR__;
    c->hotSpot = POINT{Word(entry + 4), Word(entry + 6)};
    c->size = SIZE{image.width(), image.height()};
    c->cursor = QCursor(QPixmap::fromImage(image), c->hotSpot.x, c->hotSpot.y);
    return c;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, const char16_t* lpCursorName) {
    winqt::EnsureApplication();
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    UINT id = RESOURCE_ID(lpCursorName);
    const void* key = hInstance;
    auto& loaded = Loaded();
    auto it = loaded.find({key, id});
    if (it != loaded.end())
        return it->second;
    HCURSOR__* c = nullptr;
    if (!hInstance) {
        if (id < 32512 || id > 32651)
            return nullptr;
        c = new HCURSOR__{QCursor(StandardShape(id)), POINT{}, SIZE{32, 32}};
    } else if (const ResFileEntry* file = FindFileResource(hInstance, RT_CURSOR_ID, id)) {
        c = ReadCursorFile(file->data, file->size);
    }
    if (c)
        loaded[{key, id}] = c;
    return c;
}

// Loaded cursors are shared, as the platform's loaded cursors are: destroying one is a no-op.
BOOL DestroyCursor(HCURSOR) {
    return TRUE;
}

HCURSOR winqt::IconFromImage(const QImage& image) {
    if (image.isNull())
        return nullptr;
    auto* c = new HCURSOR__;
    c->hotSpot = POINT{image.width() / 2, image.height() / 2};
    c->size = SIZE{image.width(), image.height()};
    c->cursor = QCursor(QPixmap::fromImage(image), c->hotSpot.x, c->hotSpot.y);
    c->icon = true;
    return c;
}

bool winqt::IsIconHandle(HCURSOR hCursor) {
    return hCursor && hCursor->icon;
}

QPixmap winqt::CursorPixmap(HCURSOR hCursor) {
    return hCursor ? hCursor->cursor.pixmap() : QPixmap();
}

BOOL GetCursorHotSpot(HCURSOR hCursor, POINT* hotSpot, SIZE* size) {
    if (!hCursor)
        return FALSE;
    if (hotSpot)
        *hotSpot = hCursor->hotSpot;
    if (size)
        *size = hCursor->size;
    return TRUE;
}

namespace winqt {
QWidget* CursorWidget();
}

namespace {
// Read by any thread; set only by the user-interface thread, whose windows show it.
std::atomic<HCURSOR> g_current{nullptr};
} // namespace

HCURSOR SetCursor(HCURSOR hCursor) {
    // A driver's own thread asking for a wait cursor gets none: the program shows its own
    // while a driver call runs, and the pointer belongs to the user-interface thread.
    if (!winqt::MayUseWindows())
        return g_current.load(std::memory_order_acquire);
    HCURSOR old = g_current.exchange(hCursor, std::memory_order_acq_rel);
    if (QWidget* w = winqt::CursorWidget()) {
        if (hCursor)
            w->setCursor(hCursor->cursor);
        else
            w->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor() {
    return g_current.load(std::memory_order_acquire);
}
