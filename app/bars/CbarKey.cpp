/*
 * Shows a window of at most kMaxSlots channels onto the document's channel list, starting at
 * m_firstShown. Refill reads the list, makes the slots, corrects the scroll position and fills the
 * slots, then hands over to Layout, which sizes the bar around them. Clicks, tips and menus turn a
 * control id or a hit back into a slot index and add m_firstShown to find the channel, so that
 * offset must fit the slots on display. Document and channel are looked up anew each time and not
 * kept.
 */
#include "app/bars/CbarKey.h"

#include "app/bars/CbarPanel.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <tuple>

namespace {

// The Digits bar, which a click on a name shows or hides.
constexpr UINT kDigitsBar = 8;

CjeChannelList* KeyList(CjeDoc* doc) {
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    return sys ? &sys->GetColumns() : nullptr;
}

CjePanel* PanelOf(CjeDoc* doc) {
    return doc ? dynamic_cast<CjePanel*>(&doc->GetPanel()) : nullptr;
}

// The child's window rectangle in the parent's client coordinates; an empty one while the child
// has no window, so Layout can measure with it at any time.
CRect KeyRectIn(const CWnd& parent, const CWnd& child) {
    CRect rect(0, 0, 0, 0);
    if (!child.m_hWnd)
        return rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

CbarKey::~CbarKey() {
    m_slots.DestroyAll();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CbarKey::Create(CWnd* pParentWnd) {
    const CxxTString caption = CxxMessages().GetText(IDS_KEY_BAR);
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER;
    if (!CreateBar(pParentWnd, style, kBarId, Kind::Docking, caption.empty() ? u"Key" : caption.c_str()))
        return FALSE;
    EnableDocking(0);
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    const RECT none{0, 0, 0, 0};
    for (auto [button, id, bitmap] : {std::tuple{&m_up, kUp, static_cast<UINT>(IDB_KEY_UP)},
                                      std::tuple{&m_down, kDown, static_cast<UINT>(IDB_KEY_DOWN)}}) {
        if (!button->Create(u"", buttonStyle, none, this, id) || !button->LoadMappedBitmaps(bitmap))
            return FALSE;
        button->SizeToBitmap();
        button->m_repeat.m_commandId = id;
        button->m_repeat.m_toParent = true; // the bar scrolls, not the main window
    }
    return TRUE;
}

CSize CbarKey::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    if (bStretch)
        m_sizeFixedLayout = bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    else
        m_sizeFixedLayout = m_sizeDefault;
    return m_sizeFixedLayout;
}

// Positions count from the start of the whole list, so callers add m_firstShown to a slot index
// first. The range is checked against the list as it is now, which may be shorter than
// m_channelCount from the last refill.
CjeChannel* CbarKey::ChannelAt(int position) const {
    CjeChannelList* list = KeyList(m_site.CurrentDocument());
    if (!list || position < 0 || position >= list->Count())
        return nullptr;
    return list->ChannelAt(position);
}

bool CbarKey::Scroll(int step) {
    // The last start that still fills every slot: 25 channels in 20 slots give 5, so a step of 1
    // from 5 is clamped back and reports no move. With no more channels than slots the limit is 0.
    const int limit = std::max(0, m_channelCount - m_slots.GetCount());
    const int next = std::clamp(m_firstShown + step, 0, limit);
    if (next == m_firstShown)
        return false;
    m_firstShown = next;
    return true;
}

bool CbarKey::Refill() {
    if (!m_hWnd || !IsVisible())
        return false;
    CjeChannelList* list = KeyList(m_site.CurrentDocument());
    m_channelCount = list ? list->Count() : 0;
    // The first slot's button gets kFirstButton and its name kFirstName; OnCommand and
    // GetControlText count back from these same ids.
    if (!m_slots.Create(std::min(m_channelCount, kMaxSlots), this, kFirstButton, kFirstName))
        return false;
    // A step of 0 only clamps. If the list shrank from 25 to 22 channels while m_firstShown was 5,
    // the limit is now 2 and the view moves back to 2, before channels are read from that offset.
    Scroll(0);
    for (int i = 0; i < m_slots.GetCount(); ++i) {
        CjeChannel* channel = list ? list->ChannelAt(m_firstShown + i) : nullptr;
        if (!channel)
            continue;
        CcbMonSlot& slot = m_slots.GetSlot(i);
        // Set only marks what differs from the slot's record, and ApplyChanges then acts on it, so
        // refilling with the same channels changes little.
        slot.m_data.Set(channel->m_displayed, false, static_cast<std::uint32_t>(channel->m_colour),
                        channel->GetSymbol(), channel->GetName());
        slot.ApplyChanges();
    }
    Layout();
    return m_slots.GetCount() > 0;
}

void CbarKey::Layout() {
    // Slots are capped at kMaxSlots, so the arrows come into play from the 21st channel on; the
    // slots then start below the up arrow.
    const bool scrolling = m_channelCount > m_slots.GetCount();
    const CRect up = KeyRectIn(*this, m_up);
    const CRect down = KeyRectIn(*this, m_down);
    const int top = scrolling ? up.Height() + 4 : 4;
    m_slots.Layout(this, 2, top);
    for (int i = 0; i < m_slots.GetCount(); ++i) {
        CcbMonSlot& slot = m_slots.GetSlot(i);
        slot.m_data.SetShown(true);
        slot.ApplyChanges();
    }

    CSize wanted;
    if (m_slots.GetCount() == 0) {
        wanted = CSize(4 * GetSystemMetrics(SM_CXVSCROLL), top + 2);
    } else {
        // The bar's size follows from where the last slot's text ended up, so the slots must be
        // laid out before this is read.
        const CRect last = KeyRectIn(*this, m_slots.GetSlot(m_slots.GetCount() - 1).m_text);
        wanted = CSize(last.right + 2, last.bottom + 2);
    }
    if (scrolling)
        wanted.cy += down.Height() + 2;
    CRect client;
    GetClientRect(&client);
    // Resized only on a real difference, as a refill often ends with the size it had.
    if (client.Size() != wanted)
        SetWindowPos(nullptr, 0, 0, wanted.cx, wanted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (scrolling) {
        m_up.SetWindowPos(nullptr, up.left, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Placed from the wanted height, which already includes the room added for this arrow, so
        // it sits 2 pixels above the bottom edge.
        m_down.SetWindowPos(nullptr, down.left, wanted.cy - 2 - down.Height(), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const int limit = std::max(0, m_channelCount - m_slots.GetCount());
        m_firstShown = std::clamp(m_firstShown, 0, limit);
        CbarPanel::ShowEnable(&m_up, m_firstShown > 0, true);
        CbarPanel::ShowEnable(&m_down, m_firstShown < limit, true);
    } else {
        CbarPanel::ShowEnable(&m_up, false, true);
        CbarPanel::ShowEnable(&m_down, false, true);
    }

    CRect window;
    GetWindowRect(&window);
    // The whole window, borders included, is what CalcFixedLayout reports. It must be stored
    // before the frame recalculates its layout, or the frame would be given the old size; an
    // unchanged size skips that work.
    if (window.Size() != m_sizeDefault) {
        m_sizeDefault = window.Size();
        // Floated, the bar's small frame must grow and shrink with it, or the last slots are cut.
        FitDockTo(m_sizeDefault);
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
    }
    Invalidate(TRUE);
}

bool CbarKey::GetControlText(UINT id, CxxTString& text) const {
    text.clear();
    CjeDoc* doc = m_site.CurrentDocument();
    CjePanel* panel = PanelOf(doc);
    // Ids map to slots by subtraction: 35193 is 23 as a button, which is out of range, and 3 as a
    // name. With m_firstShown at 2 it stands for the channel at position 5. The signed casts let
    // ids below a range come out negative and fail the test.
    const int button = static_cast<int>(id) - static_cast<int>(kFirstButton);
    const int name = static_cast<int>(id) - static_cast<int>(kFirstName);
    const bool isButton = button >= 0 && button < kMaxSlots;
    const bool isName = name >= 0 && name < kMaxSlots;
    if (!panel || (!isButton && !isName))
        return false;
    CjeChannel* channel = ChannelAt((isButton ? button : name) + m_firstShown);
    if (!channel)
        return false;
    CxxTString prompt;
    CxxTString tip;
    panel->GetChannelTexts(channel, isName, prompt, tip);
    text = prompt;
    if (!tip.empty()) {
        text += u"\n";
        text += tip;
    }
    return true;
}

void CbarKey::OnSlotButton(int slot) {
    CjeDoc* doc = m_site.CurrentDocument();
    CjeChannel* channel = slot >= 0 ? ChannelAt(slot + m_firstShown) : nullptr;
    if (!doc || !channel)
        return;
    // Read before the toggle, this picks who reacts: with source 0 the bar just refills itself,
    // otherwise the document is marked modified and its views are told, with this bar passed as
    // the changed part.
    const bool idle = doc->GetMonitor().GetSource() == 0;
    doc->GetSys()->ToggleShown(channel);
    if (idle) {
        Refill();
        return;
    }
    doc->SetModified();
    doc->UpdateAllViews(nullptr, CjeHint::AxisChannelChanged, CjeChangedPart{this});
}

void CbarKey::OnSlotName(int slot) {
    if (slot < 0 || slot >= kMaxSlots)
        return;
    // Without a frame as main window, or without that bar in it, the click does nothing.
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CControlBar* digits = frame ? frame->GetControlBar(kDigitsBar) : nullptr;
    if (digits)
        frame->ShowControlBar(digits, !digits->IsVisible(), FALSE);
}

BOOL CbarKey::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == kUp || id == kDown) {
        // A refill follows only a real move. At either end of the list the click is still answered
        // with TRUE, so it goes no further.
        if (Scroll(id == kUp ? -1 : 1))
            Refill();
        return TRUE;
    }
    if (id >= kFirstButton && id < kFirstButton + kMaxSlots) {
        OnSlotButton(static_cast<int>(id - kFirstButton));
        return TRUE;
    }
    if (id >= kFirstName && id < kFirstName + kMaxSlots) {
        OnSlotName(static_cast<int>(id - kFirstName));
        return TRUE;
    }
    return CControlBar::OnCommand(wParam, lParam);
}

void CbarKey::OnContextMenu(CWnd* pWnd, CPoint pos) {
    CjeDoc* doc = m_site.CurrentDocument();
    UINT id = 0;
    int index = -1;
    bool isButton = false;
    CjeChannel* channel = nullptr;
    // The index counts only after a successful hit; otherwise the channel stays null and the base
    // class handles the click.
    if (doc && m_slots.HitTest(pWnd, pos.x, pos.y, id, index, isButton))
        channel = ChannelAt(index + m_firstShown);
    POINT point{};
    if (!channel || !m_slots.MenuPoint(this, index, point)) {
        CControlBar::OnContextMenu(pWnd, pos);
        return;
    }
    CaaPopupMenu& menu = m_slots.m_menu;
    menu.Create();
    menu.SetPosition(this, point);
    if (doc->GetMonitor().GetSource() == 1) {
        // Following a running log: the value setter for the channel, at the slot.
        CPoint screen(point);
        ClientToScreen(&screen);
        if (auto* dialog = dynamic_cast<CjeDialog*>(&doc->GetDialog()))
            dialog->OpenValueSetter(channel, channel->GetMonitorSlot().reading.value, nullptr, 0);
        return;
    }
    // Tracked only if the document accepted the channel and put something in the menu, so no empty
    // menu pops up.
    if (doc->ShowObjectMenu(&menu, channel) && menu.GetMenuItemCount() > 0) {
        menu.m_pOwner = AfxGetMainWnd();
        menu.Track();
    }
}
