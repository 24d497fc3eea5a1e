// The Scope window's drawing: the signal pane with the newest sweep (and the generator's
// wave over it) above the spectrum pane with the magnitudes of the latest spectrum. Both are
// panes of the graph library over the scope part's own axes, so the sweep is laid out,
// plotted and read by the same code as any graph; the spectrum pane is left out of the
// layout while the spectrum is switched off.
#pragma once

#include "core/CxxTString.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphCursor.h"
#include "framework/graph/CaaGraphPanes.h"

class CjeScope;
class CaaGraphParam;
class CaaGraphScale;

// The value of a readout: the value with `precision` decimals in a field of 20 characters;
// the missing value reads "no data" and a failed evaluation "invalid", and those answer false.
bool FormatValueOrMark(CxxTString& text, double value, int precision);

class CdwScopePane : public CaaGraphPane {
public:
    CdwScopePane() = default;

    // Stores the scope and the three scales (first value axis, second value axis, x axis) and
    // sets the pane up with its own cursor, cursor data and axes.
    void Bind(CjeScope* scope, CaaGraphScale* first, CaaGraphScale* second, CaaGraphScale* x,
              CaaGraphOrder* order, CaaGraphParam* params);
    // Binds the pane to the scope part's scales; the base has none.
    virtual void BindScope(CjeScope*) {}

    CjeScope* GetScope() const { return m_scope; }
    CaaGraphPanesCursor& Cursor() { return m_cursorObject; }
    CaaGraphPanesCurData& CursorData() { return m_cursorData; }
    CaaGraphAxis& Axis(int i) { return m_axes[i]; }

protected:
    // Clips the pane's drawing to its plot rectangle, one pixel wider and higher, while it
    // lives; the drawing context is begun.
    class PlotClip {
    public:
        explicit PlotClip(CdwScopePane& pane);
        ~PlotClip();
        PlotClip(const PlotClip&) = delete;
        PlotClip& operator=(const PlotClip&) = delete;

    private:
        CdwScopePane& m_pane;
        int m_saved;
    };

    CaaGraphPanesCursor m_cursorObject;
    CaaGraphPanesCurData m_cursorData;
    CaaGraphAxis m_axes[3];
    CjeScope* m_scope = nullptr;
};

// The sweep: input A against the first value axis and input B against the second over the
// time axis, or input A against input B in the XY display; the generator's wave with them.
class CdwScopeMain : public CdwScopePane {
public:
    void BindScope(CjeScope* scope) override;
    void PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) override;
};

// The spectrum's magnitudes over frequency. Its points are not the sweep's, so a range of
// the sweep drawn at once leaves it as it is; it is redrawn whole when it changes.
class CdwScopeSpectrum : public CdwScopePane {
public:
    void BindScope(CjeScope* scope) override;
    bool PlotRange(int first, int last) override;
    void PlotSeries(CaaGraphOrder* order, const RECT& visible, int first, int last) override;
};

class CdwScope : public CaaGraphPanes {
public:
    static constexpr int kSignalPane = 0;
    static constexpr int kSpectrumPane = 1;
    // The drawing context's seventh colour (the cursor's) is grey in the Scope window.
    static constexpr COLORREF kCursorColour = 0x02808080;

    CdwScope();

    // Binds both panes to the scope part and lays out one pane, or two while the spectrum
    // is shown.
    void Bind(CjeScope* scope);
    CjeScope* GetScope() const { return m_scope; }

    CdwScopeMain& SignalPane() { return m_signal; }
    CdwScopeSpectrum& SpectrumPane() { return m_spectrum; }

private:
    CdwScopeMain m_signal;
    CdwScopeSpectrum m_spectrum;
    CjeScope* m_scope = nullptr;
};
