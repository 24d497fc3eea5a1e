// The "Save as" dialog: the format the document's data is saved or exported in (the
// program's own document, SID, CSV or TSV text) and which items go into the file: all of
// them or at most a chosen number, only the channels on display, only the zone or zoom area.
// It edits a copy of the document's save options and hands them back on "Save...", after
// which the save part writes the file.
#pragma once

#include "framework/CaaDialog.h"

#include <cstdint>
#include <functional>
#include <vector>

class CjeSave;

// The save part's options the dialog edits.
struct SaveOptions {
    // 1 the program's document, 4 SID, 5 CSV, 6 TSV.
    std::int32_t format = 1;
    bool useItemList = false;
    bool displayedOnly = false;
    bool zoneOnly = false;
    bool allItems = true;
    std::int32_t maxItems = 0;
    std::vector<std::int32_t> itemList;
};

class CdgSave : public CaaDialog {
public:
    // How many items a save would hold with the two restrictions.
    using ItemCounter = std::function<std::int32_t(bool displayedOnly, bool zoneOnly)>;

    explicit CdgSave(CWnd* parent = nullptr);

    // The dialog on the part's options; true on "Save..." with them written back, the part
    // untouched otherwise.
    static bool Run(CjeSave& save);
    static void ReadOptions(const CjeSave& save, SaveOptions& options);
    static void WriteOptions(const SaveOptions& options, CjeSave& save);

    void Load(const SaveOptions& options, ItemCounter counter);
    const SaveOptions& Working() const { return m_options; }

    // --- the rules, without a window ---
    // The maximum numbers offered: 10, 20, 50, 100, 200, 500, 1000 ... below the count.
    static std::vector<std::int32_t> MaximumChoices(std::int32_t count);
    // The position shown for a maximum: the last choice not above it, else the first.
    static int MaximumIndex(const std::vector<std::int32_t>& choices, std::int32_t maximum);
    // The maximum a position gives: its choice (the largest past the end, 0 for none), at
    // least 10 and at most the count.
    static std::int32_t MaximumAt(const std::vector<std::int32_t>& choices, int index, std::int32_t count);
    // After a change of either restriction: few items are all saved, and the maximum never
    // exceeds what there is.
    void ApplyItemCount();
    std::int32_t Count() const;

    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    SaveOptions m_options;
    ItemCounter m_counter;
};
