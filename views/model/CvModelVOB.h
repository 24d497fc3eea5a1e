// The box of one model object in the Model window (a visual object): its rectangle on the
// model plane of 4096 by 4096 units, colours, selection and change marks and the fitted
// text font, with what every kind of box shares: keeping the rectangle in the plane,
// handles, hit testing, moving and resizing, repaint requests, the standard box drawing
// (a value area over a name band, in a frame) with text fitting, and the stored layout.
// The object owns its box; the box points back at the object.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/parts/CjeDocParts.h"
#include "platform/base/WinDef.h"
#include "platform/gdi/CDC.h"

#include <cstdint>
#include <functional>

class CjeDoc;
class CjeSOB;
class CvModelData;
class CvModelVOB;
class CxxArchive;
class CxxDynamic;
class FormulaEvaluator;
struct FormulaObject;

// The plane the boxes live on, in logical units (96 to the inch at zoom 1).
constexpr int kModelWorld = 4096;

// Shifts a normalised rectangle into -4096 ... 4096 on both axes without changing its size;
// a rectangle wider or taller than the world (8192) is cut to it first. Computed in 64 bits,
// so any stored rectangle is safe.
RECT ClampRectToWorld(const RECT& rect);

// What a box asks of the Model view it is drawn in (the view itself comes later): repaint
// a box with its connecting lines, and the conversion between logical and device units.
class CvModelViewSite {
public:
    virtual ~CvModelViewSite() = default;
    virtual void InvalidateBoxAndLines(CvModelVOB* vob) = 0;
    virtual POINT LogicalToDevice(POINT p) const = 0;
    virtual POINT DeviceToLogical(POINT p) const = 0;
    virtual void OpenValueSetter(CvModelVOB*, int /*mode*/) {}
    virtual void CloseValueSetter() {}
};

// A relation a box reports for a connecting line: from, to, solid, out, in.
using CvModelPainter = std::function<void(CDC* dc, RECT& rect, bool draw)>;
using CvModelLinkFn = std::function<void(CjeSOB* from, CjeSOB* to, bool solid, bool out, bool in)>;

// Every box answers the questions the engine asks of bar and graph boxes (a plain box
// shows no channel and no picture), so the engine finds them on any box it holds.
class CvModelVOB : public CjeModelBox {
public:
    static constexpr std::int32_t kDefaultBody = 0x02808080;
    static constexpr std::int32_t kDefaultTitle = 0x02A0A0A0;
    static constexpr int kMaxFontHeight = 340;

    CvModelVOB();
    CvModelVOB(const CvModelVOB&) = delete;
    CvModelVOB& operator=(const CvModelVOB&) = delete;
    ~CvModelVOB() override;

    static CxxDynamic& Creator();

    // --- the engine's view of a box ---
    void Serialize(CxxArchive& ar) override;
    void SetEnabled(bool enabled) override { m_visible = enabled; }
    bool GetRects(RECT& rect, RECT& requested) const override;
    void SetRects(const RECT& rect, const RECT& requested) override;
    bool ShowsChannel(const CjeSOB*) override { return false; }
    void RefreshChannel(CjeSOB*) override {}

    // --- what every kind may change ---
    virtual std::int32_t GetBodyColour() { return m_bodyColour; }
    virtual std::int32_t GetTitleColour() { return m_titleColour; }
    virtual void SetObject(CjeSOB* object) { m_object = object; }
    virtual void SetDefaultSize();
    virtual void AddColours(std::vector<std::int32_t>& palette);
    virtual bool HasTipArea(CxxTString&, RECT&) { return true; }
    virtual void Draw(CDC* dc);
    virtual void DrawHandles(CDC* dc, int mode, const CvModelViewSite* view);
    virtual void EndMove(CvModelViewSite* view, CjeDoc* doc);
    virtual void SetRect(const RECT& rect, CvModelViewSite* view, CjeDoc* doc);
    virtual void Offset(int dx, int dy, CvModelViewSite* view, CjeDoc* doc);
    virtual void MoveHandleTo(int handle, int x, int y, CvModelViewSite* view, CjeDoc* doc);
    virtual void MoveHandleBy(int handle, int dx, int dy, CvModelViewSite* view, CjeDoc* doc);
    // True when the point lies in the box (or on a handle, reported in `handle`); the
    // distance is the squared distance to the box's centre; `painted` whether drawing the
    // box changes the pixel under the point of `dc` (a one-pixel test surface).
    virtual bool HitTest(POINT p, const CvModelViewSite* view, bool withHandles, CDC* dc, int* handle,
                         double* distance, bool* painted);
    virtual void Invalidate(CjeDoc* doc);
    virtual int GetHandleCount() { return 8; }
    virtual POINT GetHandlePoint(int handle) const;
    virtual RECT GetHandleRect(int handle, const CvModelViewSite* view) const;
    virtual int GetHandleCursor(int handle) const;
    virtual bool Intersects(const RECT& rect) const;
    virtual bool Contains(const RECT& rect) const;
    virtual bool ContainsPoint(POINT p) const;
    virtual bool IsShown();
    virtual bool IsShownForLinks() { return IsShown(); }
    virtual void OnRunBegin() {}
    virtual void OnRunReset() {}
    virtual void RefreshValue() {}
    virtual bool DrawValueNow(CDC*) { return false; }
    virtual void DrawNow(CDC*) {}
    virtual void DropFont();
    virtual SIZE GetDefaultSize(int resolution);
    virtual bool CanMove() { return true; }
    virtual void EnumerateLinks(const CvModelLinkFn&, CjeSOB* /*as*/) {}
    virtual void Edit() {}
    virtual void CloseValueSetter(CvModelViewSite*) {}
    virtual void OnRunLeftDown(CvModelViewSite*) {}
    virtual void OnRunLeftUp(CvModelViewSite*) {}
    virtual void OnRunRightDown(CvModelViewSite*) {}
    virtual void OnRunRightUp(CvModelViewSite*) {}
    virtual bool OnLeftDoubleClick(CvModelViewSite*) { return false; }
    virtual int GetDefaultColumn() { return 0; }
    virtual CxxTString GetName();

