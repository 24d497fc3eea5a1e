/*
 * Shows a grid of live readings, each a value with optional names, units and caption, in the
 * largest fonts that the window allows; a slot of kind 1 sets its value into a window of a
 * picture. Readings arrive through the slot setters or through the linked records, which
 * TakeRecords copies into the slots, and a change marks its slot dirty. A paint draws the whole
 * grid from the last layout, while Refresh between paints redraws just the dirty values under a
 * time budget. Measuring and drawing share one text measurer, so drawing runs between Bracket and
 * EndBracket and changes fonts through SelectFont, which keeps the measurer and the DC at the same
 * height.
 */
#include "app/bars/CbarDigits.h"

#include "app/bars/CbarDigitsTooltipCtrlInfo.h"
#include "views/common/CctTooltipCtrl.h"
#include "app/bars/CbarPanel.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfile.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"
#include "framework/CaaApp.h"
#include "media/CaaMedia.h"
#include "media/CaaPic.h"
#include "platform/system/Clock.h"
#include "platform/windows/CPaintDC.h"

#include <algorithm>
#include <cmath>

namespace {

// The high byte 2 is the PALETTERGB mark: GDI matches such a colour against the palette selected
// into the DC, which is why drawing starts by selecting one in Bracket.
constexpr COLORREF kLabelColour = 0x02808080;
constexpr COLORREF kDigitsWhite = 0x02FFFFFF;
constexpr COLORREF kDigitsBlack = 0x02000000;
constexpr COLORREF kDigitsLightGrey = 0x02C0C0C0;
// The space the paint keeps between the boxes and the bar's edges.
constexpr int kEdgeInset = 2;
// Two one-pixel edge lines and one pixel of clearance inside them. HasFrame and GridMetrics count
// the same 3 pixels per side as a plain 6, so the three places must change together.
constexpr int kFrameWidth = 3;
constexpr const char16_t* kSeparator = u" : ";

// Works on each axis by itself, so the result may be a size neither argument had: 10 by 2 and 4 by
// 7 give 10 by 7.
CSize Larger(CSize a, CSize b) {
    return CSize(std::max(a.cx, b.cx), std::max(a.cy, b.cy));
}

// Touching counts as fitting: a need equal to the room passes, on both axes at once.
bool Fits(CSize need, CSize room) {
    return need.cx <= room.cx && need.cy <= room.cy;
}

// Rounds up for a non-negative a and a positive b: 7 slots in 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// A fraction from a document may be anything a file held.
float Clamped(float f) {
    // Only a NaN differs from itself. It has to be caught here because std::clamp compares with
    // less-than, which is false for a NaN, and would hand it straight through.
    if (!(f == f))
        return 0.0f;
    return std::clamp(f, 0.0f, 1.0f);
}

// Without a global object or a profile the bar falls back on a default-built font spec, so it can
// be created before either exists.
CxxFontSpec ProfileDigitsFont() {
    CjeGlobal* global = CjeGlobal::Get();
    if (!global || !global->GetProfile())
        return CxxFontSpec();
    return global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kDigits);
}

