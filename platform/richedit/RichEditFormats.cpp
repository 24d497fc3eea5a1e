// The control's character and paragraph format records against the document's formats.
#include "platform/qt/RichEditEngine.h"

#include <QColor>

#include <algorithm>
#include <cstring>

namespace richedit {

QColor ToColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromColor(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// The name need not end in a null: a full array of LF_FACESIZE characters is taken as it is.
QString FaceOf(const CHARFORMAT2W& cf) {
    std::size_t n = 0;
    while (n < LF_FACESIZE && cf.szFaceName[n])
        ++n;
    return QString::fromUtf16(cf.szFaceName, static_cast<qsizetype>(n));
}

// Clears the array first, so the name is closed by a null and nothing of a longer one is left
// behind. A face longer than LF_FACESIZE - 1 characters is cut.
void SetFace(CHARFORMAT2W& cf, const QString& face) {
    std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    const qsizetype n = std::min<qsizetype>(face.size(), LF_FACESIZE - 1);
    for (qsizetype i = 0; i < n; ++i)
        cf.szFaceName[i] = face[i].unicode();
}

// Returns the mask bits of the attributes in which two records differ; GetCharFormat clears them
// from its answer. XOR leaves the effect bits that are set in one record and not in the other, and
// for the effects in the loop the CFE_ and CFM_ values are the same bit.
DWORD CharDifference(const CHARFORMAT2W& a, const CHARFORMAT2W& b) {
    DWORD d = 0;
    const DWORD effects = a.dwEffects ^ b.dwEffects;
    for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK}) {
        if (effects & bit)
            d |= bit;
    }
    if (effects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT))
        d |= CFM_SUBSCRIPT;
    if (a.yHeight != b.yHeight)
        d |= CFM_SIZE;
    // A colour value counts only when both records use one. If both are automatic the stored
    // values are ignored; if just one is, the effect bit already makes them differ.
    if ((effects & CFE_AUTOCOLOR) || (!(a.dwEffects & CFE_AUTOCOLOR) && a.crTextColor != b.crTextColor))
        d |= CFM_COLOR;
    if ((effects & CFE_AUTOBACKCOLOR) ||
        (!(a.dwEffects & CFE_AUTOBACKCOLOR) && a.crBackColor != b.crBackColor))
        d |= CFM_BACKCOLOR;
    if (FaceOf(a) != FaceOf(b))
        d |= CFM_FACE;
    if (a.bCharSet != b.bCharSet)
        d |= CFM_CHARSET;
    if (a.yOffset != b.yOffset)
        d |= CFM_OFFSET;
    if (a.wWeight != b.wWeight)
        d |= CFM_WEIGHT;
    return d;
}

// Copies the attributes named by change.dwMask into target, leaves the others, and adds the mask
// to target's own.
void MergeCharFormat(CHARFORMAT2W& target, const CHARFORMAT2W& change) {
    const DWORD m = change.dwMask;
    for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK}) {
        if (m & bit)
            target.dwEffects = (target.dwEffects & ~bit) | (change.dwEffects & bit);
    }
    if (m & CFM_SUBSCRIPT)
        target.dwEffects = (target.dwEffects & ~(CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) |
                           (change.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT));
    if (m & CFM_SIZE)
        target.yHeight = change.yHeight;
    if (m & CFM_OFFSET)
        target.yOffset = change.yOffset;
    if (m & CFM_COLOR) {
        target.dwEffects = (target.dwEffects & ~CFE_AUTOCOLOR) | (change.dwEffects & CFE_AUTOCOLOR);
        target.crTextColor = change.crTextColor;
    }
    if (m & CFM_BACKCOLOR) {
        target.dwEffects = (target.dwEffects & ~CFE_AUTOBACKCOLOR) | (change.dwEffects & CFE_AUTOBACKCOLOR);
        target.crBackColor = change.crBackColor;
    }
    if (m & CFM_FACE) {
        std::memcpy(target.szFaceName, change.szFaceName, sizeof(target.szFaceName));
        target.szFaceName[LF_FACESIZE - 1] = 0;
        target.bPitchAndFamily = change.bPitchAndFamily;
    }
    if (m & CFM_CHARSET)
        target.bCharSet = change.bCharSet;
    if (m & CFM_WEIGHT)
        target.wWeight = change.wWeight;
    // Runs after the weight, so the bold effect wins when both are masked: a weight of 600
    // together with CFE_BOLD ends as 700. ApplyCharFormat keeps the same order.
    if (m & CFM_BOLD)
        target.wWeight = (change.dwEffects & CFE_BOLD) ? 700 : 400;
    target.dwMask |= m;
}

