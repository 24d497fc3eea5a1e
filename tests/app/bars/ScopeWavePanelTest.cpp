// The Scope window's wave and spectrum panel: its fields against the generator's settings,
// the spin steps, the spectrum's resolution, when it shows, the saved sound, and pictures of
// both panels for a person to look at.
#include "platform/system/Utf.h"
#include "resources/resource.h"
#include "tests/app/bars/ScopePanelFixture.h"
#include "tests/common/TestSupport.h"

#include <cmath>

namespace {

// Starts the tests from a generator that is already running when the panels are built, so the
// fields have known settings to show. Tests that need the generator off at first call
// MakeBothPanels() themselves.
class WavePanel : public ScopePanelFixture {
protected:
    // A panel over a generator that is on, with a sine wave.
    void MakeWithGenerator(double low = -1, double high = 1) {
        // The settings are copied, changed and put back whole. Period and frequency are two
        // separate fields that nothing here derives from each other, so both are set to agree:
        // 1000 / 10 ms = 100 Hz. This must happen before the panels are made, or they would open
        // on other values.
        CjeScopeSGFunction f = Scope().m_generator.GetFunction();
        f.on = true;
        f.kind = CjeScopeSGFunction::kSine;
        f.periodMs = 10;
        f.frequency = 100;
        f.waveMin = low;
        f.waveMax = high;
        Scope().m_generator.SetFunction(f);
        MakeBothPanels();
    }
    const CjeScopeSGFunction& Generator() { return Scope().m_generator.Function(); }
};

TEST(WavePanelSteps, SpinsStepEachFieldWithinItsLimits) {
    EXPECT_DOUBLE_EQ(CbarScope2::StepPeriod(0.1, false), 0.1);
    EXPECT_DOUBLE_EQ(CbarScope2::StepPeriod(0.1, true), 0.2);
    // 2.34 becomes 2.3 and then steps to 2.4; adding the step to the unrounded value would give
    // 2.44. The frequency case below does the same in whole numbers: 49.6 becomes 50, then 51.
    EXPECT_DOUBLE_EQ(CbarScope2::StepPeriod(2.34, true), 2.4) << "rounded to a tenth first";
    EXPECT_DOUBLE_EQ(CbarScope2::StepPeriod(CbarScope2::kNoValue, true), 0.1);
    EXPECT_DOUBLE_EQ(CbarScope2::StepFrequency(1, false), 1);
    EXPECT_DOUBLE_EQ(CbarScope2::StepFrequency(49.6, true), 51);
    EXPECT_DOUBLE_EQ(CbarScope2::StepFrequency(CbarScope2::kNoValue, true), 1);

    // A phase moves to the next multiple of five in the direction of the step, not by five from
    // where it is: 7 goes to 10 or 5. 9.999999 counts as 10 already, so a step up gives 15. A
    // phase without a value steps as zero would, and the ends are -360 and 360.
    const std::tuple<double, bool, double> phases[] = {
        {7, true, 10},        {7, false, 5},  {360, true, 360},
        {-360, false, -360},  {10, true, 15}, {10, false, 5},
        {9.999999, true, 15}, {-7, true, -5}, {CbarScope2::kNoValue, false, -5},
    };
    for (const auto& [from, up, to] : phases)
        EXPECT_DOUBLE_EQ(CbarScope2::StepPhase(from, up), to) << from << (up ? " up" : " down");

    // The amplitude step follows the width of the range: widths 2 and 5 give 0.01, 20 gives 0.1
    // and 100 gives 1. A width of 99.999999 counts as 100, so rounding in a stored range does not
    // change the step, and a range of no width still gets a usable step of 1.
    const std::tuple<double, double, double> ranges[] = {
        {-10, 10, 0.1}, {-1, 1, 0.01}, {0, 100, 1}, {0, 99.999999, 1}, {0, 5, 0.01}, {3, 3, 1},
    };
    for (const auto& [low, high, step] : ranges)
        EXPECT_DOUBLE_EQ(CbarScope2::AmplitudeStep(low, high), step) << low << ".." << high;

    std::int32_t samples = 1;
    std::vector<std::int32_t> walked;
    // Starting at 1, the tenth step reaches 1 + 10 * 100 = 1001, which is walked[9]. The two
    // further steps check that the count stays there.
    for (int i = 0; i < 12; ++i)
        walked.push_back(samples = CbarScope2::StepSamples(samples, true));
    EXPECT_EQ(walked.front(), 101);
    EXPECT_EQ(walked[9], 1001);
    EXPECT_EQ(walked.back(), 1001);
    EXPECT_EQ(CbarScope2::StepSamples(1001, false), 901);
    EXPECT_EQ(CbarScope2::StepSamples(101, false), 1);
    EXPECT_EQ(CbarScope2::StepSamples(1, false), 1);
    // 150 lies off the grid 1, 101, 201. One step down would be 50, which is off the grid too, and
    // the result is 1, not the 101 just below.
    EXPECT_EQ(CbarScope2::StepSamples(150, false), 1);
}

TEST(WavePanelSteps, FieldsReadAndWriteNoValueAsAQuestionMark) {
    EXPECT_EQ(CbarScope2::FieldText(CbarScope2::kNoValue), u"?");
    EXPECT_EQ(CbarScope2::FieldText(333.3333333), u"333.333");
    EXPECT_EQ(CbarScope2::ParseField(u" ? "), CbarScope2::kNoValue);
    EXPECT_EQ(CbarScope2::ParseField(u"abc"), 0);
    // The comparison allows for the rounding of the shown text: 333.333 is about 0.0003 away from
    // 1000 / 3 and counts as equal, while 333.33 is about 0.003 away and does not. No value equals
    // only itself, not zero.
    EXPECT_FALSE(CbarScope2::FieldDiffers(333.333, 1000.0 / 3));
    EXPECT_TRUE(CbarScope2::FieldDiffers(333.33, 1000.0 / 3));
    EXPECT_TRUE(CbarScope2::FieldDiffers(CbarScope2::kNoValue, 0));
    EXPECT_FALSE(CbarScope2::FieldDiffers(CbarScope2::kNoValue, CbarScope2::kNoValue));
}

TEST_F(WavePanel, TypingThePeriodSetsTheFrequencyWithoutTheFrequencyWritingBack) {
    MakeWithGenerator();
    EXPECT_EQ(Text(wave, IDC_WAVE_PERIOD), u"10");
    EXPECT_EQ(Text(wave, IDC_WAVE_FREQUENCY), u"100");

    Type(wave, IDC_WAVE_PERIOD, u"20");
    EXPECT_EQ(Generator().periodMs, 20);
    EXPECT_EQ(Generator().frequency, 50);
    EXPECT_EQ(Text(wave, IDC_WAVE_FREQUENCY), u"50");

    // 1000 / 3 shows rounded: read back as typed, it would change the period too.
    Type(wave, IDC_WAVE_PERIOD, u"3");
    EXPECT_EQ(Text(wave, IDC_WAVE_FREQUENCY), u"333.333");
    EXPECT_EQ(Generator().periodMs, 3);
    EXPECT_EQ(Generator().frequency, 1000.0 / 3);
    Update();
    EXPECT_EQ(Generator().periodMs, 3) << "an idle pass leaves a close enough text alone";

    // A period of zero has no frequency, so the division is not carried out and the other field
    // shows the question mark. Typing a frequency next must work from that state: 1000 / 4 gives
    // 250 ms.
    Type(wave, IDC_WAVE_PERIOD, u"0");
    EXPECT_EQ(Generator().frequency, CbarScope2::kNoValue);
    EXPECT_EQ(Text(wave, IDC_WAVE_FREQUENCY), u"?");

    Type(wave, IDC_WAVE_FREQUENCY, u"4");
    EXPECT_EQ(Generator().periodMs, 250);
    EXPECT_EQ(Text(wave, IDC_WAVE_PERIOD), u"250");
    EXPECT_TRUE(Scope().m_generator.wavePending);
    EXPECT_FALSE(Scope().m_generator.tableValid);
    // Four fields were typed above, so at least four messages are due; more are allowed.
    EXPECT_GE(link.Count(146), 4) << "every change reaches the interface";
}

TEST_F(WavePanel, SpinsStepTheFieldsAndTheOtherOfPeriodAndFrequencyFollows) {
    MakeWithGenerator(-10, 10);
    // A delta of -1 raises the value here and +1 lowers it: 100 Hz becomes 101. The period then
    // takes the unrounded 1000 / 101.
    Spin(wave, IDC_WAVE_FREQUENCY_SPIN, -1);
    EXPECT_EQ(Generator().frequency, 101);
    EXPECT_DOUBLE_EQ(Generator().periodMs, 1000.0 / 101);
    EXPECT_EQ(Text(wave, IDC_WAVE_FREQUENCY), u"101");

    // Cleared by hand, because the frequency step may have set it already; the amplitude step
    // alone has to set it again.
    Scope().m_generator.wavePending = false;
    Spin(wave, IDC_WAVE_AMPLITUDE_SPIN, -1);
    EXPECT_DOUBLE_EQ(Generator().amplitude, 1.1);
    EXPECT_TRUE(Scope().m_generator.wavePending);
    // Twenty steps of 0.1 would carry 1.1 down to -0.9, so the loop runs well past the stop at
    // zero. The offset has no such stop and goes to -0.1 below.
    for (int i = 0; i < 20; ++i)
        Spin(wave, IDC_WAVE_AMPLITUDE_SPIN, 1);
    EXPECT_EQ(Generator().amplitude, 0) << "no negative amplitude";
    Spin(wave, IDC_WAVE_OFFSET_SPIN, 1);
    EXPECT_DOUBLE_EQ(Generator().offset, -0.1);

    Spin(wave, IDC_WAVE_PHASE_SPIN, -1);
    EXPECT_EQ(Generator().phase, 5);
    EXPECT_EQ(Text(wave, IDC_WAVE_PHASE), u"5");

    Spin(wave, IDC_WAVE_SAMPLES_SPIN, -1);
    EXPECT_EQ(Scope().m_generator.samples, 101);
    EXPECT_EQ(Text(wave, IDC_WAVE_SAMPLES), u"101");
    Spin(wave, IDC_WAVE_SAMPLES_SPIN, 1);
    EXPECT_EQ(Text(wave, IDC_WAVE_SAMPLES), u"Auto");
}

TEST_F(WavePanel, FieldsFollowTheGeneratorAndAreIdleWhileItIsOff) {
    MakeWithGenerator();
    EXPECT_TRUE(Enabled(wave, IDC_WAVE_PERIOD));
    EXPECT_EQ(Selection(wave, IDC_WAVE_FORM), 0);
    EXPECT_EQ(Entries(wave, IDC_WAVE_FORM),
              (std::vector<std::u16string>{u"sine", u"square", u"triangle", u"sawtooth"}));

    Choose(wave, IDC_WAVE_FORM, 2);
    EXPECT_EQ(Generator().kind, CjeScopeSGFunction::kTriangle);

    // This change goes straight to the generator, past the panel, so only the idle pass can bring
    // it into the fields.
    CjeScopeSGFunction f = Scope().m_generator.GetFunction();
    f.amplitude = 2.5;
    f.phase = CbarScope2::kNoValue;
    Scope().m_generator.SetFunction(f);
    Update();
    EXPECT_EQ(Text(wave, IDC_WAVE_AMPLITUDE), u"2.5");
    EXPECT_EQ(Text(wave, IDC_WAVE_PHASE), u"?");

    Click(wave, IDC_WAVE_SOUND);
    EXPECT_TRUE(Generator().sound);
    // A trackbar tells its parent of a drag with the scroll code in the low word and the position
    // in the high word, here 70, and its own handle in lParam.
    wave.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 70),
                     reinterpret_cast<LPARAM>(Item(wave, IDC_WAVE_VOLUME)->m_hWnd));
    EXPECT_EQ(Generator().volume, 70);

    f = Scope().m_generator.GetFunction();
    f.on = false;
    Scope().m_generator.SetFunction(f);
    Scope().m_spectrum.enabled = true; // keeps the panel shown
    Update();
    for (UINT id : {IDC_WAVE_FORM, IDC_WAVE_PERIOD, IDC_WAVE_OFFSET_SPIN, IDC_WAVE_SOUND, IDC_WAVE_VOLUME,
                    IDC_WAVE_SAVE, IDC_WAVE_SPECTRUM_OF_WAVE})
        EXPECT_FALSE(Enabled(wave, id)) << id;
    EXPECT_TRUE(Enabled(wave, IDC_SPECTRUM_RESOLUTION));
    EXPECT_FALSE(Shown(wave, IDC_WAVE_SAMPLES)) << "the samples row stays hidden";
    Scope().m_spectrum.enabled = false;
}