// Tells whether the field changed, so that callers can gather the answers into a dirty mark. They
// use |=, which does not short-circuit: each Store in a run takes place even after the mark is
// set.
template <class T>
bool Store(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// --- slots ---------------------------------------------------------------------------------

CbarDigitsSlot::CbarDigitsSlot(const CbarDigitsSlot& other) : m_picture(other.m_picture) {
    *this = other;
}

// Copies field by field because the picture goes through Assign rather than plain assignment. The
// copy constructor ends here as well, so a field added to the class must be added to this list or
// copies will lose it.
CbarDigitsSlot& CbarDigitsSlot::operator=(const CbarDigitsSlot& other) {
    if (this == &other)
        return *this;
    m_owner = other.m_owner;
    m_spare1 = other.m_spare1;
    m_spare2 = other.m_spare2;
    m_value = other.m_value;
    m_tipPrefix = other.m_tipPrefix;
    m_name = other.m_name;
    m_secondName = other.m_secondName;
    m_units = other.m_units;
    m_tipExtra = other.m_tipExtra;
    m_captionName = other.m_captionName;
    m_captionUnits = other.m_captionUnits;
    m_textColour = other.m_textColour;
    m_backColour = other.m_backColour;
    m_dirty = other.m_dirty;
    m_cell = other.m_cell;
    m_content = other.m_content;
    m_tipText = other.m_tipText;
    m_picture.Assign(other.m_picture, true);
    m_hasPicture = other.m_hasPicture;
    m_pictureSize = other.m_pictureSize;
    std::copy(std::begin(other.m_window), std::end(other.m_window), std::begin(m_window));
    m_channel = other.m_channel;
    m_twoLine = other.m_twoLine;
    m_oneLine = other.m_oneLine;
    m_unitSize = other.m_unitSize;
    m_valueSize = other.m_valueSize;
    m_captionSize = other.m_captionSize;
    m_box = other.m_box;
    m_captionShown = other.m_captionShown;
    m_captionUnitsShown = other.m_captionUnitsShown;
    m_captionShownSize = other.m_captionShownSize;
    return *this;
}

// The mark only gathers: a call that changes nothing leaves an earlier mark standing, and
// DrawValue is what clears it.
void CbarDigitsSlot::SetTexts(COLORREF colour, const CxxTString& name, const CxxTString& secondName,
                              const CxxTString& units, const CxxTString& captionName,
                              const CxxTString& captionUnits, const CxxTString& spare1,
                              const CxxTString& spare2, const CxxTString& value) {
    m_dirty |= Store(m_textColour, colour);
    m_dirty |= Store(m_name, name);
    m_dirty |= Store(m_secondName, secondName);
    m_dirty |= Store(m_units, units);
    m_dirty |= Store(m_captionName, captionName);
    m_dirty |= Store(m_captionUnits, captionUnits);
    m_dirty |= Store(m_spare1, spare1);
    m_dirty |= Store(m_spare2, spare2);
    m_dirty |= Store(m_value, value);
}

void CbarDigitsSlot::SetValue(const CxxTString& value) {
    m_dirty |= Store(m_value, value);
}

void CbarDigitsSlot::SetTipExtra(const CxxTString& text) {
    m_dirty |= Store(m_tipExtra, text);
}

// The window is left, top, right and bottom as fractions of the picture, the part in which the
// value stands. The slot is marked dirty without a comparison, and a size with a zero or negative
// side counts as no picture.
void CbarDigitsSlot::SetPicture(CaaPic* picture, CSize size, const float window[4]) {
    m_dirty = true;
    m_picture.SetSource(picture);
    m_hasPicture = size.cx > 0 && size.cy > 0;
    m_pictureSize = m_hasPicture ? size : CSize();
    float w[4] = {Clamped(window[0]), Clamped(window[1]), Clamped(window[2]), Clamped(window[3])};
    // An empty or inverted window, such as left 0.6 and right 0.4, becomes the whole picture.
    // PictureBox divides by the window's width and height, so they must stay above zero.
    if (w[2] <= w[0] || w[3] <= w[1]) {
        w[0] = w[1] = 0.0f;
        w[2] = w[3] = 1.0f;
    }
    std::copy(std::begin(w), std::end(w), std::begin(m_window));
}

// Takes the channel's display picture with the whole of it as the window; a caller that wants a
// smaller window calls SetPicture afterwards, as TakeRecords does. A null channel, or one without
// a picture, leaves the slot with no picture and a zero size.
void CbarDigitsSlot::SetChannel(CaaMedia* channel) {
    static const float kWhole[4] = {0, 0, 1, 1};
    m_channel = channel;
    CaaPic* picture = channel ? channel->GetDisplayPicture() : nullptr;
    const CSize size =
        picture ? CSize(picture->GetScaledWidth(96.0), picture->GetScaledHeight(96.0)) : CSize();
    SetPicture(picture, size, kWhole);
}

// --- the records the Digits part writes ----------------------------------------------------

class CbarDigits::Link : public cjebars::CbarDigits {
public:
    explicit Link(::CbarDigits& bar) : m_bar(bar) {}
    void Refresh() override {
        // The copy comes first because Refresh decides what to draw from the slots' own texts and
        // dirty marks, not from the records.
        m_bar.TakeRecords();
        m_bar.Refresh();
    }

private:
    ::CbarDigits& m_bar;
};

// --- the bar -------------------------------------------------------------------------------

CbarDigits::CbarDigits(CbarDocumentSite& site)
    : m_site(site), m_tip(std::make_unique<CctTooltipCtrl>()),
      m_tipInfo(std::make_unique<CbarDigitsTooltipCtrlInfo>(this)), m_link(std::make_unique<Link>(*this)) {
    // The fits later replace the label and value heights. The caption font is not among those they
    // set, so it stays at this value.
    m_fontHeight.fill(CbarTextMeasurer::kOwnSize);
    m_ownMeasurer.SetFontSpec(m_fontSpec);
}

CbarDigits::~CbarDigits() {
    // The tip asks the provider for texts until its window is gone.
    if (m_tip->m_hWnd)
        m_tip->DestroyWindow();
}

BOOL CbarDigits::Create(CWnd* pParentWnd) {
    if (!CreateDisplayBar(u"Digits", pParentWnd, kBarId))
        return FALSE;
    // A tip window that cannot be made costs the bar its tips but not its creation.
    if (CreateSlotTip(*m_tip, m_tipInfo.get()))
        RegisterTools();
    return TRUE;
}

cjebars::CbarDigits& CbarDigits::Records() {
    m_linked = true;
    return *m_link;
}

// Brings the slots in line with the records, from the coarse to the fine: font, slot set, then
// each slot's content. The slot set has to come before the loop, which indexes records and slots
// with the same number.
void CbarDigits::TakeRecords() {
    cjebars::CbarDigits& records = *m_link;
    CxxTString want;
    CxxTString have;
    // The two specs are compared through their text form. SetFontSpec throws away the fitted
    // heights and the layout, so it runs only when the font really differs.
    records.m_font.ToText(want);
    m_fontSpec.ToText(have);
    if (want != have)
        SetFontSpec(records.m_font);
    // A changed count or flag rebuilds the slots from nothing. No content is lost by that, since
    // the loop below fills each new slot from its record.
    if (records.GetSlotCount() != GetSlotCount() || records.m_nameFlag != m_showName ||
        records.m_unitFlag != m_showUnit || records.m_labelFlag != m_showLabel)
        SetSlots(records.GetSlotCount(), records.m_nameFlag, records.m_unitFlag, records.m_labelFlag);
    for (int i = 0; i < GetSlotCount(); ++i) {
        cjebars::CbarDigitsSlot& from = records.GetSlot(i);
        CbarDigitsSlot& to = m_slots[static_cast<std::size_t>(i)];
        const auto& t = from.m_texts;
        // The two sides use different names: analysis goes to the second name, label and unitText
        // to the caption, lowText and highText to the spare texts. The arguments are matched by
        // position, so their order matters.
        to.SetTexts(static_cast<COLORREF>(from.m_colour), t.name, t.analysis, t.units, t.label, t.unitText,
                    t.lowText, t.highText, t.value);
        const bool sameWindow =
            std::equal(std::begin(from.m_area), std::end(from.m_area), std::begin(to.m_window));
        // Without a channel the record's area is not compared, because the slot then simply keeps
        // the whole window that SetChannel gave it.
        if (from.m_media != to.m_channel || (from.m_media && !sameWindow)) {
            to.SetChannel(from.m_media);
            // SetChannel has just reset the window to the whole picture, so the record's area is
            // put in by a second call with the same picture and size.
            if (from.m_media && to.m_hasPicture)
                to.SetPicture(to.m_picture.GetSource(), to.m_pictureSize, from.m_area);
        }
        to.m_tipPrefix = from.m_symbol;
        to.m_tipText = from.m_monitorLabel;
        to.SetTipExtra(from.m_scaleText);
        from.m_changed = false;
    }
    // An empty title leaves the window's present text alone, and an equal one is not set again.
    if (m_hWnd && !records.m_title.empty() && GetWindowText() != records.m_title)
        SetWindowText(records.m_title.c_str());
}

// Null for an index outside the slots, which lets the setters below ignore a bad index quietly.
// The pointer holds only until SetSlots rebuilds the vector.
CbarDigitsSlot* CbarDigits::GetSlot(int index) {
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    return &m_slots[static_cast<std::size_t>(index)];
}

CbarTextMeasurer& CbarDigits::Measurer() {
    return m_measurer ? *m_measurer : m_ownMeasurer;
}

// Null goes back to the bar's own measurer. Sizes taken with one measurer do not hold for another,
// so the layout is declared void; the bar does not own the measurer it is given.
void CbarDigits::SetMeasurer(CbarTextMeasurer* measurer) {
    m_measurer = measurer;
    m_laidOut = false;
}

// Tool ids run from 1 to m_toolCount, slot i being tool i + 1. The count is that of the last
// registration, not of the present slots, so tools of slots already gone can still be removed.
void CbarDigits::RemoveTools() {
    if (m_tip->m_hWnd)
        for (int id = 1; id <= m_toolCount; ++id)
            m_tip->DelTool(this, static_cast<UINT_PTR>(id));
    m_toolCount = 0;
}

// Starts from a clean set, so it may be called repeatedly. Layout calls it again after placing the
// slots, because the tools' rectangles are the slots' cells.
void CbarDigits::RegisterTools() {
    RemoveTools();
    if (!m_tip->m_hWnd || !m_hWnd)
        return;
    for (int i = 0; i < GetSlotCount(); ++i) {
        const CbarDigitsSlot& slot = m_slots[static_cast<std::size_t>(i)];
        m_tip->AddTool(this, slot.m_tipText.c_str(), &slot.m_cell, static_cast<UINT_PTR>(i + 1));
    }
    m_toolCount = GetSlotCount();
}

// Replaces the slots with empty ones, a negative count meaning none. Texts, values, channels and
// tips must be set again afterwards.
void CbarDigits::SetSlots(int count, bool showName, bool showUnit, bool showLabel) {
    m_showName = showName;
    m_showUnit = showUnit;
    m_showLabel = showLabel;
    // The tools were added with addresses of texts and cells inside the slots, so they go before
    // clear destroys those.
    RemoveTools();
    m_slots.clear();
    m_slots.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (CbarDigitsSlot& slot : m_slots)
        slot.m_owner = this;
    RegisterTools();
    m_nextRefresh = 0;
    m_laidOut = false;
    if (m_hWnd)
        Invalidate();
}

void CbarDigits::SetSlotTexts(int index, COLORREF colour, const CxxTString& name,
                              const CxxTString& secondName, const CxxTString& units,
                              const CxxTString& captionName, const CxxTString& captionUnits,
                              const CxxTString& spare1, const CxxTString& spare2, const CxxTString& value) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->SetTexts(colour, name, secondName, units, captionName, captionUnits, spare1, spare2, value);
    // Unlike the other slot setters this one refreshes at once, even when the index named no slot.
    Refresh();
}

