// The appearance of a graph as stored in documents: which parts are drawn, how the axes
// cross, the texts, the font, the drawing style and how many panes stand where.
#pragma once

#include "core/CxxFontSpec.h"
#include "core/CxxTString.h"

class CxxArchive;
class CxxDynamic;

class CaaGraphParam {
public:
    CaaGraphParam() = default;
    virtual ~CaaGraphParam() = default;
    CaaGraphParam(const CaaGraphParam&) = default;
    CaaGraphParam& operator=(const CaaGraphParam&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Stores the type and the axis switches it implies; true for the types that put the
    // horizontal axis at zero.
    bool SetPlotType(int type);

    // Panes shown, kept to what a pane set can hold whatever a document says.
    int GetShownPaneCount(int available) const;

    bool m_showFigures = true;
    bool m_showCaption = true;
    bool m_showKey = true;
    bool m_showGrid = true;
    bool m_showAxisLine = true;
    int m_plotType = 0;
    bool m_xAxisAtZero = false;
    bool m_yAxisAtZero = false;
    bool m_secondAxis = false;
    CxxTString m_title;
    CxxTString m_bottomText;
    bool m_ownOrder = true;
    bool m_reserved1 = false;
    bool m_ownOrder2 = true;
    bool m_joinPoints = true;
    bool m_reserved2 = false;
    int m_drawStyle = 0;
    int m_markerSize = 1;
    int m_lineWidth = 2;
    CxxFontSpec m_font;
    double m_fontSizeFactor = 1.0;
    int m_captionStyle = 1;
    int m_paneCount = 1;
    bool m_sideBySide = false;
};
