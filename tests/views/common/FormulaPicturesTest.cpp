// Pictures of the formula painter's texts to look at: written only when
// UPEX_SCREENSHOT_DIR names a folder, so ordinary test runs leave no files.
#include "views/common/FormulaStyle.h"

#include "tests/common/TestSupport.h"
#include "tests/views/common/ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// An uncompressed PNG (stored deflate blocks): enough for a picture to look at.
std::vector<unsigned char> EncodePng(const Surface& s) {
    auto crc = [](const unsigned char* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c;
    };
    auto be32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int k = 3; k >= 0; --k)
            v.push_back(static_cast<unsigned char>(x >> (8 * k)));
    };
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<unsigned char> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
    };
    std::vector<unsigned char> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(s.width));
    be32(ihdr, static_cast<std::uint32_t>(s.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    std::vector<unsigned char> raw;
    for (int y = 0; y < s.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < s.width; ++x) {
            const COLORREF c = s.At(x, y);
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (n == 0)
            break;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

class Eval : public FormulaEvaluator {
public:
    Eval& Add(std::int32_t kind, const CxxTString& text) {
        CxxEvalToken t;
        t.kind = kind;
        t.text = text;
        tokens.push_back(t);
        return *this;
    }
    const CxxEvalTokenV& GetTokens() const override { return tokens; }
    bool IsChangeFormula() const override { return change; }
    void GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const override {
        prefix = 1, becomes = 1, suffix = 0;
    }
    CxxTString GetNameText(const CxxEvalToken& token, const CDocument*) const override {
        return token.kind >= 1000 && token.kind <= 1004 ? token.text : CxxTString();
    }
    CxxEvalTokenV tokens;
    bool change = false;
};

TEST(FormulaPictures, WrittenWhenAsked) {
    const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "UPEX_SCREENSHOT_DIR not set";
    Eval condition;
    condition.Add(1000, u"Temperature").Add(kEvalGreater, u">").Add(kEvalNumber, u"40");
    Eval action;
    action.Add(1000, u"Fan").Add(kEvalAdd, u"+").Add(kEvalNumber, u"1");
    Eval change;
    change.change = true;
    change.Add(kEvalNumber, u"0.1")
        .Add(kEvalMultiply, u"*")
        .Add(1003, u"Level")
        .Add(kEvalMultiply, u"*")
        .Add(kEvalAsin, u"sin\u207B\u00B9(")
        .Add(1000, u"x")
        .Add(kEvalCloseBracket, u")");

    struct Picture {
        const char* file;
        bool keywords;
        int what; // 0 rule, 1 action, 2 formula
    } pictures[] = {{"formula-rule.png", false, 0},
                    {"formula-rule-keywords.png", true, 0},
                    {"formula-action.png", true, 1},
                    {"formula-change.png", false, 2}};
    for (const Picture& pic : pictures) {
        Surface s(520, 70);
        CFont font;
        MakeFont(font, 18);
        CFont* old = s.dc.SelectObject(&font);
        s.dc.SetBkMode(TRANSPARENT);
        FormulaStyle st;
        st.keywordMode = pic.keywords ? 1 : 0;
        RECT r{8, 8, 512, 62};
        if (pic.what == 0) {
            FormulaRule rule{true, &condition, &action, u"Fan"};
            st.SetFromRule(rule);
            st.DrawRuleText(&s.dc, r, true, rule, nullptr);
        } else if (pic.what == 1) {
            FormulaAction act{true, &condition, u"Sound the alarm and stop the pump"};
            st.SetFromAction(act);
            st.DrawActionText(&s.dc, r, true, act, nullptr);
        } else {
            st.DrawFormulaText(&s.dc, r, true, u"Level", &change, nullptr);
        }
        s.dc.SelectObject(old);
        WriteBytes(std::string(dir) + "/" + pic.file, EncodePng(s));
    }
}

} // namespace
