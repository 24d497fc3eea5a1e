/*
 * Measures and paints tooltips along two routes, chosen by whether the control has sent
 * NM_CUSTOMDRAW yet. Until then TTN_SHOW resizes the window through MeasureTip and WM_PAINT goes
 * to PaintTip; the first such notification sets m_customDraw, and from then on CustomPrepaint
 * takes over both measuring and drawing. These hooks answer false here, so a derived class
 * overrides them and can build on the two-line helpers. Those helpers measure and draw from the
 * same MeasureTexts figures, which keeps the requested size and the painted layout in step. The
 * theme handle follows the window: opened after creation, reopened on a theme change.
 */
#include "views/common/CwactTooltipCtrl.h"

#include "framework/ThemeApi.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/windows/CPaintDC.h"
#include "views/common/CdwDC.h"

#include <algorithm>

namespace {

constexpr int kTipPart = TTP_STANDARD;
constexpr int kTipState = TTSS_NORMAL;

void MakeStatusFont(CFont& font) {
    NONCLIENTMETRICSW metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
        font.CreateFontIndirect(&metrics.lfStatusFont))
        return;
    font.CreateStockObject(DEFAULT_GUI_FONT);
}

} // namespace

// ---- CwactTipMetrics ---------------------------------------------------------------------------

SIZE CwactTipMetrics::Needed() const {
    // No gap between the lines is counted: a 60 by 12 label over an 80 by 14 extra line needs 80
    // by 26.
    return SIZE{std::max(label.cx, extra.cx), label.cy + extra.cy};
}

POINT CwactTipMetrics::LabelOrigin(SIZE client) const {
    const SIZE need = Needed();
    // Centres the wider line, not the label, so both lines share one left edge: with a client 100
    // wide, a label of 60 and an extra line of 80, both start at 10.
    const int x = (client.cx - need.cx) / 2;
    // The spare height is split into equal gaps. A client 40 high with two lines of 10 gives 20 /
    // 3 = 6; without an extra line it gives 30 / 2 = 15.
    const int t = (client.cy - label.cy - extra.cy) / (hasExtra ? 3 : 2);
    return POINT{std::max(x, 0), std::max(t, 0)};
}

POINT CwactTipMetrics::ExtraOrigin(SIZE client) const {
    const POINT origin = LabelOrigin(client);
    // Continues that example: 40 / 2 + 6 / 2 = 23, so the extra line covers 23 to 33 and leaves 7
    // below it, close to the 6 above the label.
    return POINT{origin.x, client.cy / 2 + origin.y / 2};
}

// ---- CwactTooltipCtrl --------------------------------------------------------------------------

CwactTooltipCtrl::CwactTooltipCtrl() : m_api(CaaThemeApi()) {}

CwactTooltipCtrl::~CwactTooltipCtrl() {
    CloseTheme();
}

bool CwactTooltipCtrl::MeasureTip(RECT&) {
    return false;
}

bool CwactTooltipCtrl::PaintTip() {
    return false;
}

bool CwactTooltipCtrl::CustomPrepaint(NMTTCUSTOMDRAW*) {
    return false;
}

void CwactTooltipCtrl::OpenTheme() {
    CloseTheme();
    // When either test fails m_theme stays null, which is what sends the two-line drawing to the
    // classic version.
    if (ThemeIsThemeActive(m_api) && ThemeIsAppThemed(m_api))
        m_theme = ThemeOpenThemeData(m_api, m_hWnd, u"TOOLTIP");
}

void CwactTooltipCtrl::CloseTheme() {
    // The test and the reset let this run repeatedly, as OpenTheme and the destructor need. The
    // handle is closed through the current m_api, so a binding given to SetThemeApi belongs in
    // place before the theme is opened.
    if (m_theme)
        ThemeCloseThemeData(m_api, m_theme);
    m_theme = nullptr;
}

bool CwactTooltipCtrl::GetCurrentToolIndex(int& index) const {
    if (!m_hWnd)
        return false;
    TOOLINFOW tool;
    if (!GetCurrentTool(&tool))
        return false;
    // Tool ids are expected to start at 1, so id 5 yields index 4. On the failing paths above,
    // index keeps the caller's value.
    index = static_cast<int>(tool.uId) - 1;
    return true;
}

