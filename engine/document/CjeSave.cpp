/*
 * Carries out Save As and export: it decides which items and channels take part, thins the rows to
 * a maximum, and turns the result into SID, CSV, TSV or clipboard text. RunSaveAs drives it: the
 * dialog hook fills in the options, m_selecting is switched on, the chosen items are listed in
 * m_selectedItems, and then either Export writes a text file or a hook saves the document. The
 * filters take effect through m_selecting, so it must be on only for the length of a run. FillSID
 * builds the table that the text formats share.
 */
#include "engine/document/CjeSave.h"

#include "core/CxxArchive.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "engine/document/CjeChannel.h"
#include "engine/document/CjeChannelList.h"
#include "engine/document/CjeChannelTime.h"
#include "engine/document/CjeDoc.h"
#include "engine/document/CjeSys.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CodePage.h"
#include "platform/system/GlobalMemory.h"
#include "resources/resource.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

CjeSaveHooks& Hooks() {
    static CjeSaveHooks hooks;
    return hooks;
}

constexpr int kTextKind = 11;
constexpr UINT kWindows1252 = 1252;

// The limits may come in either order, so they are sorted first; both ends count as inside. With
// limits 10 and 0, the values 0 and 10 pass.
bool InRange(double value, const CjeMinMaxReal& range) {
    const double low = std::min(range.min, range.max);
    const double high = std::max(range.min, range.max);
    return value >= low && value <= high;
}

} // namespace

// Returns the replaced hooks so that a caller can put them back later.
CjeSaveHooks CjeSetSaveHooks(CjeSaveHooks hooks) {
    CjeSaveHooks previous = std::move(Hooks());
    Hooks() = std::move(hooks);
    return previous;
}

// Finds the step that brings count rows down to at most limit, rounding up. For count 25 and limit
// 10 the step is 35 / 10 = 3, giving 24 / 3 + 1 = 9 rows; for count 20 it is exactly 2, giving 10
// rows. The sum is taken in 64 bits because count + limit can exceed 32. A limit of zero or less,
// or one not below count, leaves step 1.
std::int32_t ComputeRowStep(std::int32_t* rows, std::int32_t limit, std::int32_t count) {
    std::int32_t step = 1;
    if (limit > 0 && limit < count) {
        step = count % limit != 0
                   ? static_cast<std::int32_t>((static_cast<std::int64_t>(count) + limit) / limit)
                   : count / limit;
        count = (count - 1) / step + 1;
    }
    if (rows)
        *rows = count;
    return step;
}

CxxDynamic& CjeSave::Creator() {
    return CxxDynamicCreator<CjeSave>::Instance("CjeSave");
}

void CjeSave::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    ar.Exchange(m_kind);
    ar.Exchange(m_selecting);
    ar.Exchange(m_displayedOnly);
    ar.Exchange(m_zoneOnly);
    ar.Exchange(m_allItems);
    ar.Exchange(m_maximumItems);
    // The item list is not stored; it is derived from the options, so one left from before the
    // load must not survive.
    if (ar.IsLoading())
        m_selectedItems.clear();
}

void CjeSave::Reset() {
    m_kind = kDocument;
    m_allItems = true;
    m_selecting = m_displayedOnly = m_zoneOnly = false;
    m_selectedItems.clear();
    // The maximum starts at the full number of selectable items, which gives a step of 1 until it
    // is lowered.
    m_maximumItems = CountSelectedChannels(false, false);
}

CjeChannel* CjeSave::GetXChannel() const {
    if (!m_doc)
        return nullptr;
    CjeGraphAxes axes;
    m_doc->GetGraph().GetAxes(axes);
    return axes.xChannels.empty() ? nullptr : axes.xChannels.front();
}

std::vector<CjeChannel*> CjeSave::ChannelsCopy() const {
    std::vector<CjeChannel*> channels;
    if (!m_doc || !m_doc->GetSys())
        return channels;
    // The cast relies on the channel list accepting only channels. The copy holds bare pointers
    // and owns none of them.
    for (CjeSOB* object : m_doc->GetSys()->GetChannels())
        channels.push_back(static_cast<CjeChannel*>(object));
    return channels;
}

