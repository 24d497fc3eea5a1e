/*
 * Lets the user edit a copy of a graph's parameters together with working names, units and limits
 * of the channels, and writes them back only after OK. Load fills the copies, ExchangeData carries
 * them to and from the controls, and most buttons, menu picks and spins go through Edit, which
 * saves the controls, changes the state and shows it again. The shared hinge is m_current: it
 * decides which working copy the name, units and limit boxes read and write, so the boxes must be
 * saved before it changes. OnOK checks the axes and settles the limits before closing, and Run
 * then calls CopyBack.
 */
#include "app/dialogs/CdgGraph.h"

#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgSpin.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The pickers' targets.
enum Target { kLeft = 0, kRight = 1, kX = 2, kItem = 3, kFormat = 4, kPanes = 5, kJoin = 6 };

// The label buttons, their arrows and their tips, in target order.
constexpr int kLabelIds[] = {IDC_GRAPH_LEFT_LABEL, IDC_GRAPH_RIGHT_LABEL, IDC_GRAPH_X_LABEL};
// Positions follow the Target numbers 0 to 3. OnInitDialog walks this table by the size of
// m_arrows, so the table and that array must keep the same length; the same holds for kLabelIds
// and kTipIds with m_labels.
constexpr int kArrowIds[] = {IDC_GRAPH_LEFT_PICK, IDC_GRAPH_RIGHT_PICK, IDC_GRAPH_X_PICK, IDC_GRAPH_ITEM};
constexpr UINT kTipIds[] = {IDS_GRAPH_TIP_LEFT, IDS_GRAPH_TIP_RIGHT, IDS_GRAPH_TIP_X};
constexpr int kPictureIds[] = {IDC_GRAPH_FORMAT, IDC_GRAPH_PANES, IDC_GRAPH_JOIN_STYLE};
constexpr UINT kFormatPictures[] = {IDB_FORMAT_0, IDB_FORMAT_1, IDB_FORMAT_2, IDB_FORMAT_3, IDB_FORMAT_4};
constexpr UINT kPanePictures[] = {IDB_PANES_0, IDB_PANES_1, IDB_PANES_2, IDB_PANES_3};
constexpr UINT kJoinPictures[] = {IDB_JOIN_0, IDB_JOIN_1, IDB_JOIN_2, IDB_JOIN_3};
constexpr UINT kPointTexts[] = {IDS_GRAPH_POINT_DOT, IDS_GRAPH_POINT_MEDIUM, IDS_GRAPH_POINT_LARGE};

// A code outside the table falls back to the first picture, so a stored layout of 4 or -1 with
// four pictures shows entry 0 and does not read past the array.
template <std::size_t N>
UINT PictureOf(const UINT (&pictures)[N], int code) {
    return pictures[code >= 0 && code < static_cast<int>(N) ? code : 0];
}

// The format picker lists the formats in the order of their pictures.
constexpr ChartFormat kPickedFormats[] = {ChartFormat::OneAxis, ChartFormat::OneAxisFromZero,
                                          ChartFormat::TwoAxes, ChartFormat::BothFromZero,
                                          ChartFormat::TwoAxesFromZero};
// One index serves both tables: ShowPictures takes the position found in kPickedFormats and looks
// up the picture with it. A new format needs an entry at the same place in each; TwoAxes, for
// example, is position 2 and shows IDB_FORMAT_2.
static_assert(std::size(kPickedFormats) == std::size(kFormatPictures));

// The picker's position of a format; a number no format names shows as the first.
int PositionOfFormat(ChartFormat format) {
    const auto* found = std::find(std::begin(kPickedFormats), std::end(kPickedFormats), format);
    return found == std::end(kPickedFormats) ? 0 : static_cast<int>(found - std::begin(kPickedFormats));
}

