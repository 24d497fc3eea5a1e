/*
 * Turns a sensor's quantity keyword into an icon index and paints that icon centred in a
 * rectangle, plain or tinted. The bitmaps live in one process-wide table that the first size or
 * draw request fills, so callers need no set-up call. Both public drawing functions go through one
 * helper that checks the index and the load result before blending.
 */
#include "views/common/SensorIcons.h"

#include "core/CxxBitmap.h"
#include "framework/CaaAlphaBlend.h"
#include "platform/gdi/SysColors.h"
#include "resources/resource.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <memory>

namespace {

// The position is the icon index. From index 10 on, each entry must line up with kKeywords,
// because a keyword's position there plus 10 is the index returned for it.
constexpr std::array<UINT, kSensorIconCount> kIconBitmaps = {
    IDB_SENSOR_INPUT_0, IDB_SENSOR_INPUT_1,  IDB_SENSOR_INPUT_2,  IDB_SENSOR_INPUT_3,
    IDB_SENSOR_INPUT_4, IDB_SENSOR_INPUT_5,  IDB_SENSOR_INPUT_6,  IDB_SENSOR_INPUT_7,
    IDB_SENSOR_INPUT_8, IDB_SENSOR_INPUT_9,  IDB_SENSOR_ANGLE,    IDB_SENSOR_CURRENT,
    IDB_SENSOR_HEART,   IDB_SENSOR_HUMIDITY, IDB_SENSOR_LIGHT,    IDB_SENSOR_MAGNETISM,
    IDB_SENSOR_OXYGEN,  IDB_SENSOR_PH,       IDB_SENSOR_POSITION, IDB_SENSOR_PRESSURE,
    IDB_SENSOR_PULSE,   IDB_SENSOR_ROTATION, IDB_SENSOR_SOUND,    IDB_SENSOR_TEMPERATURE,
    IDB_SENSOR_VOLTAGE, IDB_SENSOR_TIME,
};

// The keywords of the icons from index 10 on, as the sensor tables spell the quantities.
constexpr std::array<const char16_t*, kSensorIconCount - kSensorGenericIcons> kKeywords = {
    u"ANGLE",    u"CURRENT",  u"HEART", u"HUMIDITY", u"LIGHT", u"MAGNETISM",   u"OXYGEN",  u"PH",
    u"POSITION", u"PRESSURE", u"PULSE", u"ROTATION", u"SOUND", u"TEMPERATURE", u"VOLTAGE", u"TIME",
};

struct IconTable {
    bool loaded = false;
    std::array<CxxBitmap, kSensorIconCount> bitmaps;
    std::array<bool, kSensorIconCount> valid{};
    CSize size{20, 20};
};

IconTable& Table() {
    // Never destroyed: bitmaps may still be asked for while the program shuts down.
    static auto* table = new IconTable;
    return *table;
}

// Only the text is upper-cased, so the keywords have to be stored in capitals. The final length
// test rejects a longer text: "phase" matches both letters of PH but has five characters, not two.
bool EqualsIgnoringCase(const CxxTString& text, const char16_t* keyword) {
    std::size_t i = 0;
    for (; keyword[i]; ++i)
        if (i >= text.size() ||
            std::towupper(static_cast<wint_t>(text[i])) != static_cast<wint_t>(keyword[i]))
            return false;
    return i == text.size();
}

bool Draw(CDC* dc, const RECT& rect, int index, bool tinted) {
    if (!dc || index < 0 || index >= kSensorIconCount)
        return false;
    LoadSensorIcons();
    IconTable& table = Table();
    if (!table.valid[static_cast<std::size_t>(index)])
        return false;
    CBitmap* bitmap = &table.bitmaps[static_cast<std::size_t>(index)];
    BITMAP bm{};
    bitmap->GetBitmap(&bm);
    // An icon larger than the rectangle gets a negative offset and sticks out on both sides: 30
    // pixels in a width of 20 start 5 to the left.
    const int x = rect.left + ((rect.right - rect.left) - bm.bmWidth) / 2;
    const int y = rect.top + ((rect.bottom - rect.top) - bm.bmHeight) / 2;
    CaaAlphaBlend blend;
    return tinted ? blend.DrawTinted(dc, x, y, bitmap, GetSysColor(COLOR_BTNSHADOW))
                  : blend.Draw(dc, x, y, bitmap);
}

} // namespace

int SensorIconFromQuantity(int fallback, const CxxTString& keyword) {
    for (std::size_t i = 0; i < kKeywords.size(); ++i)
        if (EqualsIgnoringCase(keyword, kKeywords[i]))
            return kSensorGenericIcons + static_cast<int>(i);
    return fallback >= 0 && fallback < kSensorGenericIcons ? fallback : 0;
}

void LoadSensorIcons() {
    IconTable& table = Table();
    if (table.loaded)
        return;
    // Set before the loop, so an icon that fails to load stays marked invalid and is not tried
    // again on every draw.
    table.loaded = true;
    for (std::size_t i = 0; i < kIconBitmaps.size(); ++i) {
        BITMAP bm{};
        table.valid[i] = table.bitmaps[i].LoadDibResource(kIconBitmaps[i]) &&
                         table.bitmaps[i].GetBitmap(&bm) && bm.bmWidth > 0 && bm.bmHeight > 0;
        // Failed icons have no usable dimensions and leave the common size alone.
        if (table.valid[i]) {
            table.size.cx = std::max<LONG>(table.size.cx, bm.bmWidth);
            table.size.cy = std::max<LONG>(table.size.cy, bm.bmHeight);
        }
    }
}

CSize GetSensorIconSize() {
    LoadSensorIcons();
    return Table().size;
}

bool DrawSensorIcon(CDC* dc, const RECT& rect, int index) {
    return Draw(dc, rect, index, false);
}

bool DrawSensorIconEx(CDC* dc, const RECT& rect, int index) {
    return Draw(dc, rect, index, true);
}
