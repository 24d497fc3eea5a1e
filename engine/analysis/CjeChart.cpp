/*
 * Decides which channels a bar chart shows, keeps their scales and stores both with the document.
 * CjeChartParam holds the choice and its rules; CjeChart connects it to the document, supplies the
 * system's channels and announces changes. Document hints enter through OnUpdate, which replaces
 * lost channels, chooses again through Choose and keeps the selected row inside the item count.
 * Announce itself marks the document as modified, so m_revalidating stops that hint from starting
 * another choice.
 */
#include "engine/analysis/CjeChart.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>
#include <utility>

namespace {

bool IsItemOrTime(const CjeChannel* c) {
    return c && c->IsItemOrTimeChannel();
}

bool IsShown(const CjeChannel* c) {
    return c && c->m_shown;
}

// The channel's own scale is copied before FitData, so the fit does not start from settings left
// by the previous channel. Without a channel the scale keeps its settings and is just fitted.
void TakeChannel(CjeChartScale& scale, CjeChannel* channel) {
    scale.SetChannel(channel);
    if (channel)
        scale = channel->GetScale();
    scale.FitData();
}

} // namespace

// --- CjeChartParam ----------------------------------------------------------------------------

CjeChartParam::CjeChartParam() : title(CxxMessages().GetText(IDS_CHART_TITLE)) {}

CxxDynamic& CjeChartParam::Creator() {
    return CxxDynamicCreator<CjeChartParam>::Instance("CjeChartParam");
}

void CjeChartParam::Serialize(CxxArchive& ar) {
    // The order of the exchanges is the file format, and m_loadedVersion must be known before the
    // version test at the end.
    m_loadedVersion = ar.SerializeClass(Creator());
    scaleA.Serialize(ar);
    scaleB.Serialize(ar);
    itemScale.Serialize(ar);
    ar.Exchange(title);
    std::int32_t stored = StoredChartFormat(format);
    ar.Exchange(stored);
    // This line runs when storing too, so ChartFormatOfStored must undo StoredChartFormat, or
    // saving would alter the open chart.
    format = ChartFormatOfStored(stored);
    ar.Exchange(optionA, labels, scales, grid);
    if (ar.IsStoring() || m_loadedVersion >= 2)
        ar.Exchange(vertical);
    else
        vertical = true;
}

void CjeChartParam::SerializeTail(CxxArchive& ar) {
    if (!ar.IsStoring() && m_loadedVersion == 1)
        ar.Exchange(vertical);
}

void CjeChartParam::SetChannelA(CjeChannel* channel) {
    TakeChannel(scaleA, channel);
}

void CjeChartParam::SetChannelB(CjeChannel* channel) {
    TakeChannel(scaleB, channel);
}

void CjeChartParam::SetItemChannel(CjeChannel* channel) {
    TakeChannel(itemScale, channel);
}

bool CjeChartParam::SetChannels(CjeChannel* a, CjeChannel* b, CjeChannel* item, ChartFormat newFormat) {
    // The comparison must come before the setters, which overwrite the old channels. They run even
    // if nothing changed, so the scales are fitted to the present data again.
    bool changed =
        a != GetChannelA() || b != GetChannelB() || item != GetItemChannel() || newFormat != format;
    SetChannelA(a);
    SetChannelB(b);
    SetItemChannel(item);
    format = newFormat;
    return changed;
}

bool CjeChartParam::SetFirstChannel(CjeChannel* channel) {
    CjeChannel* b = GetChannelB();
    // Picking the channel that is already second swaps the two: with A = x and B = y, choosing y
    // gives A = y and B = x instead of showing y twice.
    if (channel == b && channel != GetChannelA())
        b = GetChannelA();
    SetChannels(channel, b, GetItemChannel(), format);
    // SetChannels has just fitted the item scale afresh, so narrowing it to the items with data
    // has to follow. The second channel counts only if the format shows it.
    itemScale.FitItemsWithData(GetChannelA(), ShowsSecond() ? GetChannelB() : nullptr);
    return true;
}

