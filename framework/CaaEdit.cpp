/*
 * Filters typing by giving each character kind bits and testing them against m_mask, and converts
 * the box's text to and from numbers. A caller sets the mask and the list first, for instance with
 * SetSignedRealChars; the initial mask of 0 lets nothing through, not even backspace. The getters
 * and setters work on the window text and bypass the filter.
 */
#include "framework/CaaEdit.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"

#include <climits>
#include <cwctype>

namespace {
constexpr UINT IDS_SIGNED_REAL_CHARS = 25111;
constexpr UINT IDS_UNSIGNED_REAL_CHARS = 25112;

CxxTString TextOr(UINT id, const char16_t* fallback) {
    CxxTString text;
    if (!CxxMessages().LoadText(id, text))
        text = fallback;
    return text;
}
} // namespace

BOOL CaaEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CEdit::Create(dwStyle, rect, pParentWnd, nID);
}

BOOL CaaEdit::SubclassDlgItem(UINT nID, CWnd* pParent) {
    return CWnd::SubclassDlgItem(nID, pParent);
}

void CaaEdit::OnRejectedChar() {
    MessageBeep(0xFFFFFFFF);
}

void CaaEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    auto c = static_cast<char16_t>(nChar);
    WORD kind;
    if (c < 0x20 || c == 0x7F)
        kind = 0xFFFF; // control keys (backspace) count as every kind
    else if (c >= u'0' && c <= u'9')
        kind = kDigits;
    else if (std::iswalpha(static_cast<wint_t>(c)))
        kind = kLetters;
    else
        kind = kOtherPrintable;
    if (m_allowed.find(c) != CxxTString::npos)
        kind |= kListed;
    // With the signed-real mask 0x8001, a listed 'e' has the bits 0x8002 and passes on the listed
    // bit, while an unlisted 'x' has only 0x0002 and is refused.
    if (kind & m_mask)
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    else
        OnRejectedChar();
}

void CaaEdit::SetSignedRealChars() {
    m_allowed = TextOr(IDS_SIGNED_REAL_CHARS, u"+-.eE");
    m_mask = kListed | kDigits;
}

void CaaEdit::SetUnsignedRealChars() {
    m_allowed = TextOr(IDS_UNSIGNED_REAL_CHARS, u".eE");
    m_mask = kListed | kDigits;
}

bool CaaEdit::GetText(CxxTString& text) {
    text = CxxTString(GetWindowText());
    return true;
}

void CaaEdit::SetText(const CxxTString& text) {
    SetWindowText(text.c_str());
}

// As the C library's base-10 conversion: blanks and a sign, then digits up to the first
// other character; 0 without a number; the value saturates.
bool CaaEdit::GetInt(int& value) {
    std::u16string t = GetWindowText();
    std::size_t k = 0;
    while (k < t.size() && std::iswspace(static_cast<wint_t>(t[k])))
        ++k;
    bool negative = false;
    if (k < t.size() && (t[k] == u'+' || t[k] == u'-'))
        negative = t[k++] == u'-';
    long long v = 0;
    for (; k < t.size() && t[k] >= u'0' && t[k] <= u'9'; ++k) {
        v = v * 10 + (t[k] - u'0');
        // Capping at INT_MAX + 1 after each digit keeps v from overflowing on long input and still
        // lets "-2147483648" reach INT_MIN; the clamp below cuts the positive case to INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    value = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
    return true;
}

void CaaEdit::SetInt(int value) {
    CxxTString text;
    text.Format(u"%d", value);
    SetText(text);
}

bool CaaEdit::GetReal(double& value) {
    double v = 0;
    // The parser's result is not passed on, so a return of true does not tell the caller that the
    // text held a number.
    ParseNumberChecked(GetWindowText(), v);
    value = v;
    return true;
}

void CaaEdit::SetReal(double value) {
    char16_t buffer[40];
    FormatNumberG(buffer, 40, value);
    // Goes straight to the window, so an override of SetText sees the text of SetInt but not this
    // one.
    SetWindowText(buffer);
}

bool CaaEdit::GetFloat(float& value) {
    double v = 0;
    bool ok = GetReal(v);
    value = static_cast<float>(v);
    return ok;
}

void CaaEdit::SetFloat(float value) {
    SetReal(static_cast<double>(value));
}