// Leaves only a mark on the slot; the new value appears at the next Refresh or paint. A caller can
// therefore set many values and draw them in one go.
void CbarDigits::SetSlotValue(int index, const CxxTString& value) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->SetValue(value);
}

void CbarDigits::SetSlotTipPrefix(int index, const CxxTString& text) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->m_tipPrefix = text;
}

void CbarDigits::SetSlotTipExtra(int index, const CxxTString& text) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->SetTipExtra(text);
}

void CbarDigits::SetSlotTipText(int index, const CxxTString& text) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->m_tipText = text;
}

void CbarDigits::SetSlotChannel(int index, CaaMedia* channel) {
    if (CbarDigitsSlot* slot = GetSlot(index))
        slot->SetChannel(channel);
}

// Clears the slots whose channel is the object or makes use of it. It must run while those
// channels still exist, because UsesMedia is called on each of them.
void CbarDigits::ForgetObject(const CaaMedia* object) {
    if (!object)
        return;
    for (CbarDigitsSlot& slot : m_slots)
        if (slot.m_channel && (slot.m_channel == object || slot.m_channel->UsesMedia(object)))
            slot.SetChannel(nullptr);
}

// Uses the same test as ForgetObject, so true means that ForgetObject would clear at least one
// slot. Null is never found.
bool CbarDigits::HasChannel(const CaaMedia* object) const {
    return object && std::any_of(m_slots.begin(), m_slots.end(), [object](const CbarDigitsSlot& slot) {
               return slot.m_channel && (slot.m_channel == object || slot.m_channel->UsesMedia(object));
           });
}

void CbarDigits::SetFontSpec(const CxxFontSpec& spec) {
    m_fontSpec = spec;
    m_ownMeasurer.SetFontSpec(spec);
    // The fitted heights belonged to the old font; the next layout finds new ones.
    m_fontHeight.fill(CbarTextMeasurer::kOwnSize);
    m_laidOut = false;
    if (m_hWnd)
        Invalidate();
}

// Does nothing while the window is missing or hidden; the dirty marks stay and the values are
// drawn once it is painted. A stale layout asks for a full repaint, since values drawn into old
// cells would land in the wrong place. Otherwise the dirty values go straight to the window
// without a paint message.
void CbarDigits::Refresh() {
    if (!m_hWnd || !IsWindowVisible())
        return;
    if (LayoutStale()) {
        Invalidate();
        return;
    }
    CClientDC dc(this);
    RefreshValues(&dc);
}

// --- measuring -----------------------------------------------------------------------------

void CbarDigits::MakeFont(int index, int height) {
    // A font is never made below one pixel: a height of 0 would ask for the default size.
    m_fontHeight[static_cast<std::size_t>(index)] = std::max(height, 1);
}

// Measures the names in both arrangements. Stacked, the width is the wider name and the height the
// sum: names 60 and 40 wide, each 12 high, give 60 by 24. The single line joins both names with a
// blank. With one name the two sizes are equal. The separator is counted in each, as DrawNames
// leaves room for it.
void CbarDigits::MeasureLabels(CbarDigitsSlot& slot) {
    CbarTextMeasurer& m = Measurer();
    m.SelectHeight(m_fontHeight[slot.Kind() ? kLabelFont1 : kLabelFont0]);
    slot.m_twoLine = slot.m_oneLine = CSize();
    if (m_showName) {
        const bool first = !slot.m_name.empty();
        const bool second = !slot.m_secondName.empty();
        CSize a;
        CSize b;
        if (first)
            a = m.Text(CxxTString(slot.m_name + kSeparator));
        if (second)
            b = m.Text(CxxTString(slot.m_secondName + kSeparator));
        slot.m_twoLine = CSize(std::max(a.cx, b.cx), a.cy + b.cy);
        slot.m_oneLine = slot.m_twoLine;
        if (first && second)
            slot.m_oneLine = m.Text(CxxTString(slot.m_name + u" " + slot.m_secondName + kSeparator));
    }
    slot.m_unitSize = CSize();
    // The leading blank is part of the measured text because DrawUnits draws it too; the two must
    // stay alike.
    if (m_showUnit && !slot.m_units.empty())
        slot.m_unitSize = m.Units(CxxTString(u" " + slot.m_units));
}

void CbarDigits::MeasureValue(CbarDigitsSlot& slot) {
    CbarTextMeasurer& m = Measurer();
    m.SelectHeight(m_fontHeight[slot.Kind() ? kValueFont1 : kValueFont0]);
    // An empty value is measured as a single digit, so a slot with no reading yet still gets a box
    // with a height.
    slot.m_valueSize = m.Text(slot.m_value.empty() ? CxxTString(u"0") : slot.m_value);
}

void CbarDigits::MeasureCaption(CbarDigitsSlot& slot) {
    // A zero size stands for no caption: it then adds nothing to the slot's height.
    slot.m_captionSize = CSize();
    if (m_showLabel && (!slot.m_captionName.empty() || !slot.m_captionUnits.empty())) {
        Measurer().SelectHeight(m_fontHeight[kCaptionFont]);
        slot.m_captionSize =
            Measurer().AxisLabel(slot.m_captionName, slot.m_captionUnits, CjeGlobal::UserLabelStyle());
    }
}

bool CbarDigits::HasKind(int kind) const {
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [kind](const CbarDigitsSlot& s) { return s.Kind() == kind; });
}

// Each part's maximum is taken on its own, so they may come from different slots. SlotSizes and
// ValueArea use them when the grid has two or more rows, which lines the names, values and units
// up down a column.
void CbarDigits::TakeMaxima(int kind) {
    CSize two;
    CSize one;
    CSize units;
    CSize value;
    for (const CbarDigitsSlot& slot : m_slots)
        if (slot.Kind() == kind) {
            two = Larger(two, slot.m_twoLine);
            one = Larger(one, slot.m_oneLine);
            units = Larger(units, slot.m_unitSize);
            value = Larger(value, slot.m_valueSize);
        }
    m_maxTwoLine[kind] = two;
    m_maxOneLine[kind] = one;
    m_maxUnits[kind] = units;
    m_maxValue[kind] = value;
}