// Describes a text format as a record with the full mask. A face or height that the format does
// not set comes from defaults, a missing colour becomes the automatic effect, and a missing weight
// counts as normal.
CHARFORMAT2W CharFormatFromText(const QTextCharFormat& f, const CHARFORMAT2W& defaults) {
    CHARFORMAT2W cf;
    cf.dwMask = kCharMask;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        SetFace(cf, families.first());
        cf.bCharSet = static_cast<BYTE>(f.intProperty(richtext::kCharSet));
        cf.bPitchAndFamily = static_cast<BYTE>(f.intProperty(richtext::kPitchAndFamily));
    } else {
        std::memcpy(cf.szFaceName, defaults.szFaceName, sizeof(cf.szFaceName));
        cf.bCharSet = defaults.bCharSet;
        cf.bPitchAndFamily = defaults.bPitchAndFamily;
    }
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
    // Heights are twentieths of a point, so 10.5 points give 210.
    cf.yHeight = points > 0 ? qRound(points * 20) : defaults.yHeight;
    const int weight = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : QFont::Normal;
    cf.wWeight = static_cast<WORD>(weight);
    // Weight and bold effect are both reported: 700 and up sets CFE_BOLD, while 600 shows in
    // wWeight alone.
    if (weight >= 700)
        cf.dwEffects |= CFE_BOLD;
    if (f.fontItalic())
        cf.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline())
        cf.dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut())
        cf.dwEffects |= CFE_STRIKEOUT;
    if (f.isAnchor())
        cf.dwEffects |= CFE_LINK;
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        cf.crTextColor = FromColor(f.foreground().color());
    else
        cf.dwEffects |= CFE_AUTOCOLOR;
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        cf.crBackColor = FromColor(f.background().color());
    else
        cf.dwEffects |= CFE_AUTOBACKCOLOR;
    cf.yOffset = f.intProperty(richtext::kOffsetTwips);
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        cf.dwEffects |= CFE_SUPERSCRIPT;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        cf.dwEffects |= CFE_SUBSCRIPT;
    return cf;
}