// Empty slots of the list are skipped, so the result may be shorter than Count and its positions
// need not match the list's.
CjeChannelVector ChannelsOf(CjeChannelList& list) {
    CjeChannelVector channels;
    for (int k = 0; k < list.Count(); ++k)
        if (CjeChannel* c = list.ChannelAt(k))
            channels.push_back(c);
    return channels;
}

} // namespace

// --- the namer -----------------------------------------------------------------------------------

CxxTString CdgGraphNamer::GetName(CjeSOB* object) {
    // The cast gives null both for a null object and for one that is not a channel, and ItemOf
    // answers null with null, so both cases fall through to the plain return below.
    if (const GraphItemLimits* item = m_dialog.ItemOf(dynamic_cast<CjeChannel*>(object)))
        return item->name;
    return object ? object->GetName() : CxxTString();
}

CxxTString CdgGraphNamer::GetUnits(CjeSOB* object) {
    if (const GraphItemLimits* item = m_dialog.ItemOf(dynamic_cast<CjeChannel*>(object)))
        return item->units;
    return object ? object->GetUnits() : CxxTString();
}

CxxTString CdgGraphNamer::GetSymbol(CjeSOB* object) {
    return object ? object->GetSymbol() : CxxTString();
}

// Asks the object itself, so a name typed in the dialog but not yet accepted does not appear here,
// unlike in GetName.
CxxTString CdgGraphNamer::GetLabel(CjeSOB* object) {
    return object ? object->GetNameOrSymbol(true) : CxxTString();
}

void CdgGraphNamer::GetLabelParts(CjeSOB* object, CxxTString& symbol, CxxTString& name, CxxTString& units) {
    symbol = GetSymbol(object);
    name = GetName(object);
    units = GetUnits(object);
}

// --- loading and storing -------------------------------------------------------------------------

CdgGraph::CdgGraph(CWnd* parent) : CaaDialog(IDD_GRAPH, parent), m_namer(*this) {}

CdgGraph::~CdgGraph() = default;

bool CdgGraph::Run(GraphSettingsRequest& request) {
    CdgGraph dialog;
    // A failed Load returns before any window opens. CopyBack works from the members alone,
    // because the controls are gone once DoModal has returned.
    if (!dialog.Load(request) || dialog.DoModal() != IDOK)
        return false;
    dialog.CopyBack(request);
    return true;
}

// A request without a system still loads, with no working copies; Current() is then null and the
// limit controls stay disabled.
bool CdgGraph::Load(const GraphSettingsRequest& request) {
    if (!request.param)
        return false;
    try {
        m_params = *request.param;
        m_system = request.system;
        m_items.clear();
        if (m_system) {
            CjeChannelList& channels = m_system->GetChannels();
            for (int k = 0; k < channels.Count(); ++k) {
                CjeChannel* channel = channels.ChannelAt(k);
                if (!channel)
                    continue;
                GraphItemLimits item;
                item.channel = channel;
                item.name = channel->GetName();
                item.units = channel->GetUnits();
                // The starting limits are the channel's normal range, the same one Settle compares
                // with and CopyBack overwrites. FullScale and Defaults use the default range
                // instead.
                item.limits = channel->GetScale().GetNormalRange();
                m_items.push_back(item);
            }
        }
        // The first left channel starts as the current item. It may be null, in which case nothing
        // is current until the user picks a channel.
        m_current = m_params.left[0];
    } catch (...) {
        m_items.clear();
        return false;
    }
    return true;
}

void CdgGraph::CopyBack(GraphSettingsRequest& request) const {
    if (!request.param)
        return;
    *request.param = m_params;
    // Must follow the assignment, which would overwrite its effect. It acts on the caller's
    // parameters, not on m_params.
    request.param->ShareXChannel(0);
    // Every working copy is written, changed or not, so the channels end up exactly as the dialog
    // held them.
    for (const GraphItemLimits& item : m_items) {
        if (!item.channel)
            continue;
        item.channel->SetName(item.name);
        item.channel->SetUnits(item.units);
        item.channel->GetScale().SetNormalRange(item.limits);
    }
}

