/*
 * Drives the digit readouts and the bars through a test document and checks what their slots then
 * hold. A test gives the channels' monitor slots readings, sets the monitor's flags and starts a
 * part or sends it a hint; the slots of DigitsBar and BarsBar show the result. The flags and
 * readings have to be in place first, because a change made to them directly is not seen until the
 * next hint or rebuild. The later tests write the digits part to a memory archive and read it
 * back, with the bytes trimmed by hand to stand for older layouts.
 */
#include "engine/acquisition/CjeDigits.h"

#include "core/CxxArchiveMem.h"
#include "engine/acquisition/CjeBars.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeMDigits.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "tests/engine/acquisition/PanelTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

class DigitsPart : public DisplayDoc {
protected:
    // Three channels with live values; the first one's x reading slot apart.
    void ThreeReadings() {
        // AddChannel also appends to the channels vector, so x sits at its front until it is
        // erased. Erasing it before Analyse keeps x's own slot out of the shown list: with
        // xTailShown off the tests count 3 readouts, with it on 4. It also makes channels[0] to
        // channels[2] name just the other three.
        x = AddChannel();
        AddChannels(3);
        channels.erase(channels.begin());
        Analyse(1);
        Monitor().xSlot = &x->GetMonitorSlot();
        for (CjeChannel* c : channels) {
            // Text and validity are set separately because the readout prints the text only while
            // textValid is true. The number in reading.value is left alone here; tests about bar
            // heights set it themselves.
            c->GetMonitorSlot().reading.SetText(u"1.5");
            c->GetMonitorSlot().reading.textValid = true;
        }
    }
    std::u16string ReadoutSymbol(int i) { return DigitsBar().GetSlot(i).m_symbol; }

    // Null until a test adds the channel. After ThreeReadings it is not in the channels vector,
    // while a test that adds it by hand also finds it at channels[0].
    CjeChannel* x = nullptr;
};

TEST_F(DigitsPart, XReadingComesFirstAndFollowsTheFlag) {
    ThreeReadings();
    Monitor().xTailShown = true;
    Digits().Start();
    // One readout for x and one for each of the other three channels, with x in slot 0 and the
    // others moved up by one.
    ASSERT_EQ(DigitsBar().GetSlotCount(), 4);
    EXPECT_EQ(ReadoutSymbol(0), x->GetSymbol());
    EXPECT_EQ(ReadoutSymbol(1), channels[0]->GetSymbol());
    EXPECT_EQ(Digits().ReadoutChannel(0), x);
    EXPECT_EQ(Digits().ReadoutChannel(1), channels[0]);
    // With four readouts the last index is 3, so 4 is the first one out of range and answers null.
    EXPECT_EQ(Digits().ReadoutChannel(4), nullptr);

    // The panel's x reading button switches the flag; both bars rebuild.
    Bars().Start();
    ASSERT_EQ(BarsBar().GetSlotCount(), 4);
    // Neither part is called here: the button alone has to reach both bars. That is why the bars
    // were started and counted at 4 beforehand, so that 3 afterwards can only come from the
    // button.
    Panel().OnMonitorButton();
    EXPECT_EQ(DigitsBar().GetSlotCount(), 3);
    EXPECT_EQ(BarsBar().GetSlotCount(), 3);
    EXPECT_EQ(ReadoutSymbol(0), channels[0]->GetSymbol());
    Panel().OnMonitorButton();
    EXPECT_EQ(DigitsBar().GetSlotCount(), 4);
    EXPECT_EQ(BarsBar().GetSlotCount(), 4);
}

