/*
 * Derives axis switches from a plot type, limits the pane count and moves the settings through an
 * archive. Writing and reading follow one fixed field order, so a new field needs a new version
 * and a matching test when read.
 */
#include "framework/graph/CaaGraphParam.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <algorithm>

CxxDynamic& CaaGraphParam::Creator() {
    return CxxDynamicCreator<CaaGraphParam>::Instance("CaaGraphParam");
}

bool CaaGraphParam::SetPlotType(int type) {
    // All three switches are overwritten: type 4 sets the horizontal axis at zero and the second
    // axis, type 2 only the second axis.
    m_plotType = type;
    m_xAxisAtZero = type == 1 || type == 3 || type == 4;
    m_yAxisAtZero = type == 3;
    m_secondAxis = type == 2 || type == 4;
    return m_xAxisAtZero;
}

int CaaGraphParam::GetShownPaneCount(int available) const {
    // With 3 available, a stored 5 gives 3 and a stored 0 gives 1; with 0 available both bounds
    // are 0.
    return std::clamp(m_paneCount, std::min(1, available), std::max(available, 0));
}

void CaaGraphParam::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar << m_showFigures << m_showCaption << m_showKey << m_showGrid << m_showAxisLine;
        ar << static_cast<std::int32_t>(m_plotType);
        ar << m_xAxisAtZero << m_yAxisAtZero << m_secondAxis;
        ar << m_title << m_bottomText;
        ar << m_ownOrder << m_reserved1 << m_ownOrder2 << m_joinPoints << m_reserved2;
        ar << static_cast<std::int32_t>(m_drawStyle) << static_cast<std::int32_t>(m_markerSize)
           << static_cast<std::int32_t>(m_lineWidth);
        m_font.Serialize(ar);
        ar << m_fontSizeFactor;
        ar << static_cast<std::int32_t>(m_captionStyle) << static_cast<std::int32_t>(m_paneCount);
        ar << m_sideBySide;
        return;
    }
    // The object keeps its present settings.
    if (version < 1)
        return;
    // Fields an older version lacks keep their defaults here, not the values this object held
    // before.
    CaaGraphParam p;
    ar >> p.m_showFigures >> p.m_showCaption;
    if (version >= 3)
        ar >> p.m_showKey;
    ar >> p.m_showGrid >> p.m_showAxisLine;
    // The switches are read separately, not derived through SetPlotType.
    p.m_plotType = version >= 2 ? ar.ReadInt32() : 0;
    ar >> p.m_xAxisAtZero >> p.m_yAxisAtZero >> p.m_secondAxis;
    ar >> p.m_title >> p.m_bottomText;
    ar >> p.m_ownOrder >> p.m_reserved1 >> p.m_ownOrder2 >> p.m_joinPoints >> p.m_reserved2;
    p.m_drawStyle = ar.ReadInt32();
    p.m_markerSize = ar.ReadInt32();
    p.m_lineWidth = ar.ReadInt32();
    p.m_font.Serialize(ar);
    ar >> p.m_fontSizeFactor;
    if (version >= 4)
        p.m_captionStyle = ar.ReadInt32();
    if (version >= 5) {
        p.m_paneCount = ar.ReadInt32();
        ar >> p.m_sideBySide;
    }
    *this = p;
}