// Compares pointers, not names, so channels with equal names stay apart. The result points into
// m_items and is valid only until Load fills that vector again. Null is accepted, which lets
// callers pass an empty axis slot directly.
GraphItemLimits* CdgGraph::ItemOf(const CjeChannel* channel) {
    if (!channel)
        return nullptr;
    for (GraphItemLimits& item : m_items)
        if (item.channel == channel)
            return &item;
    return nullptr;
}

// The search modifies nothing, so the const overload borrows it and hands the result out as a
// pointer to const.
const GraphItemLimits* CdgGraph::ItemOf(const CjeChannel* channel) const {
    return const_cast<CdgGraph*>(this)->ItemOf(channel);
}

// Keeps the number of places within 0 to 9 for rounding and display: a stored 12 counts as 9, a
// stored -1 as 0. Without a channel it is 2.
int CdgGraph::Decimals(const CjeChannel* channel) const {
    return channel ? std::clamp(channel->m_decimals, 0, 9) : 2;
}

// --- the rules -----------------------------------------------------------------------------------

bool CdgGraph::Choose(int target, CjeChannel* channel) {
    // Refuses null and unlisted channels before anything is touched, so after a successful choice
    // the current item has a working copy.
    if (!ItemOf(channel))
        return false;
    switch (target) {
    case kLeft:
        m_params.left[0] = channel;
        break;
    case kRight:
        m_params.right[0] = channel;
        break;
    case kX:
        m_params.x[0] = channel;
        break;
    // The kItem target reaches this branch: no axis changes, only the current item below.
    default:
        break;
    }
    // A channel put on an axis also becomes the current item, so the limit boxes move to it at the
    // next refresh.
    m_current = channel;
    return true;
}

void CdgGraph::SetFormat(int position) {
    int item = 0;
    // The index into kPickedFormats is the item this call delivers, not the raw menu position; it
    // must lie within 0 to 4.
    CcmFormat::ItemFromFormat(item, position);
    m_params.format = kPickedFormats[item];
}

void CdgGraph::SetPaneLayout(int layout) {
    // Out-of-range layouts are pulled in, 7 to 3 and -1 to 0. Going back to layout 0 does not
    // bring back a second axis that an earlier layout removed.
    m_params.paneLayout = std::clamp(layout, 0, 3);
    if (m_params.paneLayout != 0)
        m_params.format = WithoutSecondAxis(m_params.format);
}

void CdgGraph::SetJoinStyle(int style) {
    int item = 0;
    CcmJoinStyle::ItemFromStyle(item, style);
    m_params.joinStyle = item;
}

// The remainder of a negative number is negative in C++, hence the second addition of 3. From 2
// the step gives 0; from -5 it gives -4 % 3 = -1, then -1 + 3 = 2.
void CdgGraph::CyclePointSize() {
    // A damaged file may hold any value; the cycle comes back to 0, 1 and 2.
    m_params.pointSize = ((m_params.pointSize + 1) % 3 + 3) % 3;
}

void CdgGraph::ToggleJoinOrder() {
    m_params.joinInTimeOrder = !m_params.joinInTimeOrder;
}

// Only the first left slot and the first X slot trade places; the current item stays the same
// channel. ExchangeData disables the button while X holds an item or time channel.
void CdgGraph::SwapXAndY() {
    std::swap(m_params.left[0], m_params.x[0]);
}

void CdgGraph::FullScale() {
    if (GraphItemLimits* item = Current())
        item->limits = item->channel->GetScale().GetDefaultRange();
}

void CdgGraph::AutoScale() {
    GraphItemLimits* item = Current();
    if (!item)
        return;
    // The data range may come descending, so its ends are sorted first. The lower end is rounded
    // down and the upper up, so rounding cannot cut off data: with one decimal, 0.23 to 4.71
    // becomes 0.2 to 4.8.
    const CjeMinMaxReal data = CjeScale::ChannelDataRange(*item->channel);
    const int decimals = Decimals(item->channel);
    item->limits.Set(RoundDecimalsByMode(std::min(data.min, data.max), decimals, kRoundFloor),
                     RoundDecimalsByMode(std::max(data.min, data.max), decimals, kRoundCeiling));
}

