/*
 * Turns the program's arguments into the fields of a CCommandLineInfo. ParseCommandArguments
 * strips the dash or the quotes and passes each argument on in order; ParseParam stores it as a
 * switch or as plain text and then calls ParseLast, which acts only on the final one. With no
 * arguments none of this runs and the object keeps its initial values.
 */
#include "platform/windows/CCommandLineInfo.h"

#include "platform/system/CaseFold.h"

namespace {

bool Is(const std::u16string& flag, const char16_t* name) {
    return EqualsNoCaseSimple(flag, name);
}

// A quoted argument: the text between the opening quote and the last quote (all the rest
// when the quote is never closed).
std::u16string Unquoted(const std::u16string& argument) {
    // The search runs from the end, so inner quotes survive: "a"b" gives a"b, and text after the
    // last quote is dropped.
    if (argument.empty() || argument.front() != u'"')
        return argument;
    std::u16string inner = argument.substr(1);
    if (const std::size_t close = inner.rfind(u'"'); close != std::u16string::npos)
        inner.resize(close);
    return inner;
}

} // namespace

void CCommandLineInfo::ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL bLast) {
    const std::u16string param = pszParam ? pszParam : u"";
    if (bFlag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    // Runs after the argument is stored, so the last argument still counts in the final decisions.
    ParseLast(bLast);
}

// The whole switch must match, ignoring case. When several set the shell command, the last one
// wins.
void CCommandLineInfo::ParseParamFlag(const std::u16string& flag) {
    if (Is(flag, u"pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (Is(flag, u"p")) {
        m_nShellCommand = FilePrint;
    } else if (Is(flag, u"dde")) {
        m_nShellCommand = FileDDE;
    } else if (Is(flag, u"register") || Is(flag, u"regserver")) {
        m_nShellCommand = AppRegister;
    } else if (Is(flag, u"unregister") || Is(flag, u"unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (Is(flag, u"embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (Is(flag, u"automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
    // Any other switch means nothing to us and is passed over.
}

// Fills the first empty slot in the order file, printer, driver, port. The last three need the pt
// switch to have come earlier: "-pt a.txt P" sets the printer to P, while in "a.txt P -pt" the P
// is dropped. An empty argument leaves its slot open for the next one.
void CCommandLineInfo::ParseParamNotFlag(const std::u16string& param) {
    if (m_strFileName.empty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.empty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.empty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (!bLast)
        return;
    // A file name turns only FileNew into FileOpen, so "-p a.txt" still prints.
    if (m_nShellCommand == FileNew && !m_strFileName.empty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void ParseCommandArguments(CCommandLineInfo& rCmdInfo, const std::vector<std::u16string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        const BOOL last = i + 1 == arguments.size();
        // A lone "-" is plain text, and so is anything starting with "/", which may be a path. The
        // dash is tested before quotes are removed, so a quoted "-p" is taken as a name and not as
        // a switch.
        if (argument.size() > 1 && argument.front() == u'-') {
            const std::u16string flag = argument.substr(1);
            rCmdInfo.ParseParam(flag.c_str(), TRUE, last);
        } else {
            const std::u16string param = Unquoted(argument);
            rCmdInfo.ParseParam(param.c_str(), FALSE, last);
        }
    }
}