    // --- drawing the kinds share ---
    static void FillArea(CDC* dc, const RECT& rect, std::int32_t colour);
    static void DrawFrame(CDC* dc, const RECT& rect, int width, std::int32_t colour);
    void DrawStandardBox(CDC* dc, const CxxTString& name, const CxxTString& value, UINT format, int digits,
                         int frameWidth, bool fillValueArea = true);
    void DrawFormulaBox(CDC* dc, const CxxTString& name, const FormulaObject& formula, int frameWidth);
    void DrawValueText(CDC* dc, const CxxTString& text, const RECT& rect, UINT format, int digits);
    void DrawFormulaText(CDC* dc, const RECT& rect, const FormulaObject& formula);
    // Fits and draws what a painter lays out (a formula, a rule, an action): it lays out
    // from the top-left of the rectangle it is given and leaves there the area it covered.
    // `content` stands for what it lays out, a text that differs whenever the layout would
    // (see CvAddPaintedContent): a paint that asks what the last one asked keeps its fit.
    void DrawPainted(CDC* dc, const RECT& rect, const CxxTString& content, const CvModelPainter& paint);

    // The rectangle asked for, normalised and kept in the world, and the box made from it.
    void SetRectNormalized(const RECT& rect);
    void SetSize(int width, int height);
    bool IsInOpenGroups() const;

    CjeSOB* GetObject() const { return m_object; }
    const RECT& Rect() const { return m_rect; }
    const RECT& Requested() const { return m_requested; }
    bool IsSelected() const { return m_selected != 0; }
    void SetSelected(bool selected) { m_selected = selected ? 1 : 0; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    int FontHeight() const { return m_fontHeight; }
    // The data part that lists the box, told when the box goes before it.
    void SetOwnerPart(CvModelData* part) { m_part = part; }
    CvModelData* GetOwnerPart() const { return m_part; }

    std::int32_t m_backColour = 0x02FFFFFF;
    std::int32_t m_textColour = 0x02000000;
    std::int32_t m_frameColour = 0x02000000;
    std::int32_t m_bodyColour = kDefaultBody;
    std::int32_t m_titleColour = kDefaultTitle;
    std::int32_t m_moved = 0;
    std::int32_t m_selected = 0;
    bool m_visible = true;
    bool m_changed = false;

protected:
    // The document the object belongs to, or null.
    CjeDoc* Doc() const;
    // Whether the document's active logger runs (fitted fonts are kept then).
    bool IsRunning() const;
    // Device pixels as logical units on the DC (at least 0).
    static SIZE Pixels(CDC* dc, int n);
    void SerializeBase(CxxArchive& ar);

    CjeSOB* m_object = nullptr;
    RECT m_rect{};
    RECT m_requested{};
    int m_fontHeight = 0;
    // Text of the last fit, so that a running model refits only when its text grew.
    CxxTString m_fittedText;
    // What the last fit of the value text was asked and found: a paint that asks the same
    // (the text, the rectangle, the height it starts from, the DC's font and scale) takes
    // the height found instead of measuring the text at height after height again.
    struct FitInputs {
        CxxTString text;
        LONG width = 0, height = 0;
        UINT format = 0;
        int digits = 0, start = 0;
        LOGFONTW font{};
        SIZE scale{};
        int bits = 0, dpi = 0;
        // The same question of the same DC's font and scale.
        bool Same(const FitInputs& other) const;
        void ReadDC(CDC* dc);
    };
    FitInputs m_fitAsked;
    int m_fitFound = 0;
    // Likewise the name's measured block, for the name band's height.
    FitInputs m_nameAsked;
    RECT m_nameFound{};
    bool m_nameMeasured = false;
    // Likewise a painter's fit (the text is its content), and the area it covered there.
    FitInputs m_paintAsked;
    int m_paintFound = 0;
    RECT m_paintCovered{};
    CvModelData* m_part = nullptr;
};

// Adds to `content` what a formula painter reads of an evaluator (its tokens' kinds and
// texts, the names of its references, its change and wording flags), so that two contents
// are equal only when the painter would lay the same out.
void CvAddPaintedContent(CxxTString& content, const FormulaEvaluator* eval);

// The font height at which what a painter lays out fits the rectangle, searched from `start`.
int CvFitPaintedHeight(CDC* dc, const RECT& rect, int start, const CvModelPainter& paint);

// Colours as the drawing takes them: the palette-relative flag byte off.
inline COLORREF CvModelColour(std::int32_t colour) {
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}