void CdgGraph::CopyLimits() {
    GraphItemLimits* item = Current();
    // The source is the first left axis's working copy, so limits edited in this dialog but not
    // yet accepted are what gets copied.
    const GraphItemLimits* first = ItemOf(m_params.left[0]);
    if (item && first)
        item->limits = first->limits;
}

void CdgGraph::CopyOrigin() {
    GraphItemLimits* item = Current();
    const GraphItemLimits* first = ItemOf(m_params.left[0]);
    // Copying an axis onto itself is left out, because the calculation could only add rounding
    // errors to its limits.
    if (!item || !first || item == first)
        return;
    const double lower = first->limits.min;
    const double upper = first->limits.max;
    // An axis without a span has no place for zero to copy.
    if (upper == lower || !std::isfinite(upper - lower))
        return;
    const double span = item->limits.max - item->limits.min;
    // Scales the source's lower limit by the ratio of the spans. With a first axis of -2 to 8 and
    // a current span of 50, from is 50 * -2 / 10 = -10, giving -10 to 40: zero lies a fifth of the
    // way up on both.
    const double from = span * lower / (upper - lower);
    // Dividing by a very small source span can overflow; the old limits then stay as they are.
    if (!std::isfinite(from) || !std::isfinite(from + span))
        return;
    item->limits.Set(from, from + span);
}

// Resets the limits of all working copies, not just the current one, while typed names and units
// stay. The axis channels are then chosen anew from the numeric channels.
void CdgGraph::Defaults() {
    for (GraphItemLimits& item : m_items)
        item.limits = item.channel->GetScale().GetDefaultRange();
    if (m_system)
        m_params.AutoChooseAll(ChannelsOf(m_system->GetNumeric()));
}

bool CdgGraph::KeepsSymmetric() const {
    if (!ValuesFromZero(m_params.format))
        return false;
    return m_current && m_current != m_params.x[0] && !m_current->IsItemOrTimeChannel();
}

void CdgGraph::StepUpper(int step) {
    GraphItemLimits* item = Current();
    if (!item || step == 0)
        return;
    CjeMinMaxReal& l = item->limits;
    // The step size depends on the span before the change, and only the sign of step counts. The
    // channel's decimals go in too, so the result suits the displayed precision.
    l.max = NextNiceValue(l.max, l.max - l.min, step > 0, Decimals(item->channel));
    if (KeepsSymmetric())
        l.min = -l.max;
}

// Moves the lower limit alone, even in the formats where StepUpper mirrors the range. A range made
// lopsided here becomes symmetric again at the next upper step: an upper limit of 12 sets the
// lower to -12.
void CdgGraph::StepLower(int step) {
    GraphItemLimits* item = Current();
    if (!item || step == 0)
        return;
    CjeMinMaxReal& l = item->limits;
    l.min = NextNiceValue(l.min, l.max - l.min, step > 0, Decimals(item->channel));
}

bool CdgGraph::CheckAxes() const {
    return m_params.CheckAxes(m_params.left[0], m_params.right[0], m_params.x[0]);
}

// Runs before CopyBack, while each channel still has its old normal range to compare with. A range
// that was 10 to 0 from the start stays descending, but 5 to 1 typed over another range becomes 1
// to 5. The swap comes before the minimum span is enforced.
void CdgGraph::Settle() {
    for (GraphItemLimits& item : m_items) {
        // Limits typed the wrong way round are taken in order: the boxes are named Lower and
        // Upper, and an axis turned upside down by a slip is not what was asked for. A range
        // the channel already had descending stays so.
        if (item.limits.min > item.limits.max &&
            !item.limits.Equals(item.channel->GetScale().GetNormalRange()))
            item.limits.Swap();
        item.channel->GetScale().EnsureMinimumSpan(item.limits);
    }
    // A layout with fewer panes can leave the active pane beyond the last one; the first pane
    // takes over.
    if (m_params.activePane < 0 || m_params.activePane >= m_params.GetLayoutCount())
        m_params.activePane = 0;
    // Zooming is switched off on every OK, even when no limit was changed.
    m_params.zoomView = false;
}

