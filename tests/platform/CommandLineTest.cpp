// The command line: which arguments are switches, which is the file, and what the shell
// command dispatch asks of the application for each.
#include "platform/windows/CCommandLineInfo.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the path from raw arguments to application callbacks in two stages. The first test feeds
// argument lists to ParseCommandArguments through a small helper and compares the filled
// CCommandLineInfo with a table. The second gives the arguments to a ShellApp, whose overrides log
// the call instead of doing the work, then runs ParseCommandLine and ProcessShellCommand in that
// order, since the dispatch acts on what the parse left in the info object. A message box hook
// answers the dialogs while that test runs and is put back at its end.
CCommandLineInfo Parse(const std::vector<std::u16string>& arguments) {
    CCommandLineInfo info;
    ParseCommandArguments(info, arguments);
    return info;
}

// One row: an argument list and the state the parse must leave. The two flags are separate because
// -embedding clears the splash and sets embedded, while -automation clears the splash and leaves
// embedded false.
struct LineCase {
    const char* name;
    std::vector<std::u16string> arguments;
    CCommandLineInfo::ShellCommand command;
    std::u16string file;
    bool splash;
    bool embedded;
};

TEST(CommandLine, SwitchesPathsAndQuotes) {
    // The first argument that is not a switch becomes the file and later ones are passed over, so
    // /p followed by x.jsm yields /p. An opening quote is dropped together with everything from
    // the closing quote on.
    const LineCase cases[] = {
        {"nothing", {}, CCommandLineInfo::FileNew, u"", true, false},
        {"a plain file", {u"run1.jsm"}, CCommandLineInfo::FileOpen, u"run1.jsm", true, false},
        {"an absolute path is no switch",
         {u"/home/a/p"},
         CCommandLineInfo::FileOpen,
         u"/home/a/p",
         true,
         false},
        {"the slash form is a path", {u"/p", u"x.jsm"}, CCommandLineInfo::FileOpen, u"/p", true, false},
        {"quoted with trailing text",
         {u"\"a b/run1.jsm\" extra"},
         CCommandLineInfo::FileOpen,
         u"a b/run1.jsm",
         true,
         false},
        {"an unclosed quote", {u"\"a b.jsm"}, CCommandLineInfo::FileOpen, u"a b.jsm", true, false},
        {"a quote inside stays", {u"a\"b.jsm"}, CCommandLineInfo::FileOpen, u"a\"b.jsm", true, false},
        {"a second file is passed over",
         {u"a b/run1.jsm", u"extra"},
         CCommandLineInfo::FileOpen,
         u"a b/run1.jsm",
         true,
         false},
        {"print", {u"-p", u"run1.jsm"}, CCommandLineInfo::FilePrint, u"run1.jsm", true, false},
        {"print, any case", {u"-P", u"run1.jsm"}, CCommandLineInfo::FilePrint, u"run1.jsm", true, false},
        {"print to",
         {u"-pt", u"r.jsm", u"Printer", u"drv", u"port"},
         CCommandLineInfo::FilePrintTo,
         u"r.jsm",
         true,
         false},
        {"dde", {u"-dde"}, CCommandLineInfo::FileDDE, u"", true, false},
        {"register", {u"-register"}, CCommandLineInfo::AppRegister, u"", true, false},
        {"unregister", {u"-Unregister"}, CCommandLineInfo::AppUnregister, u"", true, false},
        {"embedding", {u"-embedding"}, CCommandLineInfo::FileNew, u"", false, true},
        {"automation", {u"-automation"}, CCommandLineInfo::FileNew, u"", false, false},
        {"an unknown switch", {u"-zzz", u"r.jsm"}, CCommandLineInfo::FileOpen, u"r.jsm", true, false},
        {"a lone dash is a file", {u"-"}, CCommandLineInfo::FileOpen, u"-", true, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CCommandLineInfo info = Parse(c.arguments);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        // The cast lets any nonzero flag count as true.
        EXPECT_EQ(static_cast<bool>(info.m_bShowSplash), c.splash);
        EXPECT_EQ(static_cast<bool>(info.m_bRunEmbedded), c.embedded);
    }
    // The table has no columns for the printer, so -pt is parsed again here: after the file come
    // printer, driver and port, in that order.
    const CCommandLineInfo printTo = Parse({u"-pt", u"r.jsm", u"Printer", u"drv", u"port"});
    EXPECT_EQ(printTo.m_strPrinterName, u"Printer");
    EXPECT_EQ(printTo.m_strDriverName, u"drv");
    EXPECT_EQ(printTo.m_strPortName, u"port");
    EXPECT_TRUE(Parse({u"-automation"}).m_bRunAutomated);
}

// Records what the dispatch asks for.
class ShellApp : public CWinApp {
public:
    std::vector<std::string> log;
    // The answer OnShellFileOpen gives; FALSE plays a file that cannot be opened.
    BOOL opens = TRUE;
    // Stays TRUE in every case here, so the one message box expected below follows an unregister
    // that succeeded.
    BOOL unregisters = TRUE;
    BOOL OnShellFileNew() override {
        log.push_back("new");
        return TRUE;
    }
    BOOL OnShellFileOpen(const std::u16string& path) override {
        // Copies each UTF-16 unit into one char, which keeps ASCII names intact; a test with other
        // characters would need a real conversion.
        log.push_back("open " + std::string(path.begin(), path.end()));
        return opens;
    }
    void OnShellFilePrint(CCommandLineInfo& info) override {
        // Logs m_nCmdShow as well, because the dispatch must have set it to 0, the hidden state,
        // before it asks for printing.
        log.push_back("print " + std::string(info.m_strFileName.begin(), info.m_strFileName.end()) +
                      " show " + std::to_string(m_nCmdShow));
    }
    BOOL OnShellRegister() override {
        log.push_back("register");
        return TRUE;
    }
    BOOL OnShellUnregister() override {
        log.push_back("unregister");
        return unregisters;
    }
};

TEST(CommandLine, ShellCommandsReachTheApplication) {
    std::vector<UINT> boxes;
    // The lambda holds a reference to the local boxes, so the hook must not outlive this test.
    MessageBoxHook old = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r.type);
        return IDOK;
    });
    // The result is what ProcessShellCommand returns: false ends the start, which is also the
    // outcome of a print or an unregister that went well.
    struct Case {
        std::vector<std::u16string> arguments;
        bool result;
        std::vector<std::string> log;
        std::size_t boxes;
    };
    const Case cases[] = {
        {{}, true, {"new"}, 0},
        {{u"r.jsm"}, true, {"open r.jsm"}, 0},
        {{u"-p", u"r.jsm"}, false, {"print r.jsm show 0"}, 0},
        {{u"-pt", u"r.jsm", u"P"}, false, {"print r.jsm show 0"}, 0},
        {{u"-register"}, true, {"register"}, 0},
        {{u"-unregister"}, false, {"unregister"}, 1},
        {{u"-unregister", u"-embedding"}, false, {"unregister"}, 0},
        // No conversation partner and no server stand behind these: a plain start.
        {{u"-dde"}, true, {}, 0},
    };
    for (const Case& c : cases) {
        // A fresh application for each case keeps the log and the show state of one from reaching
        // the next.
        ShellApp app;
        app.m_commandArguments = c.arguments;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        // The hook adds to one vector for all cases, so it is emptied before each dispatch.
        boxes.clear();
        EXPECT_EQ(static_cast<bool>(app.ProcessShellCommand(info)), c.result) << c.log.size();
        EXPECT_EQ(app.log, c.log);
        EXPECT_EQ(boxes.size(), c.boxes);
    }
    ShellApp failing;
    failing.opens = FALSE;
    failing.m_commandArguments = {u"gone.jsm"};
    CCommandLineInfo info;
    failing.ParseCommandLine(info);
    EXPECT_FALSE(failing.ProcessShellCommand(info)) << "a file that does not open ends the start";
    SetMessageBoxHook(std::move(old));
}

} // namespace
