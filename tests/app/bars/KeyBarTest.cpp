// The Key bar over a document's channels: how many slots and arrows it shows, scrolling,
// what a click or right click on a slot does, and refills while hidden.
#include "app/bars/CbarKey.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/parts/CjeDialog.h"
#include "resources/resource.h"
#include "tests/app/bars/PanelDocFixture.h"

#include <algorithm>

namespace {

// Drives the Key bar by calling its handlers directly and reading back the slots it filled. The
// fixture first puts the bar on a shown frame, because a hidden bar refuses to refill. A test then
// adds channels to the document, calls Refill to bring them into the slots, and may scroll. From
// there the channel behind a slot is the first shown plus the slot number.
class KeyBar : public PanelDocFixture {
protected:
    KeyBar() {
        EXPECT_TRUE(key.Create(&frame));
        frame.ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }
    // Runs before the base fixture is torn down, so the bar's window goes while its frame still
    // exists.
    ~KeyBar() override { key.DestroyWindow(); }
    // Tests the window's own style bit, so a hidden parent does not make a shown arrow count as
    // hidden.
    bool Shown(CWnd& wnd) { return (wnd.GetStyle() & WS_VISIBLE) != 0; }
    std::u16string SlotSymbol(int slot) { return key.m_slots.GetSlot(slot).m_data.headText; }
    // The cast is unchecked: the document's monitor has to be a CjeMonitor.
    CjeMonitor& Monitor() { return static_cast<CjeMonitor&>(doc->GetMonitor()); }