// --- the window ----------------------------------------------------------------------------------

BOOL CdgGraph::OnInitDialog() {
    // The controls are attached before the base class runs, since ShowLabels and ShowPictures skip
    // any control without a window handle and a first fill would pass them by.
    for (std::size_t k = 0; k < m_labels.size(); ++k)
        m_labels[k].SubclassDlgItem(static_cast<UINT>(kLabelIds[k]), this);
    for (std::size_t k = 0; k < m_arrows.size(); ++k) {
        m_arrows[k].SubclassDlgItem(static_cast<UINT>(kArrowIds[k]), this);
        m_arrows[k].m_leftAligned = kArrowIds[k] == IDC_GRAPH_ITEM;
    }
    for (std::size_t k = 0; k < m_pictures.size(); ++k)
        m_pictures[k].SubclassDlgItem(static_cast<UINT>(kPictureIds[k]), this);
    // Setting the text of an edit box sends EN_CHANGE. The flag keeps OnNameTyped and OnUnitsTyped
    // from taking the initial fill for typing.
    m_loading = true;
    CaaDialog::OnInitDialog();
    m_loading = false;
    // Tips are optional: if the window cannot be created the dialog works on without them, and
    // PreTranslateMessage checks the handle for that reason.
    if (m_tips.Create(this)) {
        CxxMsg& texts = CxxMessages();
        for (std::size_t k = 0; k < m_labels.size(); ++k)
            m_tips.AddTool(&m_labels[k], texts.GetText(kTipIds[k]).c_str());
        m_tips.Activate(TRUE);
    }
    return TRUE;
}

BOOL CdgGraph::PreTranslateMessage(MSG* pMsg) {
    // The tip control sees the mouse only through the messages relayed here, and they must be
    // relayed before the base class may consume them.
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(pMsg);
    return CaaDialog::PreTranslateMessage(pMsg);
}

void CdgGraph::ShowPictures() {
    // The order must match kPictureIds: format, panes, join style.
    const UINT pictures[] = {kFormatPictures[PositionOfFormat(m_params.format)],
                             PictureOf(kPanePictures, m_params.paneLayout),
                             PictureOf(kJoinPictures, m_params.joinStyle)};
    for (std::size_t k = 0; k < m_pictures.size(); ++k)
        if (m_pictures[k].m_hWnd && m_pictures[k].LoadBitmap(pictures[k], false, 1))
            m_pictures[k].Invalidate(FALSE);
}

void CdgGraph::ShowLabels() {
    // The order must match kLabelIds. The labels get the dialog's namer, so they show working
    // names and units in place of the channel's stored ones.
    CjeChannel* const shown[] = {m_params.left[0], m_params.right[0], m_params.x[0]};
    for (std::size_t k = 0; k < m_labels.size(); ++k)
        if (m_labels[k].m_hWnd)
            m_labels[k].SetChannel(shown[k], &m_namer);
    // The current item by its symbol; one without a symbol by the name it has now.
    CxxTString item;
    if (m_current) {
        item = m_current->GetSymbol();
        if (item.empty())
            item = m_namer.GetName(m_current);
    }
    CdgSetTextIfChanged(this, IDC_GRAPH_ITEM, item);
    if (CWnd* item = GetDlgItem(IDC_GRAPH_ITEM))
        item->Invalidate(FALSE);
}