// The smallest size of the whole picture at which its window holds the text with one pixel to
// spare on each side. A 200 by 100 picture with a window from 0.25 to 0.75 both ways and a text of
// 48 by 18 needs a window of 50 by 20: the width decides, and the box is 100 by 50.
CSize CbarDigits::PictureBox(CSize picture, const float window[4], CSize text) {
    const double fw = window[2] - window[0];
    const double fh = window[3] - window[1];
    const double tw = text.cx + 2.0;
    const double th = text.cy + 2.0;
    if (picture.cx <= 0 || picture.cy <= 0 || fw <= 0 || fh <= 0)
        return CSize(static_cast<int>(tw), static_cast<int>(th));
    double boxW;
    double boxH;
    // Compares the scales that the width and the height ask for, multiplied out to avoid
    // divisions. The larger scale wins and the other side follows from the picture's proportions.
    if (th * fw * picture.cx <= tw * fh * picture.cy) {
        boxW = tw / fw;
        boxH = picture.cy * boxW / picture.cx;
    } else {
        boxH = th / fh;
        boxW = picture.cx * boxH / picture.cy;
    }
    // A rounding error must not turn an exact size into one pixel more; a sliver of a
    // window would ask for a picture larger than any screen, so the box stops there.
    auto up = [](double v) { return static_cast<int>(std::min(std::ceil(v - 1e-9), 32767.0)); };
    return CSize(up(boxW), up(boxH));
}

// Gives a slot's size with stacked names (narrow) and with names on one line (wide). With names of
// 60 or 95, units of 20 and a box of 100, that is 180 or 215 wide. A single row uses the slot's
// own sizes, more rows the kind's maxima. A caption adds height in both modes, but its width
// counts only when loose.
void CbarDigits::SlotSizes(CbarDigitsSlot& slot, bool loose, CSize& narrow, CSize& wide) {
    const int kind = slot.Kind();
    const bool own = m_rows < 2;
    const CSize two = own ? slot.m_twoLine : m_maxTwoLine[kind];
    const CSize one = own ? slot.m_oneLine : m_maxOneLine[kind];
    const CSize units = own ? slot.m_unitSize : m_maxUnits[kind];
    const CSize caption = own ? slot.m_captionSize : m_maxCaption;
    // Kept in the slot because ValueArea needs the same box later to tell which arrangement of the
    // names was chosen.
    slot.m_box = kind ? PictureBox(slot.m_pictureSize, slot.m_window, slot.m_valueSize) : slot.m_valueSize;
    narrow =
        CSize(two.cx + units.cx + slot.m_box.cx, std::max({slot.m_box.cy, two.cy, units.cy}) + caption.cy);
    wide = CSize(one.cx + units.cx + slot.m_box.cx, std::max({slot.m_box.cy, one.cy, units.cy}) + caption.cy);
    if (loose) {
        narrow.cx = std::max(narrow.cx, caption.cx);
        wide.cx = std::max(wide.cx, caption.cx);
    }
}

// Measures the kind at the present font heights and returns the index of its widest slot, or -1 if
// it has none. Captions do not count here, and the first of equally wide slots wins. FitLoose then
// judges a size by this one slot.
int CbarDigits::WidestSlot(int kind) {
    for (CbarDigitsSlot& slot : m_slots)
        if (slot.Kind() == kind) {
            MeasureLabels(slot);
            MeasureValue(slot);
        }
    TakeMaxima(kind);
    int widest = -1;
    int width = 0;
    for (int i = 0; i < GetSlotCount(); ++i) {
        CbarDigitsSlot& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.Kind() != kind)
            continue;
        CSize narrow;
        CSize wide;
        SlotSizes(slot, false, narrow, wide);
        if (widest < 0 || narrow.cx > width) {
            widest = i;
            width = narrow.cx;
        }
    }
    return widest;
}

namespace {

// How much to lower a font height that gave `need` for a cell of `cell`: the larger overshoot
// ratio, four fifths of it, at least one pixel.
int Step(int height, CSize need, CSize cell) {
    double r = 0;
    if (need.cx > 0)
        r = std::max(r, static_cast<double>(need.cx - cell.cx) / need.cx);
    if (need.cy > 0)
        r = std::max(r, static_cast<double>(need.cy - cell.cy) / need.cy);
    // Height 40 needing 200 by 50 in a cell of 160 by 40 overshoots by a fifth: 40 * 0.2 * 0.8 is
    // 6.4, so the next try is 34. The minimum of one pixel makes each round lower the height,
    // without which the fit loops might not end.
    return std::max(1, static_cast<int>(height * r * 0.8));
}

} // namespace

// Both fits try one value height after another: make that height's fonts and measure every
// slot of the kind with them.
void CbarDigits::MeasureKindAt(int kind, int h) {
    // Kind 0 draws its labels at half the value's height, kind 1 at the same height as the value.
    MakeFont(kind ? kLabelFont1 : kLabelFont0, kind ? h : h / 2);
    MakeFont(kind ? kValueFont1 : kValueFont0, h);
    for (CbarDigitsSlot& slot : m_slots)
        if (slot.Kind() == kind) {
            MeasureLabels(slot);
            MeasureValue(slot);
        }
    TakeMaxima(kind);
}

// The quick fit for comparing column counts: it lowers the value height from the cell's height
// until the kind's widest slot fits, its caption's width included. The height reached is left in
// m_valueHeight, where ChooseColumns reads it as the score.
CbarDigits::Fit CbarDigits::FitLoose(int kind, CSize cell) {
    int h = cell.cy;
    Fit fit;
    // A kind without slots scores nothing, and its size cannot change the column count:
    // making fonts for it would only cost time.
    if (!HasKind(kind)) {
        m_valueHeight[kind] = std::max(h, 2);
        return fit;
    }
    for (;;) {
        h = std::max(h, 2);
        MeasureKindAt(kind, h);
        const int widest = m_widest[kind];
        if (widest >= 0 && widest < GetSlotCount() &&
            m_slots[static_cast<std::size_t>(widest)].Kind() == kind) {
            SlotSizes(m_slots[static_cast<std::size_t>(widest)], true, fit.narrow, fit.wide);
        } else {
            Measurer().SelectHeight(m_fontHeight[kind ? kValueFont1 : kValueFont0]);
            fit.narrow = fit.wide = Measurer().Text(u"0");
        }
        // Height 2 is the floor. The loop stops there even if the slot does not fit, and the
        // caller has to test the size it gets back.
        if (h == 2 || Fits(fit.narrow, cell))
            break;
        h -= Step(h, fit.narrow, cell);
    }
    m_valueHeight[kind] = h;
    return fit;
}

// The fit for the final layout: each slot of the kind must go into the cell, and the returned
// sizes cover them all. Caption widths are left out, since FitCaption shortens captions
// afterwards. A kind without slots fits in the first round with a zero size.
CbarDigits::Fit CbarDigits::FitExact(int kind, CSize cell) {
    int h = cell.cy;
    Fit fit;
    for (;;) {
        h = std::max(h, 2);
        MeasureKindAt(kind, h);
        // The slot that overshoots most decides the step.
        CSize worst;
        bool fits = true;
        // Started afresh in each round: Larger can only grow, so sizes from a bigger font would
        // otherwise stay in the result.
        fit = Fit();
        for (CbarDigitsSlot& slot : m_slots) {
            if (slot.Kind() != kind)
                continue;
            CSize narrow;
            CSize wide;
            SlotSizes(slot, false, narrow, wide);
            fit.narrow = Larger(fit.narrow, narrow);
            fit.wide = Larger(fit.wide, wide);
            if (!Fits(narrow, cell))
                fits = false;
            worst = Larger(worst, narrow);
        }
        if (h == 2 || fits)
            break;
        h -= Step(h, worst, cell);
    }
    m_valueHeight[kind] = h;
    return fit;
}