// --- item tests ----------------------------------------------------------------------------

bool CjeSave::IsItemIncluded(CjeChannel* channel, int item, bool displayedOnly, bool zoneOnly) {
    if (!channel || item < channel->GetFirstItem() || item >= channel->GetItemCount())
        return false;
    // The x channel passes even when it is not displayed, since every item needs its x value to be
    // kept at all.
    if (displayedOnly && channel != GetXChannel() && !channel->m_displayed)
        return false;
    if (zoneOnly) {
        // A scale with an item range is tested against its value limits, any other against the
        // range it shows.
        const CjeScale& scale = channel->GetScale();
        const CjeMinMaxReal& zone = scale.HasItemRange() ? scale.GetValueLimits() : scale.GetShownRange();
        if (!InRange(channel->GetValue(item), zone))
            return false;
    }
    return true;
}

bool CjeSave::IsItemIncludedWithX(CjeChannel* channel, int item, bool displayedOnly, bool zoneOnly) {
    return IsItemIncluded(GetXChannel(), item, displayedOnly, zoneOnly) &&
           IsItemIncluded(channel, item, displayedOnly, zoneOnly);
}

bool CjeSave::IsItemSelected(int item, bool displayedOnly, bool zoneOnly) {
    // An item counts only if the x channel has it and at least one other channel does too. Without
    // an x channel nothing is selected, because a null channel is never included.
    CjeChannel* x = GetXChannel();
    if (!IsItemIncluded(x, item, displayedOnly, zoneOnly))
        return false;
    for (CjeChannel* channel : ChannelsCopy())
        if (channel != x && IsItemIncluded(channel, item, displayedOnly, zoneOnly))
            return true;
    return false;
}

// A whole Save As in the document format writes every value; only a run that filters the
// items asks the channels to leave some out.
bool CjeSave::IsSavingZoneOnly() const {
    // The real channels ask this while the document is written; when it is true they pass
    // IsItemSaved as the test for which values to write.
    return m_selecting && m_kind == kDocument && (m_displayedOnly || m_zoneOnly);
}

bool CjeSave::IsItemSaved(int item) const {
    if (!m_selecting)
        return true;
    // The item tests read the channels but change nothing.
    auto* self = const_cast<CjeSave*>(this);
    // This follows the same rule as IsItemSelected with the run's own filters, so the values kept
    // in a saved document match the items an export would list.
    CjeChannel* x = GetXChannel();
    if (!self->IsItemIncluded(x, item, m_displayedOnly, m_zoneOnly))
        return false;
    // The channel being written is not named here: any channel of the item keeps it.
    for (CjeChannel* channel : ChannelsCopy())
        if (channel != x && self->IsItemIncluded(channel, item, m_displayedOnly, m_zoneOnly))
            return true;
    return false;
}

// --- counting --------------------------------------------------------------------------------

std::int32_t CjeSave::CountSelectedChannels(bool displayedOnly, bool zoneOnly) {
    // Counts items, not channels: each item that passes IsItemSelected adds one.
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    std::int32_t selected = 0;
    for (int item = 0; item < count; ++item)
        if (IsItemSelected(item, displayedOnly, zoneOnly))
            ++selected;
    return selected;
}

std::int32_t CjeSave::FindSelectedItem(std::int32_t n, bool displayedOnly, bool zoneOnly) {
    // n counts from zero and drops only at a selected item, because the right side of && is
    // skipped otherwise. With items 2, 5 and 9 selected, n = 1 returns 5. Too large an n gives 0,
    // which is also a valid item, so callers keep n below the selected count.
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    for (int item = 0; item < count; ++item)
        if (IsItemSelected(item, displayedOnly, zoneOnly) && n-- == 0)
            return item;
    return 0;
}