void CdgGraph::ExchangeData(DialogExchange& dx) {
    CxxMsg& texts = CxxMessages();
    DDX_TextMax(dx, IDC_GRAPH_TITLE, m_params.title, kTitleLength);
    // Pictures and button texts only mirror the state; they are changed by commands, so there is
    // nothing to read back when saving.
    if (!dx.Saving()) {
        ShowPictures();
        const int size = std::clamp(m_params.pointSize, 0, 2);
        CdgSetTextIfChanged(this, IDC_GRAPH_POINT_SIZE, texts.GetText(kPointTexts[size]));
        CdgSetTextIfChanged(
            this, IDC_GRAPH_JOIN_ORDER,
            texts.GetText(m_params.joinInTimeOrder ? IDS_GRAPH_ORDER_TIME : IDS_GRAPH_ORDER_X));
    }
    // DDX_Check works on int, so the flags pass through local copies. When showing, the copies
    // return unchanged; when saving, they carry the ticks back.
    int labels = m_params.labels ? 1 : 0;
    int scales = m_params.scales ? 1 : 0;
    int grid = m_params.grid ? 1 : 0;
    int autoScale = m_params.autoScaleWhileLogging ? 1 : 0;
    DDX_Check(dx.pDX, IDC_GRAPH_LABELS, labels);
    DDX_Check(dx.pDX, IDC_GRAPH_SCALES, scales);
    DDX_Check(dx.pDX, IDC_GRAPH_GRID, grid);
    DDX_Check(dx.pDX, IDC_GRAPH_AUTO_LOGGING, autoScale);
    m_params.labels = labels != 0;
    m_params.scales = scales != 0;
    m_params.grid = grid != 0;
    m_params.autoScaleWhileLogging = autoScale != 0;

    GraphItemLimits* item = Current();
    for (int id : {IDC_GRAPH_NAME, IDC_GRAPH_UNITS, IDC_GRAPH_LOWER, IDC_GRAPH_UPPER, IDC_GRAPH_LOWER_SPIN,
                   IDC_GRAPH_UPPER_SPIN, IDC_GRAPH_FULL_SCALE, IDC_GRAPH_AUTO_SCALE, IDC_GRAPH_COPY_LIMITS,
                   IDC_GRAPH_COPY_ORIGIN})
        CdgEnableControl(this, id, item != nullptr);
    // Saving writes into whatever item is current at this moment. If m_current moved first, the
    // typed name and limits would land on the wrong channel.
    if (item) {
        if (dx.Saving()) {
            GetDlgItemText(this, IDC_GRAPH_NAME, item->name);
            GetDlgItemText(this, IDC_GRAPH_UNITS, item->units);
        } else {
            CdgSetTextIfChanged(this, IDC_GRAPH_NAME, item->name);
            CdgSetTextIfChanged(this, IDC_GRAPH_UNITS, item->units);
        }
        const int decimals = Decimals(item->channel);
        CdgExchangeReal(dx, IDC_GRAPH_LOWER, item->limits.min, decimals);
        CdgExchangeReal(dx, IDC_GRAPH_UPPER, item->limits.max, decimals);
    }
    if (dx.Saving())
        return;
    ShowLabels();
    // The right axis controls are usable only in formats that have a second axis, so a change of
    // format or pane layout takes effect here at the next refresh.
    const bool right = m_params.IsStyle2Or4();
    CdgEnableControl(this, IDC_GRAPH_RIGHT_PICK, right);
    CdgEnableControl(this, IDC_GRAPH_RIGHT_LABEL, right);
    CdgEnableControl(this, IDC_GRAPH_SWAP, !(m_params.x[0] && m_params.x[0]->IsItemOrTimeChannel()));
}

template <class Change>
void CdgGraph::Edit(Change change) {
    // The save comes first so that typed values reach the old current item before change() may
    // move m_current. If a box holds an unreadable number, the change is dropped and the typed
    // text stays for correction.
    if (!UpdateData(TRUE))
        return;
    change();
    UpdateData(FALSE);
}