// The x reading stands for its channel: the channel's own monitor slot, shown in the list
// too, does not give it a second readout or bar (the item channel read "n : Item" twice).
TEST_F(DigitsPart, TheXReadingIsNotRepeatedByItsChannelsOwnSlot) {
    x = AddChannel();
    AddChannels(2);
    Analyse(1); // every channel's slot listed and shown, the x channel's too
    Monitor().xSlot = &x->GetMonitorSlot();
    Monitor().xTailShown = true;
    Digits().Start();
    Bars().Start();
    // Three channels give three readouts, not four: x appears as the x reading, and its own listed
    // slot is passed over.
    ASSERT_EQ(DigitsBar().GetSlotCount(), 3);
    EXPECT_EQ(BarsBar().GetSlotCount(), 3);
    EXPECT_EQ(ReadoutSymbol(0), x->GetSymbol());
    EXPECT_EQ(ReadoutSymbol(1), channels[1]->GetSymbol());
    EXPECT_EQ(Digits().ReadoutChannel(1), channels[1]);
    EXPECT_EQ(Digits().ReadoutChannel(2), channels[2]);
    EXPECT_EQ(Digits().ReadoutChannel(3), nullptr);
    // channels[2] is the last of the three, so its text belongs in slot 2. If the refresh walked
    // the list without passing over x's own slot, the values would land one place off from the
    // labels.
    channels[2]->GetMonitorSlot().reading.SetText(u"7.5");
    channels[2]->GetMonitorSlot().reading.textValid = true;
    Digits().OnUpdate({CjeHint::RunningTick});
    EXPECT_EQ(DigitsBar().GetSlot(2).m_texts.value, u"7.5") << "values follow the same order";

    // Without the x reading the channel's own slot shows like any other.
    Panel().OnMonitorButton();
    // The count stays at 3 although the x reading is gone, since x's own listed slot is no longer
    // passed over and takes its place at the front.
    ASSERT_EQ(DigitsBar().GetSlotCount(), 3);
    EXPECT_EQ(BarsBar().GetSlotCount(), 3);
    EXPECT_EQ(ReadoutSymbol(0), x->GetSymbol());
    EXPECT_EQ(Digits().ReadoutChannel(0), x);
}

// The bars belong to the main window and outlive a document: one made or read afterwards
// shows its own readings, or none, never those of the document before.
TEST_F(DigitsPart, ANewOrReadDocumentReplacesTheReadingsOfTheOneBefore) {
    for (CjeHint hint : {CjeHint::NewDocument, CjeHint::DocumentLoaded}) {
        SCOPED_TRACE(HintNumber(hint));
        // Empties the vector for the second pass. Otherwise ThreeReadings would erase a channel
        // left from the first pass instead of the new x, and the indices would be wrong.
        channels.clear();
        ThreeReadings();
        Monitor().xTailShown = true;
        Digits().Start();
        Bars().Start();
        // Both bars have to be full before the hint is sent, or the zero counts below would prove
        // nothing.
        ASSERT_EQ(DigitsBar().GetSlotCount(), 4);
        ASSERT_EQ(BarsBar().GetSlotCount(), 4);

        // A document at rest: empty bars with their own titles.
        Monitor().source = 0;
        Digits().OnUpdate({hint});
        Bars().OnUpdate({hint});
        EXPECT_EQ(DigitsBar().GetSlotCount(), 0);
        EXPECT_EQ(BarsBar().GetSlotCount(), 0);

        // A document whose monitor analyses: its own readings.
        Monitor().source = 1;
        // With the flag off the new count is 3, which differs from the 4 shown before, so leftover
        // slots could not pass for fresh ones.
        Monitor().xTailShown = false;
        Digits().OnUpdate({hint});
        Bars().OnUpdate({hint});
        EXPECT_EQ(DigitsBar().GetSlotCount(), 3);
        EXPECT_EQ(BarsBar().GetSlotCount(), 3);
    }
}

TEST_F(DigitsPart, CtrlClickStepsTheReadoutsChannel) {
    ThreeReadings();
    // Source 2 is used because stepping is refused while the source is 1, as the next test shows.
    Monitor().source = 2;
    Monitor().xTailShown = true;
    Digits().Start();
    x->m_decimals = 1;
    CtrlDown() = true;
    // Slot 0 belongs to x while the x reading is shown, so x's decimals change: true steps them up
    // from 1 to 2, false back down to 1.
    Digits().OnCtrlClick(0, true);
    EXPECT_EQ(x->m_decimals, 2);
    Digits().OnCtrlClick(0, false);
    EXPECT_EQ(x->m_decimals, 1);
    Digits().OnCtrlClick(9, true); // no channel: nothing

    CtrlDown() = false;
    Digits().OnCtrlClick(0, true);
    EXPECT_EQ(x->m_decimals, 1) << "only with the Ctrl key down";
}

TEST_F(DigitsPart, CtrlClickDoesNothingWhileTheMonitorRunsLive) {
    ThreeReadings();
    Monitor().xTailShown = true;
    Monitor().source = 1;
    Digits().Start();
    // The key is down and slot 0 has a channel, so source 1 is the one condition left that can
    // hold the step back.
    CtrlDown() = true;
    x->m_decimals = 1;
    Digits().OnCtrlClick(0, true);
    EXPECT_EQ(x->m_decimals, 1);
}