std::int32_t CjeSave::BuildSelectedItems(bool displayedOnly, bool zoneOnly) {
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    try {
        // Sizing for the worst case first means the loop below never allocates. If memory runs out
        // the list stays empty, and ItemAtRow searches for each row instead, slower but with the
        // same result.
        m_selectedItems.resize(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        m_selectedItems.clear();
        return CountSelectedChannels(displayedOnly, zoneOnly);
    }
    std::size_t stored = 0;
    for (int item = 0; item < count; ++item)
        if (IsItemSelected(item, displayedOnly, zoneOnly))
            m_selectedItems[stored++] = item;
    m_selectedItems.resize(stored);
    return static_cast<std::int32_t>(stored);
}

std::int32_t CjeSave::SelectedItemCount() {
    if (!m_selecting)
        return m_doc ? m_doc->GetItemCount() : 0;
    // An empty list may mean that nothing was selected or that the list could not be built, so the
    // items are counted again.
    if (!m_selectedItems.empty())
        return static_cast<std::int32_t>(m_selectedItems.size());
    return CountSelectedChannels(m_displayedOnly, m_zoneOnly);
}

std::int32_t CjeSave::GetRowStep(std::int32_t* rows) {
    // INT_MAX as the limit switches thinning off. Outside a run there is one row per item and the
    // step is 1.
    if (m_selecting)
        return ComputeRowStep(rows, m_allItems ? INT_MAX : m_maximumItems, SelectedItemCount());
    if (rows)
        *rows = SelectedItemCount();
    return 1;
}

std::int32_t CjeSave::ItemAtRow(std::int32_t index) {
    // Outside a run, rows and items are the same numbers.
    if (!m_selecting)
        return index;
    if (index >= 0 && static_cast<std::size_t>(index) < m_selectedItems.size())
        return m_selectedItems[static_cast<std::size_t>(index)];
    return FindSelectedItem(index, m_displayedOnly, m_zoneOnly);
}

// --- channel tests ---------------------------------------------------------------------------

bool CjeSave::IsTimeChannelInUse() {
    CjeChannel* time = m_doc && m_doc->GetSys() ? m_doc->GetSys()->GetTimeChannel() : nullptr;
    return time && time->m_inUse;
}

bool CjeSave::IsChannelExported(CjeChannel* channel) {
    // The item channel is never exported as a column; the other channels go by IsChannelSelected.
    if (!channel || !m_doc || !m_doc->GetSys() || channel == m_doc->GetSys()->GetItemChannel())
        return false;
    return IsChannelSelected(channel);
}

bool CjeSave::IsChannelSelected(CjeChannel* channel) {
    if (!channel)
        return false;
    // For the time channel only its in-use mark decides; the item and display tests below do not
    // apply to it.
    if (m_doc && m_doc->GetSys() && channel == m_doc->GetSys()->GetTimeChannel())
        return IsTimeChannelInUse();
    if (channel->GetFirstItem() >= channel->GetItemCount())
        return false;
    // Being hidden excludes a channel only during a run with the displayed-only option, and never
    // the x channel.
    return channel == GetXChannel() || channel->m_displayed || !m_selecting || !m_displayedOnly;
}

bool CjeSave::CanChooseDisplayedOnly() {
    // The choice is offered only if some item would remain with the present zone option;
    // CanChooseZoneOnly tests the other way round.
    return m_kind != kDocument && CountSelectedChannels(true, m_zoneOnly) != 0;
}

bool CjeSave::CanChooseZoneOnly() {
    return CountSelectedChannels(m_displayedOnly, true) != 0;
}

// --- the table -------------------------------------------------------------------------------

void CjeSave::FillSID(CxxSID& sid) {
    std::vector<CjeChannel*> exported;
    // The columns are settled once, so index c means the same channel in the headings and in the
    // rows below.
    for (CjeChannel* channel : ChannelsCopy())
        if (IsChannelExported(channel))
            exported.push_back(channel);
    std::int32_t rows = 0;
    const std::int32_t step = GetRowStep(&rows);
    // rows is the count after thinning, selected the count before it; the row loop needs both.
    const std::int32_t selected = SelectedItemCount();

    sid.Clear();
    sid.SetSize(static_cast<int>(exported.size()), rows);
    if (m_doc)
        sid.m_title = m_doc->GetGraph().GetTitle();
    sid.m_comment = CxxMessages().GetText(IDS_EXPORT_COMMENT);
    if (m_doc && m_doc->GetSys())
        sid.SetStartTime(m_doc->GetSys()->GetStartDate());
    CjeChannel* time = m_doc && m_doc->GetSys() ? m_doc->GetSys()->GetTimeChannel() : nullptr;
    if (time && std::find(exported.begin(), exported.end(), time) != exported.end()) {
        // The time figures are brought up to date before the interval is taken from them.
        if (auto* timeChannel = dynamic_cast<CjeChannelTime*>(time)) {
            timeChannel->UpdateTimeFigures();
            timeChannel->GetExportInterval(sid.m_interval);
        }
    }

    for (std::size_t c = 0; c < exported.size(); ++c) {
        CjeChannel* channel = exported[c];
        CxxSIDCol& column = sid.m_columns[c];
        channel->GetExportName(column.m_name);
        channel->GetExportUnits(column.m_units);
        column.m_description.clear();
        column.m_textColumn = channel->GetKind() == kTextKind;
        column.m_timeColumn = channel->IsTimeChannel();
        if (!column.m_textColumn) {
            channel->GetExportMaximum(column.m_maximum);
            channel->GetExportMinimum(column.m_minimum);
        }
    }

    // k is the position among the selected items and r the table row. With 25 items and step 3, k
    // runs 0, 3, up to 24 for 9 rows. It has 64 bits so that adding the step after the last row
    // cannot overflow.
    std::int64_t k = 0;
    CxxTString cell;
    for (std::int32_t r = 0; r < rows && k < selected; ++r, k += step) {
        const std::int32_t item = ItemAtRow(static_cast<std::int32_t>(k));
        for (std::size_t c = 0; c < exported.size(); ++c) {
            // Emptied for each cell so that a channel that writes nothing does not repeat its
            // neighbour's text.
            cell.clear();
            exported[c]->GetExportValue(item, cell);
            sid.m_columns[c].m_values[static_cast<std::size_t>(r)] = cell;
        }
    }
}

bool CjeSave::WriteSID(CxxTStringStream& stream) {
    try {
        CxxSID sid;
        FillSID(sid);
        sid.WriteSID(stream);
        sid.WriteRows(stream, CxxSID::kSidSeparator, CxxSID::kSidLineEnd, false);
        return true;
    } catch (...) {
        return false;
    }
}

bool CjeSave::WriteDelimited(CxxTStringStream& stream, const CxxTString& separator,
                             const CxxTString& lineEnd) {
    try {
        CxxSID sid;
        FillSID(sid);
        // Spreadsheets know the time column by its word, whatever the channel is called.
        const CxxTString& names = CxxMessages().GetText(IDS_TIME_COLUMN_NAMES);
        // Takes the text before the first semicolon, or all of it when there is none.
        const CxxTString timeName(names.substr(0, names.find(u';')));
        for (CxxSIDCol& column : sid.m_columns)
            if (column.m_timeColumn)
                column.m_name = timeName;
        sid.WriteNameLines(stream, separator, lineEnd);
        sid.WriteRows(stream, separator, lineEnd, true);
        return true;
    } catch (...) {
        return false;
    }
}

bool CjeSave::WriteCSV(CxxTStringStream& stream) {
    return WriteDelimited(stream, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd);
}

bool CjeSave::WriteTSV(CxxTStringStream& stream) {
    return WriteDelimited(stream, CxxSID::kTsvSeparator, CxxSID::kTsvLineEnd);
}

// The file takes UTF-8 so that units such as Ω survive; a plain ASCII export is the same
// bytes as ever. No terminating zero: readers would take it for one more row.
bool CjeSave::BuildExportBytes(int kind, std::string& out) {
    // Kinds other than the three text formats return false, the document kind among them. out is
    // assigned only after the text is built and converted.
    CxxTStringStream text;
    bool built = false;
    switch (kind) {
    case kSid:
        built = WriteSID(text);
        break;
    case kCsv:
        built = WriteCSV(text);
        break;
    case kTsv:
        built = WriteTSV(text);
        break;
    default:
        return false;
    }
    if (!built)
        return false;
    try {
        CxxStringStream bytes;
        if (!WideStreamToNarrowStream(bytes, text, CP_UTF8))
            return false;
        out = bytes.str();
    } catch (...) {
        return false;
    }
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return true;
}

bool CjeSave::BuildClipboardText(HGLOBAL& unicode, HGLOBAL& narrow) {
    // The caller gets both blocks or neither, and both handles are null on failure.
    unicode = narrow = nullptr;
    CxxTStringStream text;
    if (!WriteTSV(text))
        return false;
    CxxStringStream bytes;
    bool converted = false;
    try {
        converted = WideStreamToNarrowStream(bytes, text, kWindows1252);
    } catch (...) {
        converted = false;
    }
    // The converter's own terminator stays out: the block adds one.
    if (converted) {
        std::string narrowText = bytes.str();
        while (!narrowText.empty() && narrowText.back() == '\0')
            narrowText.pop_back();
        bytes.str(std::move(narrowText));
    }
    // The text is converted a second time, so reading has to start from its beginning again.
    text.seekg(0);
    unicode = converted ? WideStreamToGlobalText(text) : nullptr;
    narrow = unicode ? NarrowStreamToGlobalText(bytes) : nullptr;
    if (!unicode || !narrow) {
        // narrow is made only once unicode exists, so unicode is the only block that can be left
        // over here.
        if (unicode)
            GlobalFree(unicode);
        unicode = narrow = nullptr;
        return false;
    }
    return true;
}

bool CjeSave::Export() {
    std::vector<CjeChannel*> channels = ChannelsCopy();
    if (std::none_of(channels.begin(), channels.end(),
                     [this](CjeChannel* c) { return IsChannelExported(c); })) {
        CxxGlobal::WarningBoxById(IDS_NOTHING_TO_EXPORT);
        return false;
    }
    CxxFileSpec file;
    // A missing hook or a cancelled prompt ends the export without a message.
    if (!Hooks().promptExportFileName || !Hooks().promptExportFileName(m_kind, file))
        return false;
    std::string bytes;
    // A half-built text never reaches the file: the old file stays, and the user hears of it.
    if (!BuildExportBytes(m_kind, bytes) ||
        !WriteFileAtomically(file.GetNativePath(), bytes.data(), bytes.size()))
        return file.ReportWriteError();
    return true;
}

void CjeSave::RunSaveAs() {
    // The options start from defaults on each run, before the dialog shows them.
    Reset();
    // With no selectable item there is nothing to choose, so the plain Save As runs without the
    // dialog.
    if (CountSelectedChannels(false, false) == 0) {
        if (Hooks().saveAs)
            Hooks().saveAs();
        return;
    }
    if (!Hooks().runDialog || !Hooks().runDialog(*this))
        return;
    // Row lookup, channel choice and IsItemSaved all depend on this mark, so it is set before
    // anything is written.
    m_selecting = true;
    try {
        BuildSelectedItems(m_displayedOnly, m_zoneOnly);
        // Text kinds go to Export; the document kind uses the selection hook only when a filter is
        // on, and otherwise the plain Save As.
        if (m_kind != kDocument)
            Export();
        else if (m_displayedOnly || m_zoneOnly) {
            if (Hooks().saveSelectionAs)
                Hooks().saveSelectionAs();
        } else if (Hooks().saveAs)
            Hooks().saveAs();
    } catch (...) {
        // The mark must also be cleared when a hook throws, or a later ordinary save would still
        // leave items out.
        ClearSelectedItems();
        m_selecting = false;
        throw;
    }
    ClearSelectedItems();
    m_selecting = false;
}
