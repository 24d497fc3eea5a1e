// Pictures from vector draw files ("*.aff", header "Draw", units of 1/46080 inch, y up).
// The bytes are kept unchanged except for the bounding boxes of groups, tagged objects and
// the whole drawing, which are recomputed on loading. The objects are not rendered: the
// picture occupies its frame in layouts without showing content.
#pragma once

#include "media/CaaPic.h"

#include <functional>
#include <vector>

// A draw-file box: x0, y0, x1, y1 in draw units.
struct CaaDrawBox {
    std::int32_t x0 = 2147483647;
    std::int32_t y0 = 2147483647;
    std::int32_t x1 = -2147483647 - 1;
    std::int32_t y1 = -2147483647 - 1;
    void Add(const CaaDrawBox& other);
};

// Recomputes the boxes of groups and tagged objects in [start, end) of the bytes, writing
// them back, and returns the union of the range. Object sizes are checked against their
// range and their type's header before any field is read or written; nesting is capped.
CaaDrawBox RecomputeDrawBoxes(std::vector<BYTE>& bytes, std::size_t start, std::size_t end);
// Visits the objects from offset 40: the visitor gets each object's offset and answers
// negative to stop, 0 to skip the object, else to go on (into groups).
void WalkDrawObjects(const std::vector<BYTE>& bytes, const std::function<int(std::size_t)>& visitor);
// The union of the boxes of the visible objects (invisible: text, paths and transformed
// text whose two colours are both transparent; nothing inside tagged objects).
CaaDrawBox DrawInkBox(const std::vector<BYTE>& bytes);

class CaaPicAFF : public CaaPic {
public:
    static constexpr double kDrawUnitsPerInch = 46080;

    CaaPicAFF();
    ~CaaPicAFF() override = default;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Clear() override;
    void AddColours(CaaLogicalPalette& palette) override;
    bool IsEqual(const CaaMedia* other) const override;
    void GetImportFilter(CxxTString& out) const override;
    void GetExportFilter(CxxTString& out) const override;
    bool LoadFromMemory(CxxMemFile& memFile, UINT count) override;
    bool SaveToMemFile(CxxMemFile& memFile) override;
    bool DrawFitted(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool DrawInRect(CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) override;
    bool IsScalable() const override { return true; }

    // Takes the bytes when they hold a draw file (40-byte header starting "Draw").
    bool SetBytes(std::vector<BYTE> bytes);

    std::vector<BYTE> m_bytes;
};

// The draw-file transform of a box into a device rectangle, as the corners it maps to
// (left-top from (x0, y1), right-bottom from (x1, y0)).
RECT DrawBoxToDevice(const CaaDrawBox& box, const RECT& target, double dpiX, double dpiY, UINT mode);