// --- the pickers ---------------------------------------------------------------------------------

void CdgGraph::PopChannelPicker(int target, int buttonId) {
    // Typed values are stored before the menu opens, so the picker names the channels with the
    // texts now in the boxes.
    if (!m_system || !UpdateData(TRUE))
        return;
    // One picker object serves all four arrows, so entries and filters of its last use must go
    // first.
    m_channelPicker.Clear();
    m_channelPicker.ResetFilters();
    // The Y axes offer the value channels; the X axis and the current item every numeric one.
    m_channelPicker.m_objects =
        target == kLeft || target == kRight ? &m_system->GetValues() : &m_system->GetNumeric();
    m_channelPicker.m_labels = &m_namer;
    // Indexed by target, so the order must follow kLeft, kRight, kX, kItem, and only these four
    // targets may be passed in.
    CjeChannel* const checked[] = {m_params.left[0], m_params.right[0], m_params.x[0], m_current};
    m_channelPicker.m_checked = checked[target];
    m_channelPicker.SetPositionAtItem(this, buttonId);
    // Set before tracking starts, because OnPicked reads it to learn which slot the choice is for.
    m_pickerTarget = target;
    if (m_channelPicker.Build())
        m_channelPicker.Track();
}

template <class Menu>
void CdgGraph::PopPicture(Menu& menu, int buttonId, int current) {
    if (!UpdateData(TRUE))
        return;
    menu.Clear();
    menu.SetPositionAtItem(this, buttonId);
    m_pickerTarget = buttonId == IDC_GRAPH_FORMAT ? kFormat : buttonId == IDC_GRAPH_PANES ? kPanes : kJoin;
    if (!menu.Build())
        return;
    // The tick is set by command id, so the entries must have been built by now. A negative
    // position ticks the first entry.
    menu.CheckMenuItem(static_cast<UINT>(menu.m_nFirstId + std::max(current, 0)), MF_BYCOMMAND | MF_CHECKED);
    menu.Track();
}

void CdgGraph::OnPicked(UINT id) {
    CaaPopupMenu* tracked = CaaPopupMenu::GetTrackedMenu();
    if (!tracked)
        return;
    // Entry ids count up from the menu's first id, so the difference is the position. The pickers
    // share one id range, and only the tracked menu tells which of them was used.
    const int position = static_cast<int>(id) - tracked->m_nFirstId;
    if (tracked == &m_channelPicker) {
        CjeSOB* object = nullptr;
        if (m_channelPicker.GetChannelAt(object, position))
            Edit([&] { Choose(m_pickerTarget, dynamic_cast<CjeChannel*>(object)); });
    } else if (tracked == &m_formatPicker) {
        Edit([&] { SetFormat(position); });
    } else if (tracked == &m_panesPicker) {
        Edit([&] { SetPaneLayout(position); });
    } else if (tracked == &m_joinPicker) {
        Edit([&] { SetJoinStyle(position); });
    }
}

void CdgGraph::OnNameTyped() {
    // The name shows on the label buttons as it is typed.
    if (m_loading)
        return;
    // Only this one text is read and only the labels are refreshed; a full UpdateData would also
    // parse limit boxes that may be half typed.
    if (GraphItemLimits* item = Current()) {
        GetDlgItemText(this, IDC_GRAPH_NAME, item->name);
        ShowLabels();
    }
}

void CdgGraph::OnUnitsTyped() {
    if (m_loading)
        return;
    if (GraphItemLimits* item = Current()) {
        GetDlgItemText(this, IDC_GRAPH_UNITS, item->units);
        ShowLabels();
    }
}

// --- commands ------------------------------------------------------------------------------------