// Finds the fonts, content size, margins, gaps and origin for the grid in m_columns and m_rows,
// which must be set beforehand, as must m_maxCaption. It overwrites the fonts and measurements of
// any earlier call, so the last call is the one that counts.
void CbarDigits::GridMetrics(int width, int height, bool loose) {
    const int c = std::max(m_columns, 1);
    const int r = std::max(m_rows, 1);
    m_margin = CSize(3, 3);
    m_gap = CSize(0, 0);
    // Three pixels on either side of each box are set apart for the frame: 300 pixels in 4 columns
    // leave (300 - 24) / 4 = 69 for the content.
    CSize cell((width - 6 * c) / c, (height - 6 * r) / r);
    // Too little room for frames: the margins are given up and the boxes share the whole area.
    if (cell.cx < 1 || cell.cy < 1) {
        m_margin = CSize(0, 0);
        cell = CSize(width / c, height / r);
    }
    cell.cx = std::max<LONG>(cell.cx, 1);
    cell.cy = std::max<LONG>(cell.cy, 1);

    const Fit fit0 = loose ? FitLoose(0, cell) : FitExact(0, cell);
    const Fit fit1 = loose ? FitLoose(1, cell) : FitExact(1, cell);
    const CSize narrow = Larger(fit0.narrow, fit1.narrow);
    const CSize wide = Larger(fit0.wide, fit1.wide);
    // Names go on one line if that fits at the height already found; the fits themselves aim only
    // at the stacked form.
    m_content = Fits(wide, cell) ? wide : narrow;

    // Even the smallest fonts are too large. The boxes shrink to their content and start at the
    // top left corner, so the grid runs out over the right or bottom edge.
    if (!Fits(m_content, cell)) {
        m_margin = m_gap = CSize(0, 0);
        m_cell = m_content;
        m_origin = CPoint(0, 0);
        return;
    }
    // A third of the spare width goes to each side margin and the rest to the gap. With 30 spare,
    // content 70 and a caption of 90, the third is 10, but the caption lacks 90 + 6 - 70 = 26, so
    // the margins grow by 13 and the gap is 4.
    const int spareX = cell.cx - m_content.cx;
    int v = spareX / 3;
    const int s = m_maxCaption.cx + 2 * m_margin.cx - m_content.cx;
    if (s > 0 && 2 * v < s)
        v = (s + 1) / 2;
    // The margins may not take more than there is to spare, or the gap would become negative.
    if (2 * v > spareX)
        v = spareX / 2;
    m_margin.cx += v;
    m_gap.cx = spareX - 2 * v;
    const int spareY = cell.cy - m_content.cy;
    m_margin.cy += spareY / 3;
    m_gap.cy = spareY - 2 * (spareY / 3);
    m_cell = CSize(m_content.cx + 2 * m_margin.cx, m_content.cy + 2 * m_margin.cy);
    // Centres the grid, sharing out what the integer divisions and the missing outer gap left
    // over.
    m_origin = CPoint((width - (c - 1) * m_gap.cx - c * m_cell.cx) / 2,
                      (height - (r - 1) * m_gap.cy - r * m_cell.cy) / 2);
}

// Tries the column counts and keeps the one that allows the largest value fonts, adding the
// heights of both kinds where both are present. On a tie the smaller count stays, as only a better
// score replaces it.
void CbarDigits::ChooseColumns(int width, int height) {
    const int n = GetSlotCount();
    if (n == 0) {
        m_columns = m_rows = 1;
        m_widest = {-1, -1};
        return;
    }
    m_widest = {WidestSlot(0), WidestSlot(1)};
    const bool has[2] = {HasKind(0), HasKind(1)};
    int best = -1;
    int bestColumns = 1;
    for (int c = 1; c <= n; ++c) {
        const int r = CeilDiv(n, c);
        // Skips counts that gain nothing: 4 slots in 3 columns need 2 rows, but 2 columns hold
        // them in 2 rows as well.
        if ((c - 1) * r >= n)
            continue;
        m_columns = c;
        m_rows = r;
        GridMetrics(width, height, true);
        const int score = (has[0] ? m_valueHeight[0] : 0) + (has[1] ? m_valueHeight[1] : 0);
        if (score > best) {
            best = score;
            bestColumns = c;
        }
    }
    // The trials left the fonts and metrics of the last count tried, so Layout has to run
    // GridMetrics again for the chosen one.
    m_columns = bestColumns;
    m_rows = CeilDiv(n, bestColumns);
}

// Fills the grid row by row: in 3 columns slot 4 goes to column 1 of row 1. Cells are in client
// coordinates, the inset included, so CtrlClick can test mouse points against them directly.
void CbarDigits::Place() {
    for (int i = 0; i < GetSlotCount(); ++i) {
        CbarDigitsSlot& slot = m_slots[static_cast<std::size_t>(i)];
        const int col = i % m_columns;
        const int row = i / m_columns;
        const CPoint at(m_inset.x + m_origin.x + col * (m_cell.cx + m_gap.cx),
                        m_inset.y + m_origin.y + row * (m_cell.cy + m_gap.cy));
        slot.m_cell = CRect(at, m_cell);
        slot.m_content = CRect(CPoint(at.x + m_margin.cx, at.y + m_margin.cy), m_content);
    }
}

// A frame needs its 6 pixels in at least one direction. Boxes that GridMetrics shrank to their
// content get none.
bool CbarDigits::HasFrame(const CbarDigitsSlot& slot) {
    return !slot.m_cell.IsRectEmpty() && (slot.m_cell.Width() >= slot.m_content.Width() + 6 ||
                                          slot.m_cell.Height() >= slot.m_content.Height() + 6);
}

