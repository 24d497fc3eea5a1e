/*
 * Draws a scope as two graph panes, the signal and its spectrum, and formats values for display.
 * CdwScope::Bind links both panes to one scope: each pane's BindScope picks the scales and passes
 * them to CdwScopePane::Bind. Until that has happened PlotSeries draws nothing, as it needs
 * m_scope. Both panes share the graph's parameters, and each PlotSeries clips to its plot area
 * while it draws.
 */
#include "views/scope/CdwScope.h"

#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeScope.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"
#include "resources/resource.h"

namespace {

// The readout's numbers stand in a field wide enough for any value the scales show.
constexpr int kReadoutField = 20;
// The generator's wave is drawn in black over the traces.
constexpr COLORREF kWaveColour = 0x02000000;

} // namespace

// The two marks are exact sentinel values, so they are compared with ==, before any arithmetic
// could alter them. The text is set on every path; false means that it holds a message, not a
// number.
bool FormatValueOrMark(CxxTString& text, double value, int precision) {
    if (value == kMissingValue) {
        text = CxxMessages().GetText(IDS_VALUE_NO_DATA);
        return false;
    }
    if (value == kFailedValue) {
        text = CxxMessages().GetText(IDS_VALUE_INVALID);
        return false;
    }
    FormatNumberFixed(text, kReadoutField, value, precision);
    return true;
}

// --- panes ---------------------------------------------------------------------------------------

void CdwScopePane::Bind(CjeScope* scope, CaaGraphScale* first, CaaGraphScale* second, CaaGraphScale* x,
                        CaaGraphOrder* order, CaaGraphParam* params) {
    m_scope = scope;
    // Attach receives the addresses of this pane's own cursor and axis members. The scales belong
    // to the scope, which must therefore outlive the binding.
    Attach(params, &m_cursorObject, &m_cursorData, order, &m_axes[0], &m_axes[1], &m_axes[2]);
    m_axes[0].SetScale(first);
    m_axes[1].SetScale(second);
    m_axes[2].SetScale(x);
}

CdwScopePane::PlotClip::PlotClip(CdwScopePane& pane) : m_pane(pane) {
    const RECT& plot = pane.GetPlotRect();
    // A RECT normally excludes its right and bottom edges, so each grows by one: a plot from 10 to
    // 110 is clipped at 111 and column 110 still shows.
    m_saved = pane.GetGraphDC()->SaveClip(RECT{plot.left, plot.top, plot.right + 1, plot.bottom + 1});
}

CdwScopePane::PlotClip::~PlotClip() {
    m_pane.GetGraphDC()->RestoreClip(m_saved);
}

void CdwScopeMain::BindScope(CjeScope* scope) {
    if (!scope)
        return;
    CjeScopeGraph& graph = scope->m_graph;
    // The XY display plots input A against input B, so B's value scale becomes the x axis.
    if (graph.HasSecondInput())
        Bind(scope, &graph.m_leftAxis, &graph.m_plainAxis, &graph.m_rightAxis, &graph.m_order,
             &graph.m_param);
    else
        Bind(scope, &graph.m_leftAxis, &graph.m_rightAxis, &graph.m_timeAxis, &graph.m_order, &graph.m_param);
}