// Starts from the present channels and changes them only where a rule calls for it, so a usable
// choice survives repeated calls. Here r and s are the candidates for the first and second
// channel. The answer is true even if nothing changed; CjeChart::Choose compares before and after
// instead.
bool CjeChartParam::AutoChoose(const CjeChannelVector& channels) {
    CjeChannel* r = GetChannelA();
    CjeChannel* s = GetChannelB();
    CjeChannel* item = GetItemChannel();
    for (CjeChannel* c : channels)
        if (c && c->IsItemChannel())
            item = c;
    // The rule that lets a second value channel take S's place.
    auto sTakes = [&](CjeChannel* c) {
        // A missing or hidden s gives way to c. A shown s does so only if it repeats the quantity
        // of r and c brings a different one.
        return !IsShown(s) || (CjeGraphParam::SameQuantity(r, s) && !CjeGraphParam::SameQuantity(c, s));
    };
    for (CjeChannel* c : channels) {
        if (!c || !c->m_shown || !c->m_inUse || c == r || c == s)
            continue;
        // A value channel first fills r if that is missing, hidden or merely an item or time
        // channel, then s on similar terms. Item and time channels are thus stopgaps that a later
        // value channel displaces.
        if (!IsItemOrTime(c)) {
            if (!r || IsItemOrTime(r) || !IsShown(r))
                r = c;
            else if (!s || IsItemOrTime(s))
                s = c;
            else if (sTakes(c))
                s = c;
        } else if (r && IsShown(r)) {
            // With a shown first channel, an item or time channel can only become the second;
            // otherwise it takes the first place until a value channel turns up.
            if (!s || sTakes(c))
                s = c;
        } else {
            r = c;
        }
    }
    // A shown value channel must not stand second behind an empty, hidden, item or time channel.
    // Two shown value channels are put in CompareOrder's sequence, unless they are exactly the
    // pair already set, whose order is kept.
    if (IsShown(s) && !IsItemOrTime(s)) {
        if (!r) {
            r = s;
            s = nullptr;
        } else if (IsItemOrTime(r) || !IsShown(r) ||
                   (r->CompareOrder(s) > 0 && (r != GetChannelA() || s != GetChannelB()))) {
            std::swap(r, s);
        }
    }
    bool twoChannels =
        r && s && IsShown(r) && IsShown(s) && !IsItemOrTime(s) && !CjeGraphParam::SameQuantity(r, s);
    // The choice keeps whether the bars start at 0 and drops the second axis; a format the
    // program does not know becomes the plain one, with the second axis when two channels
    // of different quantities are shown.
    ChartFormat newFormat;
    switch (format) {
    case ChartFormat::OneAxis:
    case ChartFormat::TwoAxes:
        newFormat = ChartFormat::OneAxis;
        break;
    case ChartFormat::OneAxisFromZero:
    case ChartFormat::TwoAxesFromZero:
        newFormat = ChartFormat::OneAxisFromZero;
        break;
    case ChartFormat::BothFromZero:
        newFormat = ChartFormat::BothFromZero;
        break;
    default:
        newFormat = twoChannels ? ChartFormat::TwoAxes : ChartFormat::OneAxis;
        break;
    }
    // Places still empty get the first channel of the list, so both may end up with the same one.
    // An empty list leaves them as they are.
    if (!channels.empty()) {
        if (!r)
            r = channels.front();
        if (!s)
            s = channels.front();
    }
    SetChannels(r, s, item, newFormat);
    itemScale.FitItemsWithData(r, ShowsSecond() ? s : nullptr);
    return true;
}

// Sets a starting choice and lets AutoChoose refine it. Item and time channels only fill empty
// places, and the first value channel replaces them.
bool CjeChartParam::ChooseDefaults(const CjeChannelVector& channels) {
    CjeChannel* a = nullptr;
    CjeChannel* b = nullptr;
    CjeChannel* item = nullptr;
    for (CjeChannel* c : channels) {
        if (!c)
            continue;
        if (c->IsItemChannel()) {
            if (!a)
                a = c;
            if (!b)
                b = c;
            if (!item)
                item = c;
        } else if (c->IsTimeChannel()) {
            if (!a)
                a = c;
            if (!b)
                b = c;
        } else {
            // Both tests have the same outcome, so a and b receive the same channel; AutoChoose
            // then looks for a different quantity for the second place.
            if (!a || IsItemOrTime(a))
                a = c;
            if (!b || IsItemOrTime(b))
                b = c;
        }
    }
    // The channels must be set before AutoChoose runs, because it takes its starting point from
    // the scales.
    SetChannelA(a);
    SetChannelB(b);
    SetItemChannel(item);
    return AutoChoose(channels);
}

