// The "Timespan" dialog: the user steps through the recording timespans the interface's
// driver offers (a spin, not a free entry), sees each one's length, time between samples,
// sample rate and number of samples, and chooses whether recording stops at the end of the
// timespan or goes on without a time limit up to a maximum number of samples. It edits a
// working copy and writes it back only on OK; without offered timespans it is not shown.
#pragma once

#include "framework/CaaDialog.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <vector>

class CjeFace;

// The timespan edited (its data part is read on entry and written on OK) and whether the
// dialog starts on a timespan of the list even when the edited one is none of them.
struct TimespanRequest {
    CjdTimespan* timespan = nullptr;
    std::int32_t snapToList = 0;
    // The interface whose timespans are offered.
    CjeFace* face = nullptr;
};

class CdgTimespan : public CaaDialog {
public:
    explicit CdgTimespan(CWnd* parent = nullptr);

    // The timespans the request's interface offers; then the dialog on them. False, with
    // nothing shown and the request unchanged, when there are none or on Cancel.
    static bool Run(TimespanRequest& request);
    // The same on a list the caller has read.
    static bool RunOn(TimespanRequest& request, const CjdTimespanList& offered);
    // What the interface offers; empty without one.
    static void ReadOffered(CjeFace* face, CjdTimespanList& list);

    // --- the rules, without a window ---
    // The working copy, the list with the copy's no-limit settings, the position of the copy
    // in it and, when asked, the first entry in its place. False when the list is empty.
    bool Load(const TimespanRequest& request, const CjdTimespanList& offered);
    // A step of the spin: +1 the next entry (after the last the first), -1 the one before
    // (before the first the last); the working copy takes the entry.
    void Step(int step);
    // The maximum numbers of samples offered without a time limit: (items - 1) x k + 1 for
    // k = 1, 2, 4, 5, 10, 20, 40, 50, 100, none above 2401, stopping at the first factor
    // that would overflow the item count or the period.
    static std::vector<std::int32_t> MaxSampleChoices(std::int32_t items, std::int32_t period);

    const CjdTimespan& Working() const { return m_working; }
    int Index() const { return m_index; }
    const CjdTimespanList& List() const { return m_list; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ShowTexts();

    CjdTimespanList m_list;
    CjdTimespan m_working;
    int m_index = -1;
};