BOOL CdgGraph::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    const UINT command = static_cast<UINT>(id);
    // Tested first because a menu choice carries the same notification code, 0, as a button click.
    // Without a tracked menu such an id is treated like any other command.
    if (command >= kPickerFirstId && command < kPickerFirstId + kPickerMaxEntries &&
        CaaPopupMenu::GetTrackedMenu()) {
        OnPicked(command);
        return TRUE;
    }
    if (id == IDC_GRAPH_NAME && code == EN_CHANGE) {
        OnNameTyped();
        return TRUE;
    }
    if (id == IDC_GRAPH_UNITS && code == EN_CHANGE) {
        OnUnitsTyped();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_GRAPH_LEFT_LABEL:
        // A label click only changes which channel is edited. For an empty axis the current item
        // becomes null and the limit controls go grey.
        Edit([&] { m_current = m_params.left[0]; });
        return TRUE;
    case IDC_GRAPH_RIGHT_LABEL:
        Edit([&] { m_current = m_params.right[0]; });
        return TRUE;
    case IDC_GRAPH_X_LABEL:
        Edit([&] { m_current = m_params.x[0]; });
        return TRUE;
    case IDC_GRAPH_LEFT_PICK:
        PopChannelPicker(kLeft, id);
        return TRUE;
    case IDC_GRAPH_RIGHT_PICK:
        PopChannelPicker(kRight, id);
        return TRUE;
    case IDC_GRAPH_X_PICK:
        PopChannelPicker(kX, id);
        return TRUE;
    case IDC_GRAPH_ITEM:
        PopChannelPicker(kItem, id);
        return TRUE;
    case IDC_GRAPH_FORMAT:
        PopPicture(m_formatPicker, id, PositionOfFormat(m_params.format));
        return TRUE;
    case IDC_GRAPH_PANES:
        PopPicture(m_panesPicker, id, m_params.paneLayout);
        return TRUE;
    case IDC_GRAPH_JOIN_STYLE:
        PopPicture(m_joinPicker, id, m_params.joinStyle);
        return TRUE;
    case IDC_GRAPH_SWAP:
        Edit([&] { SwapXAndY(); });
        return TRUE;
    case IDC_GRAPH_POINT_SIZE:
        Edit([&] { CyclePointSize(); });
        return TRUE;
    case IDC_GRAPH_JOIN_ORDER:
        Edit([&] { ToggleJoinOrder(); });
        return TRUE;
    case IDC_GRAPH_FULL_SCALE:
        Edit([&] { FullScale(); });
        return TRUE;
    case IDC_GRAPH_AUTO_SCALE:
        Edit([&] { AutoScale(); });
        return TRUE;
    case IDC_GRAPH_COPY_LIMITS:
        Edit([&] { CopyLimits(); });
        return TRUE;
    case IDC_GRAPH_COPY_ORIGIN:
        Edit([&] { CopyOrigin(); });
        return TRUE;
    case IDC_GRAPH_DEFAULTS:
        Edit([&] { Defaults(); });
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}

BOOL CdgGraph::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == UDN_DELTAPOS &&
        (header->idFrom == IDC_GRAPH_UPPER_SPIN || header->idFrom == IDC_GRAPH_LOWER_SPIN)) {
        const int step = CdgSpinStep(header);
        if (step != 0) {
            const bool upper = header->idFrom == IDC_GRAPH_UPPER_SPIN;
            // Edit stores the boxes first, so the step starts from a number just typed, not from
            // the last one shown.
            Edit([&] {
                if (upper)
                    StepUpper(step);
                else
                    StepLower(step);
            });
        }
        // A nonzero result to UDN_DELTAPOS stops the spin from moving its own position, so it does
        // not run into an end of its range. The message is answered this way even when the step is
        // 0.
        if (result)
            *result = 1;
        return TRUE;
    }
    return CaaDialog::OnNotify(wParam, lParam, result);
}

void CdgGraph::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (!CheckAxes()) {
        // The dialog stays open after a clash, with the current state shown again for correction.
        UpdateData(FALSE);
        return;
    }
    // Settling must come before the dialog ends, because Run copies the members out right after
    // DoModal returns.
    Settle();
    EndDialog(IDOK);
}
