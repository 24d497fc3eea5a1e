// A document with the real cursor and monitor over a time channel in seconds and two
// channels in volts, eleven items, pane 0 plotting A against time, and a status bar double.
#pragma once

#include "core/CxxNumberFormat.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "tests/engine/analysis/AnalysisDocFixture.h"

#include <string>
#include <vector>

// Keeps the last values it was given for a test to look at. The progress numbers start at -1, and
// the layout count goes up with each RecalcLayout.
class StatusDouble : public CjeCursorStatus {
public:
    void SetProgress(double v, double lo, double hi) override {
        value = v;
        low = lo;
        high = hi;
    }
    void ShowProgress(bool show) override { shown = show; }
    void SetCursorText(const CxxTString& t) override { text = t; }
    void RecalcLayout() override { ++layouts; }
    double value = -1, low = -1, high = -1;
    bool shown = false;
    CxxTString text;
    int layouts = 0;
};

// The constructor builds the document. A rises from 0 to 100 while B falls from 100 to 50, and
// they differ at every item, so a reading tells which channel it came from.
class CursorFixture : public AnalysisDocFixture {
protected:
    static constexpr int kItems = 11;

    CursorFixture() {
        seams.services.cursorStatus = &status;
        doc.SetItemCount(kItems);
        std::vector<double> seconds, a, b;
        for (int i = 0; i < kItems; ++i) {
            seconds.push_back(i);
            a.push_back(10.0 * i);
            b.push_back(100.0 - 5.0 * i);
        }
        time = Make(CjeSOBKind::TimeChannel, u"Time", u"seconds", seconds, 0, 10);
        chA = Make(CjeSOBKind::CalcChannel, u"A", u"volts", a, 0, 100);
        chB = Make(CjeSOBKind::CalcChannel, u"B", u"volts", b, 0, 100);
        Params().x[0] = time;
        Params().left[0] = chA;
        Params().activePane = 0;
        Forget();
    }

    TestChannel* Make(CjeSOBKind kind, const char16_t* name, const char16_t* units,
                      const std::vector<double>& values, double low, double high) {
        TestChannel* c = Channel(kind, name);
        c->SetUnits(units);
        Fill(c, values);
        c->m_decimals = 2;
        c->GetScale().SetDefaultRange(CjeMinMaxReal(low, high));
        c->GetScale().SetRange(CjeMinMaxReal(low, high));
        c->GetScale().Recompute();
        return c;
    }
    static void Fill(TestChannel* c, const std::vector<double>& values) {
        // The old values go first: a shorter list would otherwise leave entries beyond its end.
        // The order is reset last, once the first item and the count are right.
        c->m_values.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            c->m_values[static_cast<int>(i)] = values[i];
        c->SetFirstItem(0);
        c->SetItemCount(static_cast<int>(values.size()));
        c->ResetOrder();
    }

    CjeCursor& Cursor() { return static_cast<CjeCursor&>(doc.GetCursor()); }
    CjeMonitor& Monitor() { return static_cast<CjeMonitor&>(doc.GetMonitor()); }
    CjeGraphParam& Params() { return static_cast<CjeGraph&>(doc.GetGraph()).GetParams(); }
    CjeOrder& Order() { return time->GetValidOrder(); }

    // A position with both ends on items, as a view makes it from the mouse.
    CjeCursorPosition At(int item, int anchor) {
        // Starts from a copy, so fields not set here, such as the second channel and the anchor
        // value, keep what the cursor had. y and value come from A, also for tests that read B.
        CjeCursorPosition p = Cursor().position;
        p.item = item;
        p.anchorItem = anchor;
        p.x = time->GetValue(item);
        p.y = p.value = chA->GetValue(item);
        return p;
    }
    std::string Text(CjeChannel* c) {
        std::string text;
        // Narrowing the characters is enough for digits, signs and a plain separator. Blanks are
        // then cut at both ends, and a text of blanks alone gives an empty string.
        for (char16_t ch : c->GetMonitorSlot().reading.Text())
            text += static_cast<char>(ch);
        const auto first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
    // A number as the texts write it: with the decimal character they use.
    static std::string Number(std::string text) {
        // Finds the separator by formatting 1.5 and taking the character that is neither a blank,
        // a null nor a digit. Should there be none, the point stays. With a comma, 50.00 becomes
        // 50,00.
        CxxTString half;
        FormatNumberFixed(half, 3, 1.5, 1);
        char separator = '.';
        for (char16_t ch : half)
            if (ch != u' ' && ch != 0 && (ch < u'0' || ch > u'9'))
                separator = static_cast<char>(ch);
        for (char& ch : text)
            if (ch == '.')
                ch = separator;
        return text;
    }
    double Reading(CjeChannel* c) { return c->GetMonitorSlot().reading.value; }

    StatusDouble status;
    TestChannel* time = nullptr;
    TestChannel* chA = nullptr;
    TestChannel* chB = nullptr;
};