// The captions are left out of the font fit, so with many boxes side by side a caption may be
// wider than its box: it would be cut at the frame and lose its start ("T2 : Temperature
// probe (°C)" read "Temperature probe (°C)"). It keeps the start of its name, with an
// ellipsis, and its units while they fit.
void CbarDigits::FitCaption(CbarDigitsSlot& slot) {
    // The shortened form goes into separate fields; the full caption stays as it was, so a later
    // layout with more room can show it whole again.
    slot.m_captionShown = slot.m_captionName;
    slot.m_captionUnitsShown = slot.m_captionUnits;
    slot.m_captionShownSize = slot.m_captionSize;
    const int room = slot.m_cell.Width() - 2 * (HasFrame(slot) ? kFrameWidth : 0);
    if (slot.m_captionSize.cx <= room)
        return;
    CbarTextMeasurer& m = Measurer();
    m.SelectHeight(m_fontHeight[kCaptionFont]);
    const int style = CjeGlobal::UserLabelStyle();
    const CxxTString& name = slot.m_captionName;
    // The first n characters of the name and an ellipsis, with no character cut in two and
    // no blank before the ellipsis.
    auto shortened = [&name](int n) {
        CxxTString start(name.substr(0, static_cast<std::size_t>(n)));
        // A high surrogate at the end has lost its other half to the cut.
        if (!start.empty() && start.back() >= 0xD800 && start.back() <= 0xDBFF)
            start.pop_back();
        while (!start.empty() && start.back() == u' ')
            start.pop_back();
        return CxxTString(start + u"\u2026");
    };
    // The units are given up only when not even an ellipsis fits beside them.
    for (const bool withUnits : {true, false}) {
        const CxxTString units = withUnits ? slot.m_captionUnits : CxxTString();
        // The longest start of the name that fits, found by halving.
        int lo = 0;
        // If up to 7 of 12 characters fit, the tries are 6, 9, 7 and 8, and 7 is kept. A kept
        // value of 0 is a success too, the ellipsis alone; -1 means that nothing fitted.
        int hi = static_cast<int>(name.size());
        int kept = -1;
        CSize keptSize;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const CSize size = m.AxisLabel(shortened(mid), units, style);
            if (size.cx <= room) {
                kept = mid;
                keptSize = size;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (kept >= 0) {
            slot.m_captionShown = shortened(kept);
            slot.m_captionUnitsShown = units;
            slot.m_captionShownSize = keptSize;
            return;
        }
    }
    // Not even an ellipsis fits: the box shows no caption.
    slot.m_captionShown.clear();
    slot.m_captionUnitsShown.clear();
    slot.m_captionShownSize = CSize();
}

// The order matters: GridMetrics needs the widest caption, the column choice comes before the
// exact fit, the cells must be placed before captions are cut to them, and the tip tools are
// registered last, with the final cells.
void CbarDigits::Layout(int width, int height) {
    ++m_layoutCount;
    m_client = CSize(width, height);
    m_maxCaption = CSize();
    for (CbarDigitsSlot& slot : m_slots) {
        MeasureCaption(slot);
        m_maxCaption = Larger(m_maxCaption, slot.m_captionSize);
    }
    ChooseColumns(width, height);
    if (GetSlotCount() > 0) {
        GridMetrics(width, height, false);
        Place();
        for (CbarDigitsSlot& slot : m_slots)
            FitCaption(slot);
    }
    RegisterTools();
}

// --- drawing -------------------------------------------------------------------------------

bool CbarDigits::Bracket(CDC* dc) {
    m_dc = dc;
    m_currentFont = -1;
    m_previousFont = nullptr;
    // Selecting a font now makes sure that the DC's own font is remembered for EndBracket.
    SelectFont(kCaptionFont);
    m_paletteSelected = false;
    if (CaaApp* app = CaaGetApp()) {
        // A true result gives up this drawing and asks for a full repaint. The bracket is already
        // closed when false is returned, so callers neither draw nor call EndBracket.
        if (app->SelectPalette(dc, m_previousPalette)) {
            EndBracket();
            if (m_hWnd)
                Invalidate();
            return false;
        }
        m_paletteSelected = true;
    }
    return true;
}

// Puts the DC back as it came. The measurer's font must be out of it before the caller releases
// the DC, because GDI does not delete a font that is still selected. Without an open bracket it
// does nothing.
void CbarDigits::EndBracket() {
    if (!m_dc)
        return;
    if (m_previousFont)
        m_dc->SelectObject(m_previousFont);
    m_previousFont = nullptr;
    m_currentFont = -1;
    if (m_paletteSelected)
        if (CaaApp* app = CaaGetApp())
            app->RestorePalette(m_dc, m_previousPalette);
    m_paletteSelected = false;
    m_dc = nullptr;
}

// Moves the measurer and the DC to the same height, so a text measured after this call has the
// size it is drawn with. Code inside a bracket must change fonts through here, or the early return
// would trust a wrong m_currentFont.
void CbarDigits::SelectFont(int index) {
    if (index == m_currentFont || !m_dc)
        return;
    const int height = m_fontHeight[static_cast<std::size_t>(index)];
    Measurer().SelectHeight(height);
    CFont* font = Measurer().FontFor(height);
    if (!font)
        return;
    CFont* previous = m_dc->SelectObject(font);
    // Only the first font taken out is the DC's own; later ones belong to the measurer.
    if (!m_previousFont)
        m_previousFont = previous;
    m_currentFont = index;
}

// What the content leaves for the value after names, units and caption; it must follow the same
// rule as SlotSizes. Content 180 wide with units 20, box 100 and names of 95 or 60 is narrower
// than 215, so the names are stacked and 100 remain for the value.
CRect CbarDigits::ValueArea(const CbarDigitsSlot& slot) const {
    const int kind = slot.Kind();
    const bool own = m_rows < 2;
    const CSize two = own ? slot.m_twoLine : m_maxTwoLine[kind];
    const CSize one = own ? slot.m_oneLine : m_maxOneLine[kind];
    const CSize units = own ? slot.m_unitSize : m_maxUnits[kind];
    const CSize caption = own ? slot.m_captionSize : m_maxCaption;
    const int nameWidth = slot.m_content.Width() < units.cx + slot.m_box.cx + one.cx ? two.cx : one.cx;
    CRect area = slot.m_content;
    area.left += nameWidth;
    area.right -= units.cx;
    area.bottom -= caption.cy;
    return area;
}

// The rectangle the value is drawn in: the whole area for kind 0, the window within the fitted
// picture for kind 1. The optional second result is the picture's place, or the same area for kind
// 0.
CRect CbarDigits::ValueRect(CbarDigitsSlot& slot, CRect* pictureRect) {
    const CRect area = ValueArea(slot);
    if (!slot.Kind()) {
        if (pictureRect)
            *pictureRect = area;
        return area;
    }
    // The picture fitted into the area, aspect kept, centred.
    const double scale =
        std::min(static_cast<double>(std::max<LONG>(area.Width(), 0)) / slot.m_pictureSize.cx,
                 static_cast<double>(std::max<LONG>(area.Height(), 0)) / slot.m_pictureSize.cy);
    const int w = static_cast<int>(slot.m_pictureSize.cx * scale);
    const int h = static_cast<int>(slot.m_pictureSize.cy * scale);
    const CRect picture(CPoint(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2),
                        CSize(w, h));
    if (pictureRect)
        *pictureRect = picture;
    const float* f = slot.m_window;
    // The right and bottom edges are measured back from the picture's far edges. A picture 101
    // wide with a window from 0.25 to 0.75 loses 26 pixels at the left and 25 at the right.
    return CRect(picture.left + static_cast<int>(std::ceil(w * f[0])),
                 picture.top + static_cast<int>(std::ceil(h * f[1])),
                 picture.right - static_cast<int>(std::floor(w * (1.0f - f[2]))),
                 picture.bottom - static_cast<int>(std::floor(h * (1.0f - f[3]))));
}

// The frame's white fill goes down before the picture, which would vanish under it. The caption
// lies along the bottom of the box, inside the frame if there is one.
void CbarDigits::DrawFrameAndPicture(CbarDigitsSlot& slot) {
    CDC* dc = m_dc;
    int frame = 0;
    if (HasFrame(slot)) {
        CRect r = slot.m_cell;
        dc->Draw3dRect(&r, kLabelColour, kDigitsWhite);
        r.DeflateRect(1, 1);
        dc->Draw3dRect(&r, kDigitsBlack, kDigitsLightGrey);
        r.DeflateRect(1, 1);
        dc->FillSolidRect(&r, kDigitsWhite);
        frame = kFrameWidth;
    }
    if (slot.Kind()) {
        CRect picture;
        ValueRect(slot, &picture);
        if (slot.m_picture.GetSource() && !picture.IsRectEmpty())
            slot.m_picture.DrawInRect(dc, picture, true, false, true);
    }
    if (m_showLabel && slot.m_captionShownSize.cx > 0) {
        CRect room = slot.m_cell;
        room.DeflateRect(frame, frame);
        SelectFont(kCaptionFont);
        // SaveDC keeps the clip from reaching the other slots. The font is selected before it on
        // purpose: RestoreDC would otherwise bring back the old font while m_currentFont still
        // named the caption's.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&room);
        dc->SetTextColor(kLabelColour);
        dc->SetBkColor(slot.m_backColour);
        const CSize caption = slot.m_captionShownSize;
        int x = room.left + (room.Width() - caption.cx) / 2;
        if (caption.cx > room.Width())
            x = room.right - caption.cx;
        CdwDC drawer;
        drawer.Bind(dc);
        drawer.DrawAxisLabel(x, room.bottom - caption.cy, slot.m_captionShown, slot.m_captionUnitsShown,
                             CjeGlobal::UserLabelStyle());
        drawer.Bind(nullptr);
        dc->RestoreDC(saved);
    }
}

// Expects the label font of the slot's kind to be selected, as DrawAll does, because it measures
// again while drawing. The texts are placed leftwards from the picture or value area.
void CbarDigits::DrawNames(CbarDigitsSlot& slot) {
    if (!m_showName)
        return;
    const bool first = !slot.m_name.empty();
    const bool second = !slot.m_secondName.empty();
    if (!first && !second)
        return;
    CDC* dc = m_dc;
    CbarTextMeasurer& m = Measurer();
    CRect picture;
    const CRect vr = ValueRect(slot, &picture);
    const int x = slot.Kind() ? picture.left : ValueArea(slot).left;
    const int mid = vr.top + vr.Height() / 2;
    const int innerLeft = slot.m_cell.left + kFrameWidth;
    dc->SetTextColor(kLabelColour);
    dc->SetBkColor(slot.m_backColour);
    auto out = [dc](int tx, int ty, const CxxTString& text) { dc->TextOut(tx, ty, text); };
    const CxxTString separator(kSeparator);
    const CSize sep = m.Text(separator);
    if (first && second) {
        // The room is taken up to the frame and not just to the content, so spare margin can still
        // bring both names onto one line.
        if (x - innerLeft >= slot.m_oneLine.cx) {
            out(x - slot.m_oneLine.cx, mid - slot.m_oneLine.cy / 2,
                CxxTString(slot.m_name + u" " + slot.m_secondName + kSeparator));
            return;
        }
        // The stacked size holds two lines, so half its height is one line: the separator appears
        // once, level with the middle of the value, and the names stand above and below that
        // middle.
        out(x - sep.cx, vr.top + (vr.Height() - slot.m_twoLine.cy / 2) / 2, separator);
        const CSize nameSize = m.Text(slot.m_name);
        out(x - slot.m_twoLine.cx, mid - nameSize.cy, slot.m_name);
        out(x - slot.m_twoLine.cx, mid, slot.m_secondName);
        return;
    }
    const int top = vr.top + (vr.Height() - slot.m_twoLine.cy) / 2;
    out(x - sep.cx, top, separator);
    out(x - slot.m_twoLine.cx, top, first ? slot.m_name : slot.m_secondName);
}

void CbarDigits::DrawUnits(CbarDigitsSlot& slot) {
    if (!m_showUnit || slot.m_units.empty())
        return;
    CRect picture;
    const CRect vr = ValueRect(slot, &picture);
    // The units follow the picture for kind 1 and the value area for kind 0, centred on the height
    // of the value's rectangle.
    const int x = slot.Kind() ? picture.right : ValueArea(slot).right;
    m_dc->SetTextColor(kLabelColour);
    m_dc->SetBkColor(slot.m_backColour);
    CdwDC drawer;
    drawer.Bind(m_dc);
    drawer.DrawUnitTextAt(x, vr.top + (vr.Height() - slot.m_unitSize.cy) / 2,
                          CxxTString(u" " + slot.m_units));
    drawer.Bind(nullptr);
}

// Draws the value right-aligned and clears its mark, even when the text was cut. False means the
// text outgrew its rectangle, and it is for the caller to ask for a new layout. A bracket must be
// open.
bool CbarDigits::DrawValue(CbarDigitsSlot& slot) {
    SelectFont(slot.Kind() ? kValueFont1 : kValueFont0);
    const CRect vr = ValueRect(slot, nullptr);
    const CSize size = Measurer().Text(slot.m_value);
    m_dc->SetTextColor(slot.m_textColour);
    m_dc->SetBkColor(slot.m_backColour);
    // Refresh and paint both come here, so a value never moves between the two.
    m_dc->ExtTextOut(vr.right - size.cx, vr.top + (vr.Height() - size.cy) / 2, ETO_OPAQUE | ETO_CLIPPED, &vr,
                     slot.m_value.c_str(), static_cast<UINT>(slot.m_value.size()), nullptr);
    slot.m_dirty = false;
    return size.cx <= vr.Width() && size.cy <= vr.Height();
}

// Draws in layers: frames and pictures, then names and units with a transparent background, then
// the values. A box's fill drawn later would cover the texts. Going kind by kind keeps the font
// changes few.
void CbarDigits::DrawAll(CDC* dc) {
    if (m_slots.empty() || !Bracket(dc))
        return;
    dc->SetBkMode(TRANSPARENT);
    for (CbarDigitsSlot& slot : m_slots)
        DrawFrameAndPicture(slot);
    for (int kind = 0; kind < 2; ++kind) {
        SelectFont(kind ? kLabelFont1 : kLabelFont0);
        for (CbarDigitsSlot& slot : m_slots)
            if (slot.Kind() == kind)
                DrawNames(slot);
        for (CbarDigitsSlot& slot : m_slots)
            if (slot.Kind() == kind)
                DrawUnits(slot);
    }
    dc->SetBkMode(OPAQUE);
    for (int kind = 0; kind < 2; ++kind)
        for (CbarDigitsSlot& slot : m_slots)
            if (slot.Kind() == kind)
                DrawValue(slot);
    EndBracket();
}

// Redraws dirty values in turn, starting where the last call stopped, so slots at the end are not
// starved when the budget runs out. If it stops after slot 3 of 10, the next call begins at slot
// 4.
void CbarDigits::RefreshValues(CDC* dc) {
    const int n = GetSlotCount();
    if (n == 0 || !Bracket(dc))
        return;
    dc->SetBkMode(OPAQUE);
    if (m_nextRefresh >= n || m_nextRefresh < 0)
        m_nextRefresh = 0;
    const DWORD start = timeGetTime();
    int index = m_nextRefresh;
    for (int visited = 0; visited < n; ++visited) {
        CbarDigitsSlot& slot = m_slots[static_cast<std::size_t>(index)];
        index = (index + 1) % n;
        // Testing m_laidOut here means that further values too large in the same pass do not ask
        // for a repaint again.
        if (slot.m_dirty && !DrawValue(slot) && m_laidOut) {
            // A value grown past its room: lay out once at the next paint.
            m_laidOut = false;
            if (m_hWnd)
                Invalidate();
        }
        // Tested after the visit, so even a budget of zero gets one slot looked at. The unsigned
        // difference stays right when the timer wraps round.
        if (timeGetTime() - start >= m_refreshBudget)
            break;
    }
    m_nextRefresh = index;
    EndBracket();
    // The budget keeps a tick short while readings pour in, and the next tick goes on where
    // this one stopped; but a change that comes alone (a cursor step) brings no next refresh,
    // so a value still waiting is drawn at the next paint.
    if (m_hWnd &&
        std::any_of(m_slots.begin(), m_slots.end(), [](const CbarDigitsSlot& slot) { return slot.m_dirty; }))
        Invalidate(FALSE);
}

// --- messages ------------------------------------------------------------------------------

int CbarDigits::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CbarSCBCF::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Done in the creation message, so the profile's font is in place before the first paint.
    SetFontSpec(ProfileDigitsFont());
    return 0;
}