TEST_F(DigitsPart, DeletingTheChannelShownAloneShowsAllReadings) {
    ThreeReadings();
    Monitor().xTailShown = false;
    // Choosing a channel reduces the bar to that single readout at once, without a call to Start.
    Digits().SetChannel(channels[1]);
    ASSERT_EQ(DigitsBar().GetSlotCount(), 1);
    EXPECT_EQ(ReadoutSymbol(0), channels[1]->GetSymbol());
    Digits().OnUpdate({CjeHint::ObjectDeleted, nullptr, channels[0]});
    EXPECT_EQ(Digits().GetChannel(), channels[1]) << "another channel goes";
    // Just the hint is sent; channels[1] itself is not deleted. The part lets go of its chosen
    // channel and shows the whole list again, which therefore still has 3 readouts and not 2.
    Digits().OnUpdate({CjeHint::ObjectDeleted, nullptr, channels[1]});
    EXPECT_EQ(Digits().GetChannel(), nullptr);
    EXPECT_EQ(DigitsBar().GetSlotCount(), 3);
}

TEST_F(DigitsPart, ValuesWithoutANumberShowNothing) {
    ThreeReadings();
    Monitor().xTailShown = false;
    // A reference to the slot's own reading, so the later SetText changes what the next tick will
    // see.
    CjeMonitorValue& reading = channels[1]->GetMonitorSlot().reading;
    reading.SetText(u"no data");
    reading.textValid = false;
    Digits().Start();
    EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.value, u"1.5");
    EXPECT_TRUE(DigitsBar().GetSlot(1).m_texts.value.empty());
    reading.SetText(u"invalid");
    channels[0]->GetMonitorSlot().reading.SetText(u"2.5");
    // The tick refreshes slots that are already built. Slot 0 takes its new text, while slot 1
    // stays empty although its text changed too, because that reading is still not valid.
    Digits().OnUpdate({CjeHint::RunningTick});
    EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.value, u"2.5");
    EXPECT_TRUE(DigitsBar().GetSlot(1).m_texts.value.empty());
}

// One row of flag settings with the label and unit text that slot 0 must then show.
struct LabelCase {
    bool showName;
    bool showUnit;
    int tool;
    const char16_t* label;
    const char16_t* unitText;
};

TEST_F(DigitsPart, LabelsAndUnitsFollowTheMenuFlags) {
    ThreeReadings();
    channels[0]->SetUnits(u"m");
    Monitor().xTailShown = false;
    Monitor().source = 2;
    // The first two rows show that showName true gives the symbol alone, A1, and false gives
    // symbol and name, A1 : v1. The last two show that tool 512 adds its word to the long label
    // and not to the short one. The unit text is empty in both rows that have showUnit set.
    const LabelCase cases[] = {
        {true, false, 0, u"A1", u"m"},
        {false, false, 0, u"A1 : v1", u"m"},
        {false, true, 512, u"A1 : v1 average", u""},
        {true, true, 512, u"A1", u""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.label));
        Cursor().toolMode = c.tool;
        Digits().m_showName = c.showName;
        Digits().m_showUnit = c.showUnit;
        // The flags and the tool mode are written straight into their fields, which sends no hint,
        // so the slots keep their old texts until Rebuild reads the fields again.
        Digits().Rebuild();
        EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.label, c.label);
        EXPECT_EQ(DigitsBar().GetSlot(0).m_texts.unitText, c.unitText);
        EXPECT_EQ(DigitsBar().m_nameFlag, c.showName);
    }
}

TEST_F(DigitsPart, ReadoutCarriesTheChannelsSkin) {
    ThreeReadings();
    Monitor().xTailShown = false;
    CjeMDigits skin;
    // 0.25 is exact in binary, so it can be compared for equality after it has been copied to the
    // slot's area.
    skin.GetSkin().m_left = 0.25f;
    channels[0]->m_media = &skin;
    Digits().Start();
    EXPECT_EQ(DigitsBar().GetSlot(0).m_media, &skin);
    EXPECT_EQ(DigitsBar().GetSlot(0).m_area[0], 0.25f);
    EXPECT_TRUE(Digits().UsesMedia(&skin));
    // Dropping the skin has to clear the slot at once, without a rebuild: its area goes back from
    // 0.25 to 0.
    Digits().DropMedia(&skin);
    EXPECT_FALSE(Digits().UsesMedia(&skin));
    EXPECT_EQ(DigitsBar().GetSlot(0).m_area[0], 0.0f);
    // The skin is a local variable and the channel outlives the test body, so the channel must not
    // keep pointing to it.
    channels[0]->m_media = nullptr;
}