// Writes the masked attributes into a text format and leaves the rest, which lets SetCharFormat
// change one attribute across mixed text. An empty face name, or a height that is not positive,
// leaves the present one in place.
void ApplyCharFormat(QTextCharFormat& f, const CHARFORMAT2W& cf) {
    const DWORD m = cf.dwMask;
    if (m & CFM_FACE) {
        const QString face = FaceOf(cf);
        if (!face.isEmpty())
            f.setFontFamilies(QStringList{face});
        f.setProperty(richtext::kPitchAndFamily, static_cast<int>(cf.bPitchAndFamily));
    }
    if (m & CFM_CHARSET)
        f.setProperty(richtext::kCharSet, static_cast<int>(cf.bCharSet));
    if ((m & CFM_SIZE) && cf.yHeight > 0)
        f.setFontPointSize(std::min(cf.yHeight, 32760) / 20.0);
    if (m & CFM_WEIGHT)
        f.setFontWeight(std::clamp<int>(cf.wWeight, 1, 1000));
    if (m & CFM_BOLD)
        f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC)
        f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE)
        f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT)
        f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if (m & CFM_COLOR) {
        if (cf.dwEffects & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(ToColor(cf.crTextColor));
    }
    if (m & CFM_BACKCOLOR) {
        if (cf.dwEffects & CFE_AUTOBACKCOLOR)
            f.clearBackground();
        else
            f.setBackground(ToColor(cf.crBackColor));
    }
    if (m & CFM_OFFSET) {
        if (cf.yOffset == 0) {
            f.clearProperty(richtext::kOffsetTwips);
            f.clearProperty(QTextFormat::TextBaselineOffset);
        } else {
            // Qt takes the offset as a percentage of the font size: 60 twips on a 12 point font,
            // which is 240 twips, give 25. The size is read from the format, so CFM_SIZE has to be
            // applied first; without one, 12 points are assumed. The twips are also kept as a
            // property, from which CharFormatFromText reads them back.
            const double size = f.fontPointSize() > 0 ? f.fontPointSize() * 20 : 240;
            f.setProperty(richtext::kOffsetTwips, static_cast<int>(cf.yOffset));
            f.setBaselineOffset(100.0 * cf.yOffset / size);
        }
    }
    if (m & CFM_SUBSCRIPT) {
        if (cf.dwEffects & CFE_SUPERSCRIPT)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (cf.dwEffects & CFE_SUBSCRIPT)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else
            f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
    // Taking the link effect away also removes the address. A record that sets CFE_LINK changes
    // nothing here.
    if ((m & CFM_LINK) && !(cf.dwEffects & CFE_LINK) && f.isAnchor()) {
        f.setAnchor(false);
        f.clearProperty(QTextFormat::AnchorHref);
    }
}

// The two models anchor indents differently. Qt has a left margin and a first line relative to it;
// the record has the position of the first line and the other lines relative to that. A margin of
// 360 twips with a text indent of -360 gives a start of 0 and an offset of 360, a hanging indent.
PARAFORMAT2 ParaFormatFromBlock(const QTextBlockFormat& b) {
    PARAFORMAT2 pf;
    pf.dwMask = kParaMask;
    const int li = richtext::PixelsToTwips(b.leftMargin());
    const int fi = richtext::PixelsToTwips(b.textIndent());
    pf.dxStartIndent = li + fi;
    pf.dxOffset = -fi;
    pf.dxRightIndent = richtext::PixelsToTwips(b.rightMargin());
    switch (b.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        pf.wAlignment = PFA_CENTER;
        break;
    case Qt::AlignRight:
        pf.wAlignment = PFA_RIGHT;
        break;
    case Qt::AlignJustify:
        pf.wAlignment = PFA_JUSTIFY;
        break;
    default:
        pf.wAlignment = PFA_LEFT;
        break;
    }
    const QList<QTextOption::Tab> tabs = b.tabPositions();
    pf.cTabCount = static_cast<SHORT>(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
    for (int i = 0; i < pf.cTabCount; ++i) {
        LONG type = 0;
        if (tabs[i].type == QTextOption::CenterTab)
            type = 1;
        else if (tabs[i].type == QTextOption::RightTab)
            type = 2;
        else if (tabs[i].type == QTextOption::DelimiterTab)
            type = 3;
        // The position takes the low 24 bits and the kind the byte above: a centred tab at 1440
        // twips becomes 0x010005A0.
        pf.rgxTabs[i] = (std::clamp(richtext::PixelsToTwips(tabs[i].position), 0, 0xFFFFFF)) | (type << 24);
    }
    pf.dySpaceBefore = richtext::PixelsToTwips(b.topMargin());
    pf.dySpaceAfter = richtext::PixelsToTwips(b.bottomMargin());
    if (b.layoutDirection() == Qt::RightToLeft)
        pf.wEffects |= PFE_RTLPARA;
    return pf;
}

void ApplyParaFormat(QTextBlockFormat& b, const PARAFORMAT2& pf) {
    const DWORD m = pf.dwMask;
    const int li = richtext::PixelsToTwips(b.leftMargin());
    const int fi = richtext::PixelsToTwips(b.textIndent());
    // Start and offset are worked out from the present block, so a record that masks just one of
    // them keeps the other.
    int first = li + fi;
    int offset = -fi;
    // PFM_STARTINDENT sets the start, PFM_OFFSETINDENT moves it by the given amount; when both are
    // masked the absolute value wins.
    if (m & PFM_STARTINDENT)
        first = pf.dxStartIndent;
    else if (m & PFM_OFFSETINDENT)
        first += pf.dxStartIndent;
    if (m & PFM_OFFSET)
        offset = pf.dxOffset;
    // Back to Qt's terms: a start of 0 and an offset of 360 give a left margin of 360 and a text
    // indent of -360. Both are written even if one was masked, since the margin depends on start
    // and offset alike.
    if (m & (PFM_STARTINDENT | PFM_OFFSETINDENT | PFM_OFFSET)) {
        b.setLeftMargin(richtext::TwipsToPixels(std::clamp(first + offset, -31680, 31680)));
        b.setTextIndent(richtext::TwipsToPixels(std::clamp(-offset, -31680, 31680)));
    }
    if (m & PFM_RIGHTINDENT)
        b.setRightMargin(richtext::TwipsToPixels(std::clamp<LONG>(pf.dxRightIndent, -31680, 31680)));
    if (m & PFM_ALIGNMENT) {
        switch (pf.wAlignment) {
        case PFA_LEFT:
            b.setAlignment(Qt::AlignLeft);
            break;
        case PFA_RIGHT:
            b.setAlignment(Qt::AlignRight);
            break;
        case PFA_CENTER:
            b.setAlignment(Qt::AlignHCenter);
            break;
        case PFA_JUSTIFY:
            b.setAlignment(Qt::AlignJustify);
            break;
        default:
            break;
        }
    }
    if (m & PFM_TABSTOPS) {
        QList<QTextOption::Tab> tabs;
        // The count comes from the caller and is held to the size of rgxTabs before the loop reads
        // the array. A count of 0 removes the tabs.
        const int count = std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS);
        for (int i = 0; i < count; ++i) {
            const int position = pf.rgxTabs[i] & 0xFFFFFF;
            QTextOption::TabType type = QTextOption::LeftTab;
            switch ((pf.rgxTabs[i] >> 24) & 0x0F) {
            case 1:
                type = QTextOption::CenterTab;
                break;
            case 2:
                type = QTextOption::RightTab;
                break;
            case 3:
                type = QTextOption::DelimiterTab;
                break;
            default:
                break;
            }
            tabs.append(QTextOption::Tab(richtext::TwipsToPixels(position), type,
                                         type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
        }
        b.setTabPositions(tabs);
    }
    // Spacing below 0 is raised to 0, whereas the indents above may be negative.
    if (m & PFM_SPACEBEFORE)
        b.setTopMargin(richtext::TwipsToPixels(std::clamp<LONG>(pf.dySpaceBefore, 0, 31680)));
    if (m & PFM_SPACEAFTER)
        b.setBottomMargin(richtext::TwipsToPixels(std::clamp<LONG>(pf.dySpaceAfter, 0, 31680)));
    if (m & PFM_RTLPARA)
        b.setLayoutDirection((pf.wEffects & PFE_RTLPARA) ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace richedit