void CbarDigits::LayOutSlots() {
    // The bar's edge is the dock's: a box filling the client area would have its sunken
    // frame's light bottom and right lines on that edge, where they read as cut off.
    const int inset = std::min({kEdgeInset, m_layoutRect.Width() / 4, m_layoutRect.Height() / 4});
    // Layout works within the inset area and Place adds the offset back. In a bar 200 by 6 the
    // inset is min(2, 50, 1) = 1, leaving 198 by 4.
    m_inset = CPoint(inset, inset);
    Layout(m_layoutRect.Width() - 2 * inset, m_layoutRect.Height() - 2 * inset);
}

void CbarDigits::OnPaint() {
    // Made even if nothing gets drawn: it validates the window's update region, and without that
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    // The Digits part may have emptied or re-pointed its records without a refresh.
    if (PrepareSlots())
        DrawAll(&dc);
}

void CbarDigits::OnContextMenu(CWnd*, CPoint pos) {
    // With Ctrl down a right click belongs to CtrlClick and must not open the menu.
    if (GetKeyState(VK_CONTROL) < 0)
        return;
    CjeDoc* doc = m_site.CurrentDocument();
    if (!doc)
        return;
    auto* digits = dynamic_cast<CjeDigits*>(&doc->GetDigits());
    m_menu.Clear();
    m_menu.ResetFilters();
    m_menu.m_digits = true;
    // The picker's fields are filled in before Build. A Digits part of another type just means
    // that no channel is ticked and no flag is shown.
    m_menu.m_checked = digits ? digits->GetChannel() : nullptr;
    m_menu.m_objects = doc->GetSys() ? &doc->GetSys()->GetChannels() : nullptr;
    m_menu.SetScreenPosition(this, pos);
    if (!m_menu.Build())
        return;
    // The ticks can be set only now that Build has made the entries.
    if (digits) {
        m_menu.CheckMenuItem(33645, MF_BYCOMMAND | (digits->m_showName ? MF_CHECKED : MF_UNCHECKED));
        m_menu.CheckMenuItem(33646, MF_BYCOMMAND | (digits->m_showUnit ? MF_CHECKED : MF_UNCHECKED));
        m_menu.CheckMenuItem(33647, MF_BYCOMMAND | (digits->m_showLabel ? MF_CHECKED : MF_UNCHECKED));
    }
    m_menu.Track();
}