TEST_F(DigitsPart, StopLeavesAnEmptyBarTitledDigits) {
    // This test leaves xTailShown unset, so below it asks just for some readouts and not for an
    // exact number.
    ThreeReadings();
    Digits().OnUpdate({CjeHint::LoggerStarted});
    EXPECT_TRUE(Digits().m_update.m_active);
    EXPECT_GT(DigitsBar().GetSlotCount(), 0);
    EXPECT_EQ(DigitsBar().m_rate, 99000u / 3);
    Digits().OnUpdate({CjeHint::LoggerStoppedMonitor});
    EXPECT_FALSE(Digits().m_update.m_active);
    EXPECT_EQ(DigitsBar().GetSlotCount(), 0);
    EXPECT_EQ(DigitsBar().m_title, u"Digits");
}

// A model run reaches the displays as a recording does: the readouts and bars follow the
// channels' values item by item, not the values they held when the run began (they stayed
// at 0.00 while the Table filled).
TEST_F(DigitsPart, AModelRunShowsEachItemsValuesOnTheDigitsAndBars) {
    CjeChannelTime* time = PaceModelTime(*doc, 50);
    ASSERT_NE(time, nullptr);
    time->m_displayed = true;
    time->m_shown = true;
    auto& modeller = static_cast<CjeModeller&>(doc->GetModeller());
    // Run kind 1 records items as it goes. Kind 0 is a live run that records none, and the checks
    // on recorded items below would fail with it.
    modeller.m_runKind = 1;
    modeller.SetSpeed(1.0);
    Monitor().xTailShown = false;

    // The clock is set before Start so that the run begins at 1000 and t counts the milliseconds
    // since then.
    HandClock::now = 1000;
    doc->Start();
    ASSERT_EQ(modeller.GetState(), CjeLoggerState::Running);
    EXPECT_EQ(Monitor().GetSource(), 1) << "the monitor analyses the run";
    for (DWORD t = 5; t <= 1000; t += 5) {
        HandClock::now = 1000 + t;
        doc->Tick();
    }
    // More than five items means the last value lies well past the one the run began with, so
    // displays stuck at the start would be noticed.
    ASSERT_GT(doc->GetItemsRecorded(), 5);
    int readout = -1;
    // The time channel's place in the bar is not fixed here, so it is looked up. The same index is
    // then used for the bars, which list their readings in the same order.
    for (int i = 0; i < DigitsBar().GetSlotCount(); ++i)
        if (Digits().ReadoutChannel(i) == time)
            readout = i;
    ASSERT_GE(readout, 0) << "the time channel has a readout";
    const double last = time->GetValue(doc->GetItemsRecorded() - 1);
    EXPECT_GT(last, 0);
    EXPECT_EQ(DigitsBar().GetSlot(readout).m_texts.value, time->GetMonitorSlot().reading.Text());
    EXPECT_NE(DigitsBar().GetSlot(readout).m_texts.value, u"");
    EXPECT_DOUBLE_EQ(time->GetMonitorSlot().reading.value, last);
    ASSERT_GT(BarsBar().GetSlotCount(), readout);
    EXPECT_DOUBLE_EQ(BarsBar().GetSlot(readout).m_value, last);

    doc->Stop();
    EXPECT_EQ(Monitor().GetSource(), 0) << "the monitor rests again after the run";
    EXPECT_EQ(DigitsBar().GetSlotCount(), 0);
}

// The part's stored layout; the document and the channel are known to the archive by
// value, as they are when a whole document is read.
Bytes StoreDigits(CjeDigits& part, CjeChannel* channel, int version) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    // The document is registered first and the channel second. ReadDigits does it in the same
    // order, so that what the part wrote about them leads back to the same objects.
    ArchiveRegisterObject(ar, part.GetDoc());
    if (channel)
        ArchiveRegisterObject(ar, channel);
    part.Serialize(ar);
    Bytes bytes(ar.GetData(), ar.GetData() + ar.GetSize());
    if (version == 3)
        return bytes;
    // An older layout: the version in the class header, the three flags gone.
    bytes[0] = static_cast<std::uint8_t>(version);
    bytes.resize(bytes.size() - 3);
    return bytes;
}