// --- CjeChart ---------------------------------------------------------------------------------

CxxDynamic& CjeChart::Creator() {
    return CxxDynamicCreator<CjeChart>::Instance("CjeChart");
}

void CjeChart::SetDoc(CjeDoc* doc) {
    CjeChartPart::SetDoc(doc);
    m_update.SetDoc(doc);
}

void CjeChart::Serialize(CxxArchive& ar) {
    m_loadedVersion = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    m_params.Serialize(ar);
    if (ar.IsStoring() || m_loadedVersion >= 2)
        ar.Exchange(m_row);
    else
        m_row = 0;
    // The stored row may lie beyond the items now present. For a version 1 file this clamps the
    // provisional 0, and LoadTrailer clamps again after reading the real row.
    if (!ar.IsStoring())
        ClampIndex();
}

void CjeChart::LoadTrailer(CxxArchive& ar, int /*kind*/) {
    if (ar.IsStoring() || m_loadedVersion >= 2)
        return;
    // In a version 1 file the orientation stands before the row, so this call must come first. The
    // parameters test their own loaded version, not the chart's.
    m_params.SerializeTail(ar);
    ar.Exchange(m_row);
    ClampIndex();
}

void CjeChart::Announce() {
    if (!m_doc)
        return;
    // The modified mark comes back as a hint that would choose and fit again, undoing a
    // range the user has just set.
    bool wasRevalidating = m_revalidating;
    m_revalidating = true;
    m_doc->SetModified();
    // The former value is restored, not simply false: when OnUpdate's Modified case leads here,
    // the guard must stay up until that case ends.
    m_revalidating = wasRevalidating;
    m_doc->UpdateAllViews(nullptr, CjeHint::ChartParameters, CjeChangedPart{this});
}

CjeChannelVector CjeChart::SystemChannels() const {
    CjeChannelVector channels;
    // Without a document or system the list is empty, and the choosing rules then have no new
    // candidates to offer.
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return channels;
    const CjeChannelList& list = sys->GetChannels();
    for (int i = 0; i < list.Count(); ++i)
        channels.push_back(list.ChannelAt(i));
    return channels;
}

void CjeChart::Choose(bool defaults) {
    CjeChannel* a = m_params.GetChannelA();
    CjeChannel* b = m_params.GetChannelB();
    CjeChannel* item = m_params.GetItemChannel();
    const ChartFormat format = m_params.format;
    CjeMinMaxReal items = m_params.itemScale.GetShownRange();
    if (defaults)
        m_params.ChooseDefaults(SystemChannels());
    else
        m_params.AutoChoose(SystemChannels());
    // Only a real difference is announced, so a hint that changes nothing does not mark the
    // document as modified. The ranges of scales A and B are not compared; a change in them alone
    // stays silent.
    if (a != m_params.GetChannelA() || b != m_params.GetChannelB() || item != m_params.GetItemChannel() ||
        format != m_params.format || !items.Equals(m_params.itemScale.GetShownRange()))
        Announce();
}

void CjeChart::AutoChoose() {
    Choose(false);
}

void CjeChart::ChooseDefaults() {
    Choose(true);
}

void CjeChart::SetFirstChannel(CjeChannel* channel) {
    m_params.SetFirstChannel(channel);
    Announce();
}

// Shows the items between two keys, given in either order. Keys are values of the item channel and
// must match exactly; the first match counts, and a key that is not found leaves the range as it
// was.
void CjeChart::SetItemRange(double keyA, double keyB) {
    CjeChannel* item = m_params.GetItemChannel();
    if (!item || !item->IsItemChannel())
        return;
    int count = item->GetItemCount();
    auto positionOf = [&](double key) {
        for (int i = 0; i < count; ++i)
            if (item->GetValue(i) == key)
                return i;
        return -1;
    };
    int a = positionOf(keyA);
    int b = positionOf(keyB);
    if (a < 0 || b < 0)
        return;
    a = std::clamp(a, 0, std::max(count - 1, 0));
    b = std::clamp(b, 0, std::max(count - 1, 0));
    // The range runs over positions, with its upper end one past the last item: for items 5, 7, 9
    // the keys 9 and 7 give positions 2 and 1 and so the range 1 to 3.
    m_params.itemScale.SetRange(CjeMinMaxReal(std::min(a, b), std::max(a, b) + 1));
    Announce();
}