    CbarKey key{site};
};

TEST_F(KeyBar, TwentyFiveChannelsScrollThroughTwentySlots) {
    AddChannels(25);
    ASSERT_TRUE(key.Refill());
    EXPECT_EQ(key.m_slots.GetCount(), 20);
    EXPECT_EQ(key.GetChannelCount(), 25);
    EXPECT_FALSE(Shown(key.m_up));
    EXPECT_TRUE(Shown(key.m_down));
    EXPECT_EQ(SlotSymbol(0), u"A0");

    key.OnCommand(CbarKey::kDown, 0);
    EXPECT_EQ(key.GetFirstShown(), 1);
    EXPECT_EQ(SlotSymbol(0), u"A1");
    EXPECT_EQ(SlotSymbol(19), u"A20");
    EXPECT_TRUE(Shown(key.m_up) && Shown(key.m_down));

    // One step is already made, so ten more would reach 11; the scroll stops at 25 - 20 = 5, where
    // slot 19 holds the last channel.
    for (int i = 0; i < 10; ++i)
        key.OnCommand(CbarKey::kDown, 0);
    EXPECT_EQ(key.GetFirstShown(), 5) << "the end of the list stops the scroll";
    EXPECT_TRUE(Shown(key.m_up));
    EXPECT_FALSE(Shown(key.m_down));

    // Fewer channels pull the first shown back; with all of them in view no arrow shows.
    for (int i = 0; i < 8; ++i)
        doc->GetSys()->RemoveSOB(channels[static_cast<std::size_t>(24 - i)], true);
    // 25 - 8 = 17 channels fit the 20 slots, so the first shown has to go from 5 back to 0.
    key.Refill();
    EXPECT_EQ(key.GetFirstShown(), 0);
    EXPECT_EQ(key.m_slots.GetCount(), 17);
    EXPECT_FALSE(Shown(key.m_up) || Shown(key.m_down));
    // Button ids start at 35170 and text ids at 35190, so twenty slots use 35170 to 35189 without
    // meeting the texts.
    EXPECT_EQ(key.m_slots.GetSlot(0).m_button.GetDlgCtrlID(), 35170);
    EXPECT_EQ(key.m_slots.GetSlot(16).m_text.GetDlgCtrlID(), 35190 + 16);
}

TEST_F(KeyBar, WithoutChannelsTheBarShrinksToFourScrollBarWidths) {
    key.Refill();
    EXPECT_EQ(key.m_slots.GetCount(), 0);
    CRect client;
    key.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 4 * GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(key.m_sizeDefault, CSize(client.Width(), client.Height()));
    EXPECT_EQ(key.CalcFixedLayout(TRUE, TRUE), CSize(32767, key.m_sizeDefault.cy));
    EXPECT_EQ(key.CalcFixedLayout(FALSE, TRUE), key.m_sizeDefault);
}

TEST_F(KeyBar, RightClickOpensTheMenuOfTheChannelUnderTheSlot) {
    AddChannels(25);
    key.Refill();
    // After two steps slot 2 shows channel 4 and slot 0 shows channel 2.
    key.OnCommand(CbarKey::kDown, 0);
    key.OnCommand(CbarKey::kDown, 0);
    CWnd& third = key.m_slots.GetSlot(2).m_text;
    CPoint at(4, 4);
    // The context menu handler takes screen coordinates.
    third.ClientToScreen(&at);
    key.OnContextMenu(&third, at);
    EXPECT_EQ(doc->GetContextChannel(), channels[4]);

    // The same click at the bar itself, over the slot's button.
    CRect button;
    key.m_slots.GetSlot(0).m_button.GetWindowRect(&button);
    // With the bar itself as the window, only the point can tell which slot was meant.
    key.OnContextMenu(&key, button.CenterPoint());
    EXPECT_EQ(doc->GetContextChannel(), channels[2]);

    // Following a running log, the channel's value setter opens instead of its menu.
    static CjeSOB* setFor = nullptr;
    // setFor is static, so the lambda can write it without a capture.
    seams.dialogs.valueSetter = [](CjeDialog&, CjeSOB* object, bool, void*, int, double) {
        setFor = object;
        return std::unique_ptr<CjeValueWindow>();
    };
    Monitor().source = 1;
    key.OnContextMenu(&third, at);
    seams.dialogs.valueSetter = nullptr;
    EXPECT_EQ(setFor, channels[4]);
    // Still the channel of the previous click; a menu would have made it channels[4].
    EXPECT_EQ(doc->GetContextChannel(), channels[2]) << "no menu this time";
}

TEST_F(KeyBar, SlotButtonTogglesTheChannelAndRefillsOrLeavesItToTheViews) {
    AddChannels(3);
    key.Refill();
    ASSERT_TRUE(key.m_slots.GetSlot(1).m_data.active);

    key.OnCommand(CbarKey::kFirstButton + 1, 0);
    EXPECT_FALSE(channels[1]->m_displayed);
    EXPECT_FALSE(key.m_slots.GetSlot(1).m_data.active) << "an idle monitor refills at once";

    Monitor().source = 2;
    // Drops what the first click left behind, so the checks below see the second click alone.
    owner.hints.clear();
    owner.parts.clear();
    doc->m_modified = false;
    key.OnCommand(CbarKey::kFirstButton + 1, 0);
    EXPECT_TRUE(channels[1]->m_displayed);
    EXPECT_TRUE(doc->IsModified());
    bool told = false;
    // hints and parts run in parallel: the same index must match in both.
    for (std::size_t i = 0; i < owner.hints.size(); ++i)
        told = told || (owner.hints[i] == CjeHint::AxisChannelChanged && owner.parts[i] == &key);
    EXPECT_TRUE(told) << "the views hear of it with the Key bar as the hint's object";
    // The slot keeps the state of the first click although the channel is displayed again.
    EXPECT_FALSE(key.m_slots.GetSlot(1).m_data.active) << "the views refill it in their time";
}

TEST_F(KeyBar, RefillWhileHiddenDoesNothing) {
    AddChannels(3);
    // The last FALSE asks for no delay, so the bar is hidden before Refill is called.
    frame.ShowControlBar(&key, FALSE, FALSE);
    EXPECT_FALSE(key.Refill());
    EXPECT_EQ(key.m_slots.GetCount(), 0);
    frame.ShowControlBar(&key, TRUE, FALSE);
    EXPECT_TRUE(key.Refill());
    EXPECT_EQ(key.m_slots.GetCount(), 3);
}

TEST_F(KeyBar, TextsForSlotsFollowTheChannelShownThere) {
    AddChannels(25);
    key.Refill();
    key.OnCommand(CbarKey::kDown, 0);
    CxxTString text;
    ASSERT_TRUE(key.GetControlText(CbarKey::kFirstButton, text));
    EXPECT_NE(text.find(u"A1"), CxxTString::npos) << "slot 0 shows the second channel";
    ASSERT_TRUE(key.GetControlText(CbarKey::kFirstName + 2, text));
    EXPECT_NE(text.find(u"A3"), CxxTString::npos);
    // Slots run from 0 to 19, so this id is one past the last name.
    EXPECT_FALSE(key.GetControlText(CbarKey::kFirstName + 20, text));
    EXPECT_FALSE(key.GetControlText(CbarKey::kUp, text));
    // The slots are still filled, yet without a document even a valid id gives no text.
    site.doc = nullptr;
    EXPECT_FALSE(key.GetControlText(CbarKey::kFirstButton, text));
}

TEST_F(KeyBar, Screenshot) {
    AddChannels(6);
    // Set before the refill, so the picture includes a slot that is switched off.
    channels[2]->m_displayed = false;
    channels[0]->SetName(u"Temperature");
    frame.FloatControlBar(&key, CPoint(100, 100), CBRS_ALIGN_LEFT);
    key.Refill();
    // Lets pending paint messages through before the bar is captured.
    AfxPumpWaitingMessages();
    SaveBarScreenshot(key, "upex-key-bar");
    EXPECT_EQ(key.m_slots.GetCount(), 6);
}

} // namespace
