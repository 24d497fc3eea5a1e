// The program's command line as the application reads it: what the shell asked for (open,
// print, register, ...), the file, and the switches that change how the program starts.
//
// Switches take the '-' form only (-p, -pt, -dde, -embedding, -automation, -register,
// -unregister, compared without regard to case). An argument that starts with '/' is a path,
// never a switch: on Linux that is what an absolute path looks like. An argument that starts
// with a double quote loses it and is cut at its last double quote, so a quoted path that a
// launcher handed over with trailing text ("a b/run1.jsm" extra) names the file.
#pragma once

#include "platform/base/AfxTypes.h"

#include <string>
#include <vector>

class CCommandLineInfo {
public:
    enum ShellCommand {
        FileNew = 0,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1,
    };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One argument: bFlag says it was a switch (pszParam is then its name without the '-');
    // bLast says no argument follows.
    virtual void ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    ShellCommand m_nShellCommand = FileNew;
    std::u16string m_strFileName;
    // Print-to: the three arguments after the file.
    std::u16string m_strPrinterName;
    std::u16string m_strDriverName;
    std::u16string m_strPortName;

protected:
    void ParseParamFlag(const std::u16string& flag);
    void ParseParamNotFlag(const std::u16string& param);
    void ParseLast(BOOL bLast);
};

// Splits the arguments (without the program's own name) into the calls of ParseParam that
// CWinApp::ParseCommandLine makes: switches lose their '-', a leading double quote goes
// with everything from the last one on.
void ParseCommandArguments(CCommandLineInfo& rCmdInfo, const std::vector<std::u16string>& arguments);