LRESULT CwactTooltipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const LRESULT created = CToolTipCtrl::WindowProc(message, wParam, lParam);
        // A result of -1 means the creation failed and the window is about to go, so no theme is
        // opened for it.
        if (created != -1)
            OpenTheme();
        return created;
    }
    case WM_THEMECHANGED:
        return OnThemeChanged(wParam, lParam);
    case WM_PAINT:
        // Once the control custom-draws, painting is its business (and the owner's through
        // the prepaint stage); before that the derived class may paint the whole tip.
        if (m_customDraw || !PaintTip())
            return CToolTipCtrl::WindowProc(message, wParam, lParam);
        // The base class never sees this message, so PaintTip must validate the window itself, as
        // a paint DC does; otherwise Windows would keep sending WM_PAINT.
        return 0;
    default:
        return CToolTipCtrl::WindowProc(message, wParam, lParam);
    }
}

LRESULT CwactTooltipCtrl::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
    // The old handle belongs to the previous theme, so it is replaced before the base class reacts
    // and possibly repaints.
    OpenTheme();
    return CToolTipCtrl::WindowProc(WM_THEMECHANGED, wParam, lParam);
}

BOOL CwactTooltipCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only notifications sent by this very tip are handled; the rest keep the base class's
    // treatment.
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd)
        return CToolTipCtrl::OnChildNotify(message, wParam, lParam, pResult);
    if (header->code == NM_CUSTOMDRAW) {
        LRESULT result = 0;
        // Set whatever the draw stage and whatever CustomPrepaint answers, so one notification is
        // enough to retire the TTN_SHOW and PaintTip route.
        m_customDraw = true;
        auto* record = reinterpret_cast<NMTTCUSTOMDRAW*>(header);
        // In any other stage, or when the hook answers false, the result stays 0, the default
        // drawing, yet the notification still counts as handled.
        if (record->nmcd.dwDrawStage == CDDS_PREPAINT && CustomPrepaint(record))
            result = CDRF_SKIPDEFAULT;
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    if (header->code == TTN_SHOW)
        return OnShow(pResult) ? TRUE : FALSE;
    return CToolTipCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Keeps the place the control chose and takes exactly the size the derived class needs.
bool CwactTooltipCtrl::OnShow(LRESULT* pResult) {
    // A control that custom-draws gets its size from the DT_CALCRECT pass, so resizing here would
    // compete with it.
    if (m_customDraw)
        return false;
    RECT window;
    GetWindowRect(&window);
    RECT text = window;
    AdjustRect(&text, FALSE);
    RECT need{0, 0, 0, 0};
    if (!MeasureTip(need))
        return false;
    // Only the size of the measured rectangle counts. The text corner stays where the control put
    // it, and AdjustRect then adds the margins back around the new text area.
    RECT placed{text.left, text.top, text.left + (need.right - need.left),
                text.top + (need.bottom - need.top)};
    AdjustRect(&placed, TRUE);
    SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    // A nonzero answer to TTN_SHOW tells the control that the tip has been positioned; without it
    // the control would apply its own placement.
    if (pResult)
        *pResult = TRUE;
    return true;
}

// Measures with whatever font is selected in the DC, so callers select the status font first.
CwactTipMetrics CwactTooltipCtrl::MeasureTexts(CDC& dc, const CwactTipTexts& texts) const {
    CwactTipMetrics metrics;
    CdwDC measurer;
    measurer.Bind(&dc);
    const CSize label = measurer.MeasureAxisLabel(texts.name, texts.units, texts.labelStyle);
    metrics.label = SIZE{label.cx, label.cy};
    // A painter counts as an extra line even when the text is empty, and it wins when both are
    // given.
    metrics.hasExtra = !texts.extra.empty() || texts.extraPainter;
    if (texts.extraPainter) {
        // The large rectangle leaves the painter room to lay out freely; it then shrinks it to the
        // area covered, and the false argument keeps it from drawing.
        RECT covered{0, 0, 32767, 32767};
        texts.extraPainter(&dc, covered, false);
        metrics.extra = SIZE{std::max<LONG>(covered.right - covered.left, 0),
                             std::max<LONG>(covered.bottom - covered.top, 0)};
    } else if (metrics.hasExtra) {
        const CSize extra = dc.GetTextExtent(texts.extra);
        metrics.extra = SIZE{extra.cx, extra.cy};
    }
    return metrics;
}

void CwactTooltipCtrl::DrawExtra(CDC& dc, const CwactTipTexts& texts, const CwactTipMetrics& metrics,
                                 POINT at) const {
    if (!texts.extraPainter) {
        // TextOut places the text by the DC's alignment, so the point is the top-left corner only
        // because the callers set TA_LEFT and TA_TOP.
        dc.TextOut(at.x, at.y, texts.extra);
        return;
    }
    RECT area{at.x, at.y, at.x + metrics.extra.cx, at.y + metrics.extra.cy};
    texts.extraPainter(&dc, area, true);
}

bool CwactTooltipCtrl::MeasureTwoLine(const CwactTipTexts& texts, RECT& rect) {
    CClientDC dc(this);
    CFont font;
    MakeStatusFont(font);
    CFont* old = dc.SelectObject(&font);
    const SIZE need = MeasureTexts(dc, texts).Needed();
    // The font must leave the DC before its destructor runs, since GDI does not delete a selected
    // font.
    dc.SelectObject(old);
    rect = RECT{0, 0, need.cx, need.cy};
    return true;
}

void CwactTooltipCtrl::PaintTwoLineClassic(CDC& dc, const CwactTipTexts& texts) {
    RECT client;
    GetClientRect(&client);
    CFont font;
    MakeStatusFont(font);
    CFont* oldFont = dc.SelectObject(&font);
    const COLORREF oldText = dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    const COLORREF oldBack = dc.SetBkColor(GetSysColor(COLOR_INFOBK));
    const UINT oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
    const CwactTipMetrics metrics = MeasureTexts(dc, texts);
    // The origins are computed for a client area starting at 0, 0, so client.left and client.top
    // are added back when drawing.
    const SIZE size{client.right - client.left, client.bottom - client.top};
    const POINT label = metrics.LabelOrigin(size);
    CdwDC drawer;
    drawer.Bind(&dc);
    drawer.DrawAxisLabel(client.left + label.x, client.top + label.y, texts.name, texts.units,
                         texts.labelStyle);
    if (metrics.hasExtra) {
        const POINT extra = metrics.ExtraOrigin(size);
        DrawExtra(dc, texts, metrics, POINT{client.left + extra.x, client.top + extra.y});
    }
    dc.SetTextAlign(oldAlign);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    dc.SelectObject(oldFont);
}

void CwactTooltipCtrl::CustomPrepaintTwoLine(NMTTCUSTOMDRAW* record, const CwactTipTexts& texts,
                                             ThemedExtra extraAt) {
    CDC* dc = CDC::FromHandle(record->nmcd.hdc);
    if (!dc)
        return;
    // The control sends the prepaint stage for measuring too, marked by this flag; that pass only
    // reports a size in nmcd.rc and must draw nothing.
    if (record->uDrawFlags & DT_CALCRECT) {
        CFont font;
        MakeStatusFont(font);
        CFont* old = dc->SelectObject(&font);
        const SIZE need = MeasureTexts(*dc, texts).Needed();
        dc->SelectObject(old);
        // Adjusting an empty rectangle yields the bare margins: if it becomes -3, -3, 3, 3, a text
        // width of 80 asks for 86.
        RECT margins{0, 0, 0, 0};
        AdjustRect(&margins, TRUE);
        // Both margins: with only the leading one the themed text, which starts at the
        // content's left edge, runs into the right border.
        RECT& rc = record->nmcd.rc;
        rc.right = rc.left + need.cx + (margins.right - margins.left);
        rc.bottom = rc.top + need.cy + (margins.bottom - margins.top);
        return;
    }
    if (!m_theme) {
        PaintTwoLineClassic(*dc, texts);
        return;
    }
    RECT client;
    GetClientRect(&client);
    ThemeDrawBackground(m_api, m_theme, record->nmcd.hdc, kTipPart, kTipState, &client, nullptr);
    RECT content = client;
    // The two placements take their content area from different sources: AtMiddle from the
    // control's own margins, BelowLabel from the theme, with the whole client as fallback if the
    // theme call fails.
    if (extraAt == ThemedExtra::AtMiddle)
        AdjustRect(&content, FALSE);
    else if (ThemeGetBackgroundContentRect(m_api, m_theme, record->nmcd.hdc, kTipPart, kTipState, &client,
                                           &content) != S_OK)
        content = client;
    CFont font;
    MakeStatusFont(font);
    CFont* oldFont = dc->SelectObject(&font);
    // Opaque text would paint background boxes over the themed background just drawn.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const CwactTipMetrics metrics = MeasureTexts(*dc, texts);
    CdwDC drawer;
    drawer.Bind(dc);
    drawer.DrawAxisLabel(content.left, content.top, texts.name, texts.units, texts.labelStyle);
    if (metrics.hasExtra) {
        // With content from 3 to 43 and a label 14 high, AtMiddle gives 23 and BelowLabel gives
        // 17.
        const int y = extraAt == ThemedExtra::AtMiddle ? (content.top + content.bottom) / 2
                                                       : content.top + metrics.label.cy;
        DrawExtra(*dc, texts, metrics, POINT{content.left, y});
    }
    // The DC belongs to the control, so its state is put back before the local font is destroyed.
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}
