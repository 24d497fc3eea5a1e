#include "engine/document/parts/CjeSave.h"

#include "core/CxxArchive.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelCalc.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/CodePage.h"
#include "platform/system/GlobalMemory.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace {

constexpr UINT kWindows1252 = 1252;

// The text up to its first zero, as the text conversion takes it.
std::u16string_view UpToZero(std::u16string_view text) {
    const std::size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// Channels whose export text is the value in fixed notation with their decimals (the
// channel base's own texts). Any other class, a subclass included, goes through its texts.
bool ExportsPlainNumbers(const CjeChannel& channel) {
    const std::type_info& type = typeid(channel);
    return type == typeid(CjeChannelReal) || type == typeid(CjeChannelAnalog) ||
           type == typeid(CjeChannelVariable) || type == typeid(CjeChannelCalc) ||
           type == typeid(CjeChannelRange);
}

// The value as the channel's full-width value text reads it, where that is the plain fixed
// form: the value lies far inside the field and the decimals are few. Otherwise false, with
// nothing appended, and the caller asks the channel.
bool AppendFixed(std::string& out, double value, int decimals) {
    if (!(std::fabs(value) < 1e200) || decimals < 0 || decimals > 50)
        return false;
    char buffer[320];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return false;
    out.append(buffer, result.ptr);
    return true;
}

bool NeedsQuotes(std::u16string_view value, const CxxTString& separator) {
    for (char16_t c : value)
        if (c == u'"' || c == u'\r' || c == u'\n' || (!separator.empty() && c == separator[0]))
            return true;
    return false;
}

// A quoted cell whose quotes inside are doubled, as the table writer quotes.
void AppendQuoted(std::string& out, std::u16string_view value) {
    out += '"';
    for (std::size_t start = 0;;) {
        const std::size_t quote = value.find(u'"', start);
        if (quote == std::u16string_view::npos) {
            out += Utf16ToUtf8(value.substr(start));
            break;
        }
        out += Utf16ToUtf8(value.substr(start, quote - start));
        out += "\"\"";
        start = quote + 1;
    }
    out += '"';
}

bool InRange(double value, const CjeMinMaxReal& range) {
    const double low = std::min(range.min, range.max);
    const double high = std::max(range.min, range.max);
    return value >= low && value <= high;
}

} // namespace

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
    if (ar.IsLoading())
        m_selectedItems.clear();
}

void CjeSave::Reset() {
    m_kind = kDocument;
    m_allItems = true;
    m_selecting = m_displayedOnly = m_zoneOnly = false;
    m_selectedItems.clear();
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
    for (CjeSOB* object : m_doc->GetSys()->GetChannels())
        channels.push_back(static_cast<CjeChannel*>(object));
    return channels;
}

// --- item tests ----------------------------------------------------------------------------