// Reads the part (or its legacy trailer); answers the bytes left unread.
std::uint64_t ReadDigits(const Bytes& bytes, CjeDigits& part, CjeChannel* channel, bool trailer = false) {
    CxxArchiveMem ar;
    // The archive is filled in storing mode, then rewound and switched to loading. Without the
    // seek, reading would begin behind the bytes just written.
    ar.m_storing = true;
    ar.RawWrite(bytes.data(), 1, bytes.size());
    ar.Seek(0);
    ar.m_storing = false;
    ArchiveRegisterObject(ar, part.GetDoc());
    if (channel)
        ArchiveRegisterObject(ar, channel);
    if (trailer)
        part.LoadTrailer(ar, 0);
    else
        part.Serialize(ar);
    return ar.BytesLeft();
}

TEST_F(DigitsPart, StoredFlagsAndOlderLayouts) {
    CjeChannel* channel = AddChannel();
    CjeDigits& part = Digits();
    part.m_channel = channel;
    // The flags are true, false, true, so reading two neighbours in the wrong order would show.
    // They also differ from what version 2 falls back to, which is true, true, false.
    part.m_showName = true;
    part.m_showUnit = false;
    part.m_showLabel = true;
    {
        CjeDigits back;
        back.SetDoc(doc.get());
        ReadDigits(StoreDigits(part, channel, 3), back, channel);
        EXPECT_EQ(back.GetChannel(), channel);
        EXPECT_TRUE(back.m_showName);
        EXPECT_FALSE(back.m_showUnit);
        EXPECT_TRUE(back.m_showLabel);
    }
    {
        CjeDigits back;
        back.SetDoc(doc.get());
        ReadDigits(StoreDigits(part, channel, 2), back, channel);
        EXPECT_EQ(back.GetChannel(), channel);
        EXPECT_TRUE(back.m_showName);
        EXPECT_TRUE(back.m_showUnit);
        EXPECT_FALSE(back.m_showLabel);
    }
    {
        // Version 1 holds the class header alone.
        Bytes header = StoreDigits(part, channel, 3);
        // The class header is 4 bytes and the 9 letters of the class name, 13 in all. Everything
        // after it is cut off.
        header.resize(4 + std::string("CjeDigits").size());
        header[0] = 1;
        CjeDigits back;
        // A channel is put in beforehand so that the null found afterwards shows that reading
        // cleared it.
        back.m_channel = channel;
        back.SetDoc(doc.get());
        ReadDigits(header, back, nullptr);
        EXPECT_EQ(back.GetChannel(), nullptr);
        EXPECT_FALSE(back.m_showName || back.m_showUnit || back.m_showLabel);
    }
    {
        // The legacy trailer: a first-version part carries the channel; a later one is left
        // after its class header.
        CjeDigits back;
        back.SetDoc(doc.get());
        EXPECT_EQ(ReadDigits(StoreDigits(part, channel, 1), back, channel, true), 0u);
        EXPECT_EQ(back.GetChannel(), channel);
        EXPECT_TRUE(back.m_showName && back.m_showUnit);
        EXPECT_FALSE(back.m_showLabel);
        CjeDigits later;
        later.SetDoc(doc.get());
        const Bytes stored = StoreDigits(part, channel, 3);
        // The 13 bytes taken are the class header, 4 and 9 for the name. The body stays unread,
        // and so the channel stays null.
        EXPECT_EQ(ReadDigits(stored, later, channel, true), stored.size() - 13);
        EXPECT_EQ(later.GetChannel(), nullptr);
    }
}

TEST_F(DigitsPart, DocumentKeepsTheChosenChannelAndFlags) {
    AddChannels(2);
    Digits().m_channel = channels[1];
    Digits().m_showLabel = false;
    Digits().m_showUnit = true;
    // The framework document is written by the framework, around the engine document.
    doc->SetOwner(nullptr);
    CxxArchiveMem ar;
    ar.m_storing = true;
    doc->Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjeDoc back{seams.services, seams.dialogs};
    back.Serialize(ar);
    auto& digits = static_cast<CjeDigits&>(back.GetDigits());
    ASSERT_NE(digits.GetChannel(), nullptr);
    // The document read back has objects of its own, so the channel is recognised by name and not
    // by pointer. Names count from v0, which makes channels[1] v1.
    EXPECT_EQ(digits.GetChannel()->GetName(), u"v1");
    EXPECT_FALSE(digits.m_showName);
    EXPECT_TRUE(digits.m_showUnit);
    EXPECT_FALSE(digits.m_showLabel);
    EXPECT_NE(dynamic_cast<CjePanel*>(&back.GetPanel()), nullptr);
    EXPECT_NE(dynamic_cast<CjeBars*>(&back.GetBars()), nullptr);
}

