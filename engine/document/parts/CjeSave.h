// The Save As options and the export of the document's data as SID, CSV or TSV text, and
// the item selection that a Save Selection As applies while the channels are written.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocParts.h"
#include "platform/system/GlobalMemory.h"

#include <cstdint>
#include <string>
#include <vector>

class CjeChannel;
class CjeSave;
class CxxFileSpec;
class CxxSID;

// The number of rows an export of `count` items keeps when at most `limit` rows are wanted,
// and the step between the kept items.
std::int32_t ComputeRowStep(std::int32_t* rows, std::int32_t limit, std::int32_t count);

class CjeSave : public CjeSavePart {
public:
    enum Kind : std::int32_t { kDocument = 1, kSid = 4, kCsv = 5, kTsv = 6 };

    CjeSave() = default;
    ~CjeSave() override = default;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Reset();
    void RunSaveAs();
    bool Export();
    // Each false when the table could not be built or written; the stream then holds
    // whatever was written before the failure.
    bool WriteSID(CxxTStringStream& stream);
    bool WriteCSV(CxxTStringStream& stream);
    bool WriteTSV(CxxTStringStream& stream);
    void FillSID(CxxSID& sid);
    // The export text of the kind in the bytes of the file (UTF-8, no terminator); false
    // when the text could not be built.
    bool BuildExportBytes(int kind, std::string& out);
    // The same bytes written to the file through one reused buffer handed over in large
    // blocks, replacing the file only when all of them are written; false when the text
    // could not be built or the file not written (the old file is then as it was).
    bool WriteExportFile(int kind, const std::string& nativePath);

    // "Copy data": the TSV of all data as the clipboard's Unicode text and its 8-bit
    // (Windows-1252) text, each a block the clipboard takes over; false, with no block
    // left, when either could not be made.
    bool BuildClipboardText(HGLOBAL& unicode, HGLOBAL& narrow);

    bool IsItemIncluded(CjeChannel* channel, int item, bool displayedOnly, bool zoneOnly);
    bool IsItemIncludedWithX(CjeChannel* channel, int item, bool displayedOnly, bool zoneOnly);
    bool IsItemSelected(int item, bool displayedOnly, bool zoneOnly);
    bool IsSavingZoneOnly() const override;
    bool IsItemSaved(CjeChannel* channel, int item) const override;

    std::int32_t CountSelectedChannels(bool displayedOnly, bool zoneOnly);
    std::int32_t FindSelectedItem(std::int32_t n, bool displayedOnly, bool zoneOnly);
    std::int32_t BuildSelectedItems(bool displayedOnly, bool zoneOnly);
    void ClearSelectedItems() { m_selectedItems.clear(); }
    std::int32_t SelectedItemCount();
    std::int32_t GetRowStep(std::int32_t* rows);
    std::int32_t ItemAtRow(std::int32_t index);

    bool IsChannelExported(CjeChannel* channel);
    bool IsChannelSelected(CjeChannel* channel);
    bool IsTimeChannelInUse();
    bool CanChooseDisplayedOnly();
    bool CanChooseZoneOnly();

    // The graph's x-axis channel (its first x slot), or none.
    CjeChannel* GetXChannel() const;

    std::int32_t m_kind = kDocument;
    bool m_selecting = false;
    bool m_displayedOnly = false;
    bool m_zoneOnly = false;
    bool m_allItems = true;
    std::int32_t m_maximumItems = 0;
    std::vector<std::int32_t> m_selectedItems;

private:
    // The channel list walked by the selection; a copy, so that a channel's answer cannot
    // disturb the walk.
    std::vector<CjeChannel*> ChannelsCopy() const;
    bool WriteDelimited(CxxTStringStream& stream, const CxxTString& separator, const CxxTString& lineEnd);
    // The table's header texts and columns for the exported channels, with the row count,
    // step and number of selected items; the values only when asked.
    void PrepareTable(CxxSID& sid, std::vector<CjeChannel*>& exported, std::int32_t& rows, std::int32_t& step,
                      std::int32_t& selected, bool withRows);
    static void NameTimeColumns(CxxSID& sid);
    // Builds the export text into `out`; with `flush` given, `out` is handed to it (and
    // emptied) whenever it holds a large block, and once more at the end.
    bool StreamExport(int kind, std::string& out, const std::function<bool(const std::string&)>& flush);
    void AppendRows(std::string& out, const CxxSID& sid, const std::vector<CjeChannel*>& exported,
                    std::int32_t rows, std::int32_t step, std::int32_t selected, const CxxTString& separator,
                    const CxxTString& lineEnd, bool quoteTextColumns,
                    const std::function<bool(const std::string&)>& flush);
};