BOOL CbarDigits::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id >= kPickerFirstId && id < kPickerFirstId + kPickerMaxEntries) {
        CjeDoc* doc = m_site.CurrentDocument();
        // A picker id counts only while the menu is tracked; otherwise it is swallowed without
        // effect.
        if (!doc || !m_menu.IsTracked())
            return TRUE;
        CjeSOB* object = nullptr;
        const int position = m_menu.FindItem(id);
        // The cast to CjeChannel gives null for an object of another type, and that null is then
        // what the Digits part is given.
        if (position >= 0 && m_menu.GetChannelAt(object, position))
            if (auto* digits = dynamic_cast<CjeDigits*>(&doc->GetDigits()))
                digits->SetChannel(dynamic_cast<CjeChannel*>(object));
        return TRUE;
    }
    // Passed on to the main window and reported as handled here. The ids 33645 to 33647 are the
    // entries OnContextMenu ticks for name, units and label.
    if (id == 33628 || id == 33645 || id == 33646 || id == 33647) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CbarSCBCF::OnCommand(wParam, lParam);
}

// True means that Ctrl was down, whether or not a slot was hit or a document is open, so the base
// class never sees a Ctrl click. The left button passes up as true, the right one as false.
bool CbarDigits::CtrlClick(UINT nFlags, CPoint point, bool up) {
    if (!(nFlags & MK_CONTROL) && GetKeyState(VK_CONTROL) >= 0)
        return false;
    CjeDoc* doc = m_site.CurrentDocument();
    auto* digits = doc ? dynamic_cast<CjeDigits*>(&doc->GetDigits()) : nullptr;
    if (digits)
        for (int i = 0; i < GetSlotCount(); ++i)
            if (m_slots[static_cast<std::size_t>(i)].m_cell.PtInRect(point)) {
                digits->OnCtrlClick(i, up);
                break;
            }
    return true;
}

void CbarDigits::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!CtrlClick(nFlags, point, true))
        CbarSCBCF::OnLButtonDown(nFlags, point);
}

// The second of two quick clicks arrives as a double click. Treating it as one more click keeps
// fast Ctrl clicking from losing every other step.
void CbarDigits::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (!CtrlClick(nFlags, point, true))
        CbarSCBCF::OnLButtonDblClk(nFlags, point);
}

void CbarDigits::OnRButtonDown(UINT nFlags, CPoint point) {
    if (!CtrlClick(nFlags, point, false))
        CbarSCBCF::OnRButtonDown(nFlags, point);
}

void CbarDigits::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (!CtrlClick(nFlags, point, false))
        CbarSCBCF::OnRButtonDblClk(nFlags, point);
}

void CbarDigits::OnRButtonUp(UINT nFlags, CPoint point) {
    // The release that ends a Ctrl click must not bring up the context menu.
    if ((nFlags & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0)
        return;
    CbarSCBCF::OnRButtonUp(nFlags, point);
}

BOOL CbarDigits::PreTranslateMessage(MSG* pMsg) {
    // The tip learns of mouse moves from the messages relayed here; the message then goes on its
    // normal way.
    if (m_tip->m_hWnd)
        m_tip->RelayEvent(pMsg);
    return CbarSCBCF::PreTranslateMessage(pMsg);
}