// --- the Bars part -------------------------------------------------------------------------

using BarsPart = DigitsPart;

TEST_F(BarsPart, NoShownReadingGivesNoBars) {
    ThreeReadings();
    for (CjeChannel* c : channels)
        c->GetMonitorSlot().shown = false;
    Monitor().xTailShown = false;
    // Two slots are put there by hand so that Build has something to remove; on an empty bar the
    // check would pass even if Build did nothing.
    BarsBar().SetSlotCount(2);
    Bars().Build();
    EXPECT_EQ(BarsBar().GetSlotCount(), 0);
}

TEST_F(BarsPart, BarsTakeTheReadingsRangesAndTexts) {
    ThreeReadings();
    Monitor().xTailShown = false;
    CjeMonitorSlot& slot = channels[0]->GetMonitorSlot();
    // The range and the value differ from one another, so a mix-up of minimum, maximum and value
    // would show.
    slot.rangeLow = -1;
    slot.rangeHigh = 4;
    slot.reading.value = 2;
    Monitor().title = u"Live";
    Bars().Start();
    ASSERT_EQ(BarsBar().GetSlotCount(), 3);
    const CbarBarsSlot& bar = BarsBar().GetSlot(0);
    EXPECT_EQ(bar.m_colour, channels[0]->m_colour);
    EXPECT_EQ(bar.m_minimum, -1);
    EXPECT_EQ(bar.m_maximum, 4);
    EXPECT_EQ(bar.m_value, 2);
    EXPECT_EQ(bar.m_texts[1], u"A1 : v1");
    EXPECT_TRUE(bar.m_texts[3].empty());
    EXPECT_EQ(BarsBar().m_title, u"Live");
}

TEST_F(BarsPart, OnlyChangedValuesMarkTheirBars) {
    ThreeReadings();
    Monitor().xTailShown = false;
    channels[0]->GetMonitorSlot().reading.value = 3;
    channels[1]->GetMonitorSlot().reading.value = 5;
    Bars().Start();
    // Starting may leave marks of its own. They are cleared so that a mark found later comes from
    // the refresh being tested.
    for (CbarBarsSlot& bar : BarsBar().m_slots)
        bar.m_changed = false;
    channels[1]->GetMonitorSlot().reading.value = std::numeric_limits<double>::quiet_NaN();
    Bars().OnUpdate({CjeHint::RunningTick});
    EXPECT_FALSE(BarsBar().GetSlot(0).m_changed);
    EXPECT_TRUE(BarsBar().GetSlot(1).m_changed);
    EXPECT_TRUE(std::isnan(BarsBar().GetSlot(1).m_value));
    BarsBar().GetSlot(1).m_changed = false;
    Bars().RefreshValues();
    EXPECT_TRUE(BarsBar().GetSlot(1).m_changed) << "a NaN never equals the old value";
}

TEST_F(BarsPart, HintsOutsideTheTableDoNothing) {
    ThreeReadings();
    Monitor().xTailShown = false;
    Bars().Start();
    // Two changes now wait unseen: a rebuild would show 4 bars and a refresh would show the value
    // 42. Hints that do nothing must leave both unseen, and PanelChanged then brings in the fourth
    // bar.
    Monitor().xTailShown = true;
    channels[0]->GetMonitorSlot().reading.value = 42;
    for (int hint : {0, 131, 200, 24})
        Bars().OnUpdate({CjeHint{hint}});
    EXPECT_EQ(BarsBar().GetSlotCount(), 3);
    EXPECT_NE(BarsBar().GetSlot(0).m_value, 42);
    Bars().OnUpdate({CjeHint::PanelChanged});
    EXPECT_EQ(BarsBar().GetSlotCount(), 4);
}

TEST_F(BarsPart, StopLeavesNoBarsTitledBars) {
    ThreeReadings();
    Bars().OnUpdate({CjeHint::CursorMonitorSet});
    EXPECT_TRUE(Bars().m_update.m_active);
    EXPECT_GT(BarsBar().GetSlotCount(), 0);
    Bars().OnUpdate({CjeHint::CursorEmptied});
    EXPECT_FALSE(Bars().m_update.m_active);
    EXPECT_EQ(BarsBar().GetSlotCount(), 0);
    EXPECT_EQ(BarsBar().m_title, u"Bars");
}

} // namespace
