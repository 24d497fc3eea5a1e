// How a channel turns values into text, orders its items and rounds values for display
// and for stepping.
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

// Value texts fill a field of one more than the program's nine figures.
constexpr int kValueField = 10;
constexpr int kFullField = 256;

} // namespace

// A false return does not mean an empty text: a missing or failed value leaves its message in the
// text, and false only says that no number was written.
bool CjeChannel::FormatValueAs(CxxTString& text, double value, bool scaled, const CjeValueWording& wording) {
    if (value == kMissingValue) {
        text = CxxMessages().GetText(IDS_VALUE_NO_DATA);
        return false;
    }
    if (IsFailed(value)) {
        text = CxxMessages().GetText(IDS_VALUE_INVALID);
        return false;
    }
    if (scaled) {
        const double factor = wording.factor;
        // A factor of zero leaves the value unscaled, which avoids a division by zero.
        if (factor != 0)
            value /= factor;
    }
    FormatNumberFixed(text, kValueField, value, wording.decimals);
    return true;
}

bool CjeChannel::FormatValueOrEmpty(CxxTString& text, double value, bool scaled) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    return FormatValue(text, value, scaled);
}

// Writes the value as stored, with the channel's own decimals and no scale factor. The export
// texts for limits and items all come through here.
bool CjeChannel::FormatValueFull(CxxTString& text, double value) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    FormatNumberWidth(text, kFullField, value, m_decimals);
    return true;
}

CxxTString& CjeChannel::GetValueText(int item, CxxTString& text) {
    FormatValue(text, GetValue(item), true);
    return text;
}

CxxTString& CjeChannel::GetValueTextOrEmpty(int item, CxxTString& text) {
    FormatValueOrEmpty(text, GetValue(item), true);
    return text;
}

// Both values are formatted because the longer text need not belong to the larger number: -10
// takes more characters than 5.
int CjeChannel::MaxValueTextLength(double a, double b, bool scaled) {
    CxxTString ta;
    CxxTString tb;
    FormatValue(ta, a, scaled);
    FormatValue(tb, b, scaled);
    return static_cast<int>(std::max(ta.size(), tb.size()));
}

int CjeChannel::CompareItems(int a, int b, bool ascending) {
    const double va = GetValue(a);
    const double vb = GetValue(b);
    // A NaN has no place among the values: it goes with the marks, after them all, so that
    // the comparison stays an order that sorts and searches can rely on.
    const bool sa = IsMissing(va) || std::isnan(va);
    // Values without a place go last whichever way the sort runs, since ascending is consulted
    // only when both items have real values.
    const bool sb = IsMissing(vb) || std::isnan(vb);
    if (sa && !sb)
        return 1;
    if (!sa && sb)
        return -1;
    if (!sa) {
        const double d = va - vb;
        if (d > 0)
            return ascending ? 1 : -1;
        if (d < 0)
            return ascending ? -1 : 1;
    }
    // Equal values, and pairs without a place, fall back to the item number, so they keep the
    // document's order in both directions.
    return a > b ? 1 : -1;
}

// Steps a value along one-figure numbers; direction -1 goes up and 1 goes down. From 37, up gives
// 50 (3.7 rounds to 4, then 5) and down gives 30. Past a decade's edge the exponent moves too: 90
// goes up to 100, 10 goes down to 9. Any other direction only rounds to the decimals and applies
// the limits.
double CjeChannel::RoundToFigures(double value, int direction, int decimals) {
    const double lowest = PowerOfTen(-decimals);
    const double highest = PowerOfTen(10 - decimals);
    // If the rounded value is not finite, plus infinity ends at the highest limit, and minus
    // infinity or NaN at the lowest, because NaN > 0 is false.
    double c = RoundDecimalsByMode(value, decimals, kRoundNearest);
    // No step leads out of the range, and the exponent must stay an integer.
    if (!std::isfinite(c))
        return c > 0 ? highest : lowest;
    // Zero and negative numbers have no logarithm, so they start in the lowest decade: with 2
    // decimals, 0 stepped up becomes 1 times 0.01.
    int e = c > 0 ? static_cast<int>(CjeTolerantFloor(std::log10(c))) : -decimals;
    double h = std::floor(c / PowerOfTen(e) + 0.5);
    if (direction == -1) {
        h += 1;
        if (h > 9) {
            h = 1;
            ++e;
        }
        c = h * PowerOfTen(e);
    } else if (direction == 1) {
        h -= 1;
        if (h < 1) {
            h = 9;
            --e;
        }
        c = h * PowerOfTen(e);
    }
    // This also lifts zero and negative values to the lowest limit when no step was asked for.
    if (!(c >= lowest))
        return lowest;
    return std::min(c, highest);
}

// Steps by one unit of the last shown decimal, -1 up and 1 down: 1.234 with 2 decimals becomes
// 1.24 or 1.22, and 1.23 without a step. A missing value starts from 0.
double RoundForDisplay(double value, int direction, int decimals) {
    if (IsMissing(value))
        value = 0;
    double d = RoundDecimalsByMode(value, decimals, kRoundNearest);
    if (direction == -1)
        d += PowerOfTen(-decimals);
    else if (direction == 1)
        d -= PowerOfTen(-decimals);
    // Adding a power of ten can leave a binary remainder in the last places; the second rounding
    // removes it.
    return RoundDecimalsByMode(d, decimals, kRoundNearest);
}

double CjeChannel::RoundValue(double value, int direction, int decimals, bool scaled) {
    if (decimals < 0)
        decimals = m_decimals;
    // The value is stored unscaled but shown divided by the factor, so the decimals shift by the
    // factor's exponent. With 2 decimals and an exponent of 3 they become -1: steps of 10 in the
    // stored value are 0.01 in the shown one.
    if (scaled)
        decimals -= CjeDecimalExponent(m_scale.GetFactor());
    return RoundForDisplay(value, direction, decimals);
}

bool CjeChannel::CanStepDecimals() {
    return m_kind != CjeSOBKind::TextChannel && m_kind != CjeSOBKind::ItemChannel;
}

bool CjeChannel::StepDecimals(bool up) {
    if (!CanStepDecimals())
        return false;
    // A count outside 0 to 4 is pulled in before stepping, so 9 stepped up counts as 4 and becomes
    // 0.
    const int d = std::clamp(static_cast<int>(m_decimals), 0, 4);
    // The decimals go round in a circle of five. Adding 4 steps down without a negative remainder:
    // 0 gives 4, and 3 gives 2.
    m_decimals = up ? (d + 1) % 5 : (d + 4) % 5;
    if (m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::DisplayChanged, this);
    }
    return true;
}

// --- export texts ---

CxxTString& CjeChannel::GetExportName(CxxTString& text) {
    text = m_name;
    return text;
}

CxxTString& CjeChannel::GetExportUnits(CxxTString& text) {
    text = m_units;
    return text;
}

CxxTString& CjeChannel::GetExportMaximum(CxxTString& text) {
    FormatValueFull(text, m_scale.GetAscendingShown().max);
    return text;
}

CxxTString& CjeChannel::GetExportMinimum(CxxTString& text) {
    FormatValueFull(text, m_scale.GetAscendingShown().min);
    return text;
}

CxxTString& CjeChannel::GetExportValue(int item, CxxTString& text) {
    FormatValueFull(text, GetValue(item));
    return text;
}
