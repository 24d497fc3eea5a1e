// The scope's commands on the document: when each is offered, the Space key, and the
// spectrum's data on the clipboard and in a CSV file.
#include "engine/acquisition/CjeScope.h"
#include "platform/richedit/Ole.h"
#include "platform/system/GlobalMemory.h"
#include "platform/windows/Clipboard.h"
#include "tests/app/CommandTestSupport.h"

#include <filesystem>
#include <fstream>

namespace {

// Checks the scope's commands by their effect on a document opened in Sensing mode. The tests
// write the scope's state directly instead of starting it, then query a command's enabled and
// checked flags or send the command and look at what it left. State, generator and spectrum
// settings live in the one document, so each step starts from what the step before it set.
class ScopeCommand : public CommandTest {
protected:
    ScopeCommand() : doc(NewDocument(CjeDocMode::Sensing)) {}
    CjeScope& Scope() { return dynamic_cast<CjeScope&>(doc->GetEngineDoc().GetScope()); }
    void ShowGeneratorAndSpectrum(bool on) {
        CjeScopeSGFunction settings = Scope().m_generator.GetFunction();
        settings.on = on;
        Scope().m_generator.SetFunction(settings);
        Scope().m_spectrum.ofGenerator = on;
    }

    CVexloraDoc* doc;
};

TEST_F(ScopeCommand, CommandsAreOfferedByTheScopesState) {
    struct Case {
        int state;
        bool space;
        bool picture;
    };
    // From state 1 on 35312 is checked, but Space and the picture commands wait for state 2: in
    // state 1 the scope counts as on with nothing yet to copy.
    for (const Case& c :
         {Case{0, false, false}, Case{1, false, false}, Case{2, true, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.state);
        Scope().m_state = c.state;
        EXPECT_EQ(Shown(35313).enabled, c.space);
        for (UINT id : {35392u, 35393u, 35396u, 35397u, 35401u})
            EXPECT_EQ(Shown(id).enabled, c.picture) << id;
        EXPECT_TRUE(Shown(35312).enabled);
        EXPECT_EQ(Shown(35312).checked, c.state >= 1);
        // The spectrum and the wave need the generator's picture too.
        ShowGeneratorAndSpectrum(false);
        for (UINT id : {35399u, 35400u, 35394u, 35402u})
            EXPECT_FALSE(Shown(id).enabled) << id;
        ShowGeneratorAndSpectrum(true);
        for (UINT id : {35399u, 35400u, 35394u, 35402u})
            EXPECT_EQ(Shown(id).enabled, c.picture) << id;
        EXPECT_EQ(Shown(35321).checked, c.state >= 1);
    }
    // Outside sensing, or while a logger runs, the scope is not offered.
    Scope().m_state = 0;
    ActiveLogger()->SetState(CjeLoggerState::Running);
    EXPECT_FALSE(Shown(35312).enabled);
    EXPECT_FALSE(Shown(35321).enabled);
    // Back to idle, so that the refusal below comes from command 32829 alone.
    ActiveLogger()->SetState(CjeLoggerState::Idle);
    Command(32829);
    EXPECT_FALSE(Shown(35312).enabled);
    EXPECT_FALSE(Shown(35312).checked);
}

TEST_F(ScopeCommand, SpaceStopsARunningCapture) {
    Scope().m_state = 3;
    Command(35313);
    // One step down, not to 0: the capture ends but the scope stays on.
    EXPECT_EQ(Scope().GetState(), 2);
}

TEST_F(ScopeCommand, SpectrumDataGoesToTheClipboardAndToACsvFile) {
    Scope().m_state = 2;
    ShowGeneratorAndSpectrum(true);
    Command(35399);
    const std::u16string copied = ClipboardText();
    ASSERT_FALSE(copied.empty());
    EXPECT_NE(copied.find(u'\t'), std::u16string::npos);

    // Cancelled: nothing is written.
    dialogAnswers = {u""};
    Command(35400);
    // The dialog did open, so the empty folder is due to the cancel and not to a refused command.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    dialogAnswers = {File("spectrum.csv")};
    Command(35400);
    ASSERT_TRUE(std::filesystem::exists(dir.file("spectrum.csv")));
    UPEX_REQUIRE_PROGRAM(python, "python3");
    if (python.empty())
        return;
    const std::string tsv = dir.file("copied.tsv");
    // The temporary stream closes at the end of this statement, so the whole table is on disk
    // before Python opens it.
    std::ofstream(tsv, std::ios::binary) << Utf16ToUtf8(copied);
    // The file and the clipboard hold the same table.
    std::string out;
    // Parsed cells are compared, so differing separators and quoting don't matter; fewer than two
    // rows counts as a difference. The script exits with 0 either way, hence the check of its
    // output.
    ASSERT_EQ(
        RunProgram({python, "-c",
                    "import csv,sys\n"
                    "a=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                    "b=list(csv.reader(open(sys.argv[2],newline='',encoding='utf-8'),dialect='excel-tab'))\n"
                    "print('same' if a==b and len(a)>=2 else 'differ')",
                    dir.file("spectrum.csv"), tsv},
                   &out),
        0);
    EXPECT_EQ(out.substr(0, 4), "same");
}

} // namespace