bool CjeSave::IsItemIncluded(CjeChannel* channel, int item, bool displayedOnly, bool zoneOnly) {
    if (!channel || item < channel->GetFirstItem() || item >= channel->GetItemCount())
        return false;
    if (displayedOnly && channel != GetXChannel() && !channel->m_displayed)
        return false;
    if (zoneOnly) {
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
    return m_selecting && m_kind == kDocument && (m_displayedOnly || m_zoneOnly);
}

bool CjeSave::IsItemSaved(CjeChannel* channel, int item) const {
    if (!m_selecting)
        return true;
    // A value is kept only where both its own channel and the x-axis channel take the item:
    // another channel inside its zone keeps nothing of this one. The item tests read the
    // channels but change nothing.
    return const_cast<CjeSave*>(this)->IsItemIncludedWithX(channel, item, m_displayedOnly, m_zoneOnly);
}

// --- counting --------------------------------------------------------------------------------

std::int32_t CjeSave::CountSelectedChannels(bool displayedOnly, bool zoneOnly) {
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    std::int32_t selected = 0;
    for (int item = 0; item < count; ++item)
        if (IsItemSelected(item, displayedOnly, zoneOnly))
            ++selected;
    return selected;
}

std::int32_t CjeSave::FindSelectedItem(std::int32_t n, bool displayedOnly, bool zoneOnly) {
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    for (int item = 0; item < count; ++item)
        if (IsItemSelected(item, displayedOnly, zoneOnly) && n-- == 0)
            return item;
    return 0;
}

std::int32_t CjeSave::BuildSelectedItems(bool displayedOnly, bool zoneOnly) {
    const int count = m_doc ? m_doc->GetItemCount() : 0;
    try {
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
    if (!m_selectedItems.empty())
        return static_cast<std::int32_t>(m_selectedItems.size());
    return CountSelectedChannels(m_displayedOnly, m_zoneOnly);
}

std::int32_t CjeSave::GetRowStep(std::int32_t* rows) {
    if (m_selecting)
        return ComputeRowStep(rows, m_allItems ? INT_MAX : m_maximumItems, SelectedItemCount());
    if (rows)
        *rows = SelectedItemCount();
    return 1;
}

std::int32_t CjeSave::ItemAtRow(std::int32_t index) {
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
    if (!channel || !m_doc || !m_doc->GetSys() || channel == m_doc->GetSys()->GetItemChannel())
        return false;
    return IsChannelSelected(channel);
}

bool CjeSave::IsChannelSelected(CjeChannel* channel) {
    if (!channel)
        return false;
    if (m_doc && m_doc->GetSys() && channel == m_doc->GetSys()->GetTimeChannel())
        return IsTimeChannelInUse();
    if (channel->GetFirstItem() >= channel->GetItemCount())
        return false;
    return channel == GetXChannel() || channel->m_displayed || !m_selecting || !m_displayedOnly;
}

bool CjeSave::CanChooseDisplayedOnly() {
    return m_kind != kDocument && CountSelectedChannels(true, m_zoneOnly) != 0;
}

bool CjeSave::CanChooseZoneOnly() {
    return CountSelectedChannels(m_displayedOnly, true) != 0;
}

// --- the table -------------------------------------------------------------------------------

void CjeSave::PrepareTable(CxxSID& sid, std::vector<CjeChannel*>& exported, std::int32_t& rows,
                           std::int32_t& step, std::int32_t& selected, bool withRows) {
    exported.clear();
    for (CjeChannel* channel : ChannelsCopy())
        if (IsChannelExported(channel))
            exported.push_back(channel);
    rows = 0;
    step = GetRowStep(&rows);
    selected = SelectedItemCount();

    sid.Clear();
    sid.SetSize(static_cast<int>(exported.size()), withRows ? rows : 0);
    if (m_doc)
        sid.m_title = m_doc->GetGraph().GetTitle();
    sid.m_comment = CxxMessages().GetText(IDS_EXPORT_COMMENT);
    if (m_doc && m_doc->GetSys())
        sid.SetStartTime(m_doc->GetSys()->GetStartDate());
    CjeChannel* time = m_doc && m_doc->GetSys() ? m_doc->GetSys()->GetTimeChannel() : nullptr;
    if (time && std::find(exported.begin(), exported.end(), time) != exported.end()) {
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
        column.m_textColumn = channel->GetKind() == CjeSOBKind::TextChannel;
        column.m_timeColumn = channel->IsTimeChannel();
        if (!column.m_textColumn) {
            channel->GetExportMaximum(column.m_maximum);
            channel->GetExportMinimum(column.m_minimum);
        }
    }
}

void CjeSave::FillSID(CxxSID& sid) {
    std::vector<CjeChannel*> exported;
    std::int32_t rows = 0;
    std::int32_t step = 1;
    std::int32_t selected = 0;
    PrepareTable(sid, exported, rows, step, selected, true);

    std::int64_t k = 0;
    CxxTString cell;
    for (std::int32_t r = 0; r < rows && k < selected; ++r, k += step) {
        const std::int32_t item = ItemAtRow(static_cast<std::int32_t>(k));
        for (std::size_t c = 0; c < exported.size(); ++c) {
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

// Spreadsheets know the time column by its word, whatever the channel is called.
void CjeSave::NameTimeColumns(CxxSID& sid) {
    const CxxTString& names = CxxMessages().GetText(IDS_TIME_COLUMN_NAMES);
    const CxxTString timeName(names.substr(0, names.find(u';')));
    for (CxxSIDCol& column : sid.m_columns)
        if (column.m_timeColumn)
            column.m_name = timeName;
}

bool CjeSave::WriteDelimited(CxxTStringStream& stream, const CxxTString& separator,
                             const CxxTString& lineEnd) {
    try {
        CxxSID sid;
        FillSID(sid);
        NameTimeColumns(sid);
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

// The export file's bytes, written straight from the channels: a table of ten million
// numbers would otherwise pass through a text per value, a wide stream and a conversion.
// The bytes are those of the writers above converted to UTF-8 (so that units such as Ω
// survive; a plain ASCII export is the same bytes as ever), without a terminating zero:
// readers would take it for one more row.
bool CjeSave::BuildExportBytes(int kind, std::string& out) {
    return StreamExport(kind, out, nullptr);
}

bool CjeSave::WriteExportFile(int kind, const std::string& nativePath) {
    AtomicFileWriter writer;
    if (!writer.Open(nativePath))
        return false;
    std::string block;
    const bool built = StreamExport(kind, block, [&writer](const std::string& bytes) {
        return writer.Write(bytes.data(), bytes.size());
    });
    if (!built) {
        writer.Abandon();
        return false;
    }
    return writer.Commit();
}

bool CjeSave::StreamExport(int kind, std::string& out, const std::function<bool(const std::string&)>& flush) {
    if (kind != kSid && kind != kCsv && kind != kTsv)
        return false;
    try {
        CxxSID sid;
        std::vector<CjeChannel*> exported;
        std::int32_t rows = 0;
        std::int32_t step = 1;
        std::int32_t selected = 0;
        PrepareTable(sid, exported, rows, step, selected, false);

        CxxTStringStream head;
        const CxxTString& separator = kind == kSid   ? CxxSID::kSidSeparator
                                      : kind == kCsv ? CxxSID::kCsvSeparator
                                                     : CxxSID::kTsvSeparator;
        const CxxTString& lineEnd = kind == kSid   ? CxxSID::kSidLineEnd
                                    : kind == kCsv ? CxxSID::kCsvLineEnd
                                                   : CxxSID::kTsvLineEnd;
        if (kind == kSid) {
            sid.WriteSID(head);
        } else {
            NameTimeColumns(sid);
            sid.WriteNameLines(head, separator, lineEnd);
        }
        CxxTString headText = head.str();
        if (kind == kSid) {
            // The table above holds no rows: its size line gets the real count.
            const int columns = static_cast<int>(exported.size());
            const CxxTString empty = CxxFormat(u"%%%%datasize,%d,%d\r\n", 0, columns);
            const std::size_t at = headText.find(empty);
            if (at != CxxTString::npos)
                headText.replace(at, empty.size(), CxxFormat(u"%%%%datasize,%d,%d\r\n", rows, columns));
        }
        out = Utf16ToUtf8(UpToZero(headText));
        AppendRows(out, sid, exported, rows, step, selected, separator, lineEnd, kind != kSid, flush);
        if (flush) {
            if (!flush(out))
                return false;
            out.clear();
        }
    } catch (...) {
        out.clear();
        return false;
    }
    return true;
}

void CjeSave::AppendRows(std::string& out, const CxxSID& sid, const std::vector<CjeChannel*>& exported,
                         std::int32_t rows, std::int32_t step, std::int32_t selected,
                         const CxxTString& separator, const CxxTString& lineEnd, bool quoteTextColumns,
                         const std::function<bool(const std::string&)>& flush) {
    // Written through, the text is handed over a mebibyte at a time from one buffer.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const auto handOver = [&] {
        if (!flush(out))
            throw std::runtime_error("export not written");
        out.clear();
    };
    struct Column {
        CjeChannel* channel;
        bool plain;
        int decimals;
        bool text;
    };
    std::vector<Column> columns;
    for (std::size_t c = 0; c < exported.size(); ++c) {
        const bool text = sid.m_columns[c].m_textColumn;
        columns.push_back(
            {exported[c], !text && ExportsPlainNumbers(*exported[c]), exported[c]->m_decimals, text});
    }
    const std::string cellSeparator = Utf16ToUtf8(separator);
    const std::string rowEnd = Utf16ToUtf8(lineEnd);
    // Room for a row of numbers of the usual few figures, once for the whole table, or for
    // a block and a row when the text is written through.
    const std::size_t rowRoom = columns.size() * 12 + rowEnd.size();
    out.reserve(out.size() +
                (flush ? kBlock + 4 * rowRoom : static_cast<std::size_t>(std::max(rows, 0)) * rowRoom));

    // Each cell as the table writer writes the channel's export text; numbers of the plain
    // channels straight from the value.
    CxxTString cell;
    std::int32_t r = 0;
    std::int64_t k = 0;
    for (; r < rows && k < selected; ++r, k += step) {
        const std::int32_t item = ItemAtRow(static_cast<std::int32_t>(k));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            if (c > 0)
                out += cellSeparator;
            if (column.plain) {
                const double value = column.channel->GetValue(item);
                if (IsMissing(value) || AppendFixed(out, value, column.decimals))
                    continue;
            }
            cell.clear();
            column.channel->GetExportValue(item, cell);
            const std::u16string_view text = UpToZero(cell);
            if (column.text && (quoteTextColumns || NeedsQuotes(text, separator)))
                AppendQuoted(out, text);
            else
                out += Utf16ToUtf8(text);
        }
        out += rowEnd;
        if (flush && out.size() >= kBlock)
            handOver();
    }
    // Rows the selection did not reach stay empty, as in the table.
    for (; r < rows; ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                out += cellSeparator;
            if (columns[c].text && quoteTextColumns)
                out += "\"\"";
        }
        out += rowEnd;
        if (flush && out.size() >= kBlock)
            handOver();
    }
}

bool CjeSave::BuildClipboardText(HGLOBAL& unicode, HGLOBAL& narrow) {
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
    text.seekg(0);
    unicode = converted ? WideStreamToGlobalText(text) : nullptr;
    narrow = unicode ? NarrowStreamToGlobalText(bytes) : nullptr;
    if (!unicode || !narrow) {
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
    if (!m_doc || !m_doc->Dialogs().ExportFileName(*m_doc, m_kind, file))
        return false;
    // A half-built text never replaces the file: the old file stays, and the user hears of it.
    if (!WriteExportFile(m_kind, file.GetNativePath()))
        return file.ReportWriteError();
    return true;
}

void CjeSave::RunSaveAs() {
    Reset();
    // The plain Save As and the Save Selection As belong to the framework document.
    CjeDocOwner* owner = m_doc ? m_doc->GetOwner() : nullptr;
    if (CountSelectedChannels(false, false) == 0) {
        if (owner)
            owner->SaveAs();
        return;
    }
    if (!m_doc || !m_doc->Dialogs().SaveAs(*this))
        return;
    m_selecting = true;
    try {
        BuildSelectedItems(m_displayedOnly, m_zoneOnly);
        if (m_kind != kDocument)
            Export();
        else if (m_displayedOnly || m_zoneOnly) {
            if (owner)
                owner->SaveSelectionAs();
        } else if (owner)
            owner->SaveAs();
    } catch (...) {
        ClearSelectedItems();
        m_selecting = false;
        throw;
    }
    ClearSelectedItems();
    m_selecting = false;
}