TEST_F(WavePanel, TheResolutionListStoresItsPowerOfTwo) {
    MakeWithGenerator();
    const std::vector<std::u16string> entries = Entries(wave, IDC_SPECTRUM_RESOLUTION);
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries.front(), u"32");
    EXPECT_EQ(entries.back(), u"1048576");
    // The list begins at 2^5 = 32, so an entry's index is its exponent less five: the initial 2^11
    // = 2048 stands at index 6. What is stored is the exponent, which is why choosing 1024 gives
    // 10.
    EXPECT_EQ(Selection(wave, IDC_SPECTRUM_RESOLUTION), 11 - 5);
    const auto at = std::find(entries.begin(), entries.end(), u"1024");
    Choose(wave, IDC_SPECTRUM_RESOLUTION, static_cast<int>(at - entries.begin()));
    EXPECT_EQ(Scope().m_spectrum.resolution, 10);

    Click(wave, IDC_WAVE_SPECTRUM_OF_WAVE);
    EXPECT_TRUE(Scope().m_spectrum.ofGenerator);
}

TEST_F(WavePanel, ItShowsExactlyWhileTheGeneratorIsOnOrTheSpectrumShown) {
    MakeBothPanels();
    const CRect combo = wave.GetItemRect(IDC_WAVE_FORM);
    // Wide enough for the waveform list, tall enough for the spectrum's box under the
    // generator's fields; the hidden samples row does not count.
    const CRect box = wave.GetItemRect(IDC_WAVE_SPECTRUM_OF_WAVE);
    EXPECT_GT(box.top, wave.GetItemRect(IDC_WAVE_OFFSET_SPIN).bottom);
    EXPECT_EQ(wave.m_sizeDefault, CSize(combo.right + combo.left, box.bottom + combo.left));
    EXPECT_FALSE(wave.GetStyle() & WS_VISIBLE);
    const int layouts = frame.layouts;
    EXPECT_FALSE(wave.ShowIfNeeded());

    Scope().m_spectrum.enabled = true;
    // Counts are taken just before the change, so the checks below measure only what showing the
    // panel causes: one layout and one message to the interface.
    const int applied = link.Count(146);
    EXPECT_TRUE(wave.ShowIfNeeded());
    EXPECT_TRUE(wave.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(frame.layouts, layouts + 1);
    EXPECT_EQ(link.Count(146), applied + 1);
    Update();
    EXPECT_EQ(frame.layouts, layouts + 1) << "an idle pass with nothing changed lays nothing out";

    Scope().m_spectrum.enabled = false;
    Update(); // the panel's own idle pass hides it
    EXPECT_FALSE(wave.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(frame.layouts, layouts + 2);
}

// The saved sound as the wave module of the system's python reads it.
std::string WaveHeader(const std::string& python, const std::string& path) {
    std::string out;
    // The script prints channels, rate, bits per sample and frames on one line; the sample width
    // comes in bytes, hence the times eight. A failure is returned as text, so that it turns up in
    // the caller's comparison.
    const int code =
        RunProgram({python, "-c",
                    "import sys, wave\n"
                    "w = wave.open(sys.argv[1], 'rb')\n"
                    "print(w.getnchannels(), w.getframerate(), w.getsampwidth() * 8, w.getnframes())\n",
                    path},
                   &out);
    if (code != 0)
        return "python failed: " + std::to_string(code);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST_F(WavePanel, TheSavedSoundIsOneSecondOfMono16BitWhateverThePeriod) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    MakeWithGenerator();
    for (const char16_t* period : {u"3", u"1234.5", u"0.1"}) {
        Type(wave, IDC_WAVE_PERIOD, period);
        const std::string name = "wave" + Utf16ToUtf8(period) + ".wav";
        // The answer for the file dialog has to be queued before the click that opens it. Each
        // save gets one, so the last click after the loop finds none left and counts as cancelled.
        // 44100 frames at 44100 a second make the one second, for a period far below it or longer.
        dialogAnswers.push_back(File(name));
        Click(wave, IDC_WAVE_SAVE);
        EXPECT_EQ(WaveHeader(python, dir.file(name)), "1 44100 16 44100") << Utf16ToUtf8(period);
    }
    // Cancelled: nothing written, nothing said.
    Click(wave, IDC_WAVE_SAVE);
    EXPECT_TRUE(messages.empty());
}

// The panels at the size they dock at: the test's frame stretches them.
void SavePanelPicture(CbarPanel& panel, const std::string& name) {
    panel.SetWindowPos(nullptr, 0, 0, panel.m_sizeDefault.cx, panel.m_sizeDefault.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SaveBarScreenshot(panel, name);
}

TEST_F(WavePanel, PicturesOfBothPanels) {
    link.info.scopeOptions = 0x1 | 0x10 | 0x20 | 0x100;
    MakeBothPanels();
    frame.RecalcLayout();
    AfxPumpWaitingMessages();
    SavePanelPicture(bar, "scope-panel-idle");

    // The state is set directly and no capture runs; Update() then brings it into the panel before
    // the picture is taken.
    Scope().m_state = kScopeCapturing;
    Scope().m_triggerMode = kTriggerRepeatRising;
    Scope().m_storedCount = 2;
    Update();
    AfxPumpWaitingMessages();
    SavePanelPicture(bar, "scope-panel-capturing");

    Click(bar, IDC_SCOPE_WAVE_GENERATOR);
    Update();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(wave.GetStyle() & WS_VISIBLE);
    SavePanelPicture(bar, "scope-panel-generator");
    SavePanelPicture(wave, "scope-wave-panel-generator");
}

} // namespace