void CdwScopeMain::PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) {
    if (!m_scope || !m_dc || !m_dc->GetDC())
        return;
    PlotClip clip(*this);
    CjeScopeGraph& graph = m_scope->m_graph;
    CjeScopeSG& generator = m_scope->m_generator;
    const bool generatorOn = m_scope->IsGeneratorOn();
    CaaGraphScale* x = m_bottom ? m_bottom->GetScale() : nullptr;
    if (generatorOn && x) {
        // The sound's full scale follows the range the user sees.
        const CaaGraphScaleMinMax& left = graph.m_leftAxis.GetVisibleRange();
        // The comparison keeps SetFunction from being called on every repaint; it runs only when
        // the visible range of the left axis has moved.
        if (generator.Function().waveMax != left.m_max || generator.Function().waveMin != left.m_min) {
            CjeScopeSGFunction settings = generator.GetFunction();
            settings.waveMax = left.m_max;
            settings.waveMin = left.m_min;
            generator.SetFunction(settings);
        }
        const CaaGraphScaleMinMax& shown = graph.m_timeAxis.GetVisibleRange();
        // The wave is computed for the visible time span and the plot's width in pixels, so it
        // must be set before the table is plotted below.
        generator.SetWave(shown.m_min, shown.m_max, m_plot.right - m_plot.left);
    }
    if (graph.HasSecondInput()) {
        if (generatorOn) {
            // The generator's axis takes on the left axis's range first, so that both series are
            // drawn to the same scale.
            graph.m_signalAxis.FitToLeftAxis();
            PlotScaleSeries(&graph.m_signalAxis, order, visible, first, last);
        }
        PlotScaleSeries(&graph.m_leftAxis, order, visible, first, last);
        // In the XY display the right axis serves as x, so it must not be plotted as a series of
        // its own.
        return;
    }
    // The wave is plotted before the input traces, which are then drawn over it.
    if (generatorOn && generator.tableCount > 0)
        PlotArrays(generator.tableCount, generator.tableX, generator.tableY, generator.start, generator.end,
                   &graph.m_leftAxis, visible, kWaveColour);
    PlotScaleSeries(m_left ? m_left->GetScale() : nullptr, order, visible, first, last);
    PlotScaleSeries(m_right ? m_right->GetScale() : nullptr, order, visible, first, last);
}

void CdwScopeSpectrum::BindScope(CjeScope* scope) {
    if (!scope)
        return;
    CjeScopeSpectrum& spectrum = scope->m_spectrum;
    Bind(scope, &spectrum.magnitudeAxis, &spectrum.rightAxis, &spectrum.frequencyAxis, &spectrum.order,
         &scope->m_graph.m_param);
}

bool CdwScopeSpectrum::PlotRange(int first, int last) {
    // Partial ranges are reported as done without being drawn; only a request for the full range
    // reaches the base class.
    if (first != 0 || last != kGraphAllItems)
        return true;
    return CdwScopePane::PlotRange(first, last);
}

void CdwScopeSpectrum::PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) {
    if (!m_scope || !m_dc || !m_dc->GetDC())
        return;
    PlotClip clip(*this);
    CjeScopeSpectrum& spectrum = m_scope->m_spectrum;
    CjeScopeSpectrumY& magnitudes = spectrum.magnitudeAxis;
    // Both arrays and an available axis are needed for bars. Leaving here still restores the clip,
    // through PlotClip's destructor.
    if (!spectrum.shownMagnitudes || !spectrum.shownFrequencies || !magnitudes.IsAvailable())
        return;
    PlotSpectrumBars(magnitudes.count, spectrum.shownFrequencies, spectrum.shownMagnitudes, &magnitudes,
                     order, visible, magnitudes.GetColour(), first, last);
}

// --- the pane set --------------------------------------------------------------------------------

CdwScope::CdwScope() {
    m_dc.m_cursorColour = kCursorColour;
}

void CdwScope::Bind(CjeScope* scope) {
    m_scope = scope;
    m_paneCount = 2;
    m_panes[kSignalPane] = &m_signal;
    m_panes[kSpectrumPane] = &m_spectrum;
    // Without a scope the pane pointers are in place but no parameters are set.
    if (!scope) {
        SetParams(nullptr);
        return;
    }
    CaaGraphParam& params = scope->m_graph.m_param;
    SetParams(&params);
    BindPanes();
    m_signal.BindScope(scope);
    m_spectrum.BindScope(scope);
    // A disabled spectrum stays bound and m_paneCount stays 2; only the count in the scope's
    // shared parameters drops to 1.
    params.m_paneCount = scope->m_spectrum.enabled ? 2 : 1;
}