void CjeChart::SetOrientation(bool vertical) {
    if (m_params.vertical == vertical)
        return;
    // The caption cursor is cleared while the old orientation still holds, before the views hear
    // of the change.
    if (m_doc && m_doc->GetCursor().IsChartCaptionMode())
        m_doc->GetCursor().Clear();
    m_params.vertical = vertical;
    Announce();
}

void CjeChart::ToggleScales() {
    m_params.scales = !m_params.scales;
    Announce();
}

void CjeChart::ToggleGrid() {
    m_params.grid = !m_params.grid;
    Announce();
}

bool CjeChart::ClampIndex() {
    CjeChannel* item = m_params.GetItemChannel();
    int count = item ? item->GetItemCount() : 0;
    // Row 7 of 5 items becomes 4; without an item channel or items it becomes 0. The result tells
    // whether the row moved, and no view is informed from here.
    std::int32_t row = count > 0 ? std::clamp(m_row, 0, count - 1) : 0;
    if (row == m_row)
        return false;
    m_row = row;
    return true;
}

// Works in two ways: with unusable set it replaces every channel that is no longer in use,
// otherwise just the one given as gone, where null matches nothing. The scales are not refitted
// here; the AutoChoose that follows in OnUpdate does that.
void CjeChart::ReplaceChannels(CjeChannel* gone, bool unusable) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* itemChannel = sys ? sys->GetItemChannel() : nullptr;
    for (CjeChartScale* scale : {static_cast<CjeChartScale*>(&m_params.scaleA), &m_params.scaleB,
                                 static_cast<CjeChartScale*>(&m_params.itemScale)}) {
        CjeChannel* c = scale->GetChannel();
        if (unusable ? (c && !c->m_inUse) : (gone && c == gone))
            scale->SetChannel(itemChannel);
    }
}

void CjeChart::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    if (IsObjectGoneHint(hint)) {
        // The lost channel must be replaced before AutoChoose, which reads the channels the scales
        // still point to. If the object is not a channel the cast gives null, nothing is replaced,
        // and the choice is still made again.
        ReplaceChannels(dynamic_cast<CjeChannel*>(note.Object()), false);
        AutoChoose();
        ClampIndex();
        return;
    }
    switch (hint) {
    case CjeHint::None:
    case CjeHint::NewDocument:
    case CjeHint::PathChanged:
    case CjeHint::ClearedForInterface:
    case CjeHint::ClearedForSensors:
    case CjeHint::ClearedForCalibration:
    case CjeHint::TimespanChanged:
    case CjeHint::StartEdited:
    case CjeHint::ControlEdited:
    case CjeHint::Reserved20:
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
    case CjeHint::VariableEdited:
    case CjeHint::DisplayChanged:
    case CjeHint::ChannelsChanged:
    case CjeHint::AllDataDeleted:
    case CjeHint::CalculatedDeleted:
    case CjeHint::LastLoggerItemDeleted:
    case CjeHint::LastItemDeleted:
    case CjeHint::RowsDeleted:
    case CjeHint::CursorEmptied:
    case CjeHint::CursorCleared:
    case CjeHint::ZoomReset:
        // These hints leave the choice of channels alone; the item count may have changed, so only
        // the row is checked.
        ClampIndex();
        break;
    case CjeHint::TimingUnits:
    case CjeHint::TimingParameters:
    case CjeHint::TimingSetting:
    case CjeHint::TimingSetupType:
    case CjeHint::ChannelCreated:
    case CjeHint::NewVariableDrawn:
    case CjeHint::AxisChannelsSet:
        AutoChoose();
        ClampIndex();
        break;
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
        // Choosing can call Announce, whose SetModified comes back as Modified; the flag ends that
        // round here.
        if (m_revalidating)
            break;
        m_revalidating = true;
        // Channels out of use are replaced first, as AutoChoose would otherwise keep them: it
        // tests m_inUse only on new candidates.
        ReplaceChannels(nullptr, true);
        AutoChoose();
        ClampIndex();
        m_revalidating = false;
        break;
    case CjeHint::TableRows:
        m_row = 0;
        break;
    default:
        break;
    }
}
