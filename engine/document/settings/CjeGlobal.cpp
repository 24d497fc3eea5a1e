#include "engine/document/settings/CjeGlobal.h"

#include "engine/document/settings/CjeUnitTables.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdHostCallback.h"
#include "framework/CaaGraphDC.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"

#include <cstdio>

namespace {

// The codes that drivers report and the messages shown for them.
struct InterfaceError {
    std::int32_t code;
    UINT message;
};
constexpr InterfaceError kInterfaceErrors[] = {
    {1, IDS_NOT_SUPPORTED},
    {2, IDS_OUT_OF_MEMORY},
    // What a driver library threw (the host's own code for it).
    {3, IDS_DRIVER_FAILED},
    {5, IDS_LINK_FAILED},
    {6, IDS_LINK_LOST},
    {7, IDS_SENSOR_INFO_MISSING},
    {8, IDS_NO_REMOTE_OR_FAST_LOGGING},
    {9, IDS_NO_SUITABLE_SENSORS},
    {10, IDS_TIMESPAN_TOO_FAST_FOR_SENSORS},
    {11, IDS_NO_CLOCK_FOR_TIME_CONDITION},
    {12, IDS_REGIME_NOT_SUPPORTED},
    {13, IDS_TIMESPAN_NOT_FOR_REMOTE},
    {14, IDS_LOGGER_MEMORY_FULL},
    {15, IDS_TRIGGER_INPUT_NOT_LOGGED},
    {16, IDS_NO_REMOTE_FILES},
    {17, IDS_REMOTE_FILE_MISSING},
    {18, IDS_REMOTE_FILE_WHILE_LOGGING},
    {19, IDS_REMOTE_FILE_UNREADABLE},
    {20, IDS_REMOTE_FILE_EMPTY},
    {21, IDS_REMOTE_FILE_OVERWRITTEN},
    {22, IDS_REMOTE_FILE_NO_SENSORS},
    {23, IDS_IDENTIFY_ERROR},
    {33, IDS_REMOTE_FILE_NOT_DELETED},
    {34, IDS_SENSOR_INFO_CHECK_POWER},
    {35, IDS_TIMESPAN_TOO_FAST},
    {36, IDS_SCOPE_NOT_SUPPORTED},
};

bool BuildTimingCatalogue(CjeGlobalParts& parts) {
    try {
        return parts.BuildTimingCatalogue();
    } catch (...) {
        return false;
    }
}

int ShowError(UINT message) {
    CxxGlobal::ErrorBoxById(message);
    return 0;
}

// The driver error shown last, and what had happened by then.
struct ShownDriverError {
    UINT message = 0;
    unsigned successes = 0;
    unsigned userCommands = 0;
};
ShownDriverError g_shownDriverError;
unsigned g_userCommands = 0;

// A failure that goes on (a driver failing at every step of the timer, or every retry of
// the step that failed) is told once: the same box comes again only once a driver command
// succeeded or the user gave a command since it was shown.
bool DriverErrorIsNews(UINT message) {
    const ShownDriverError now{message, CjdDriverSuccessCount(), g_userCommands};
    if (now.message == g_shownDriverError.message && now.successes == g_shownDriverError.successes &&
        now.userCommands == g_shownDriverError.userCommands)
        return false;
    g_shownDriverError = now;
    return true;
}

int ShowDriverError(UINT message) {
    return DriverErrorIsNews(message) ? ShowError(message) : 0;
}

// A driver given up during a command is named once. At the end of the program (the
// shut-down) there is nobody left to read a box: the program's output says it.
void TellDriverAbandoned(const std::u16string& library, std::int32_t code, std::uint32_t limitMs) {
    const int seconds = static_cast<int>((limitMs + 999) / 1000);
    CxxMsg& texts = CxxMessages();
    const CxxTString text = seconds == 1
                                ? CxxFormat(texts.GetText(IDS_DRIVER_ABANDONED_ONE_SECOND).c_str(), library)
                                : CxxFormat(texts.GetText(IDS_DRIVER_ABANDONED).c_str(), library, seconds);
    // Written down as well as shown: a give-up is what explains a driver's odd behaviour
    // afterwards, long after the box was answered.
    std::fprintf(stderr, "uPEXa: %s\n", Utf16ToUtf8(text).c_str());
    if (code == DriverCommand::kShutDown)
        return;
    CxxGlobal::ShowMessageBox(text, MB_ICONERROR | MB_OK);
}

} // namespace

CjeGlobal::CjeGlobal(CjeGlobalParts& parts) : m_parts(parts), m_profile(parts) {
    // A new start of the engine has shown no driver error yet.
    g_shownDriverError = ShownDriverError{};
    SetDriverAbandonNotice(&TellDriverAbandoned);
}

CjeGlobal::~CjeGlobal() {
    ForgetDriverCallWaiter();
    SetDriverAbandonNotice(nullptr);
    m_parts.ReleaseTimingCatalogue();
}

namespace {
// The drivers ask the same tables as the program's own labels, through the host callback.
class EngineHostTables final : public CjdHostTables {
public:
    bool GetSensorClassName(std::int32_t code, CxxTString& out) override {
        return ::GetSensorClassName(code, out);
    }
    bool SensorClassIndex(const CxxTString& name, std::int32_t& code) override {
        return ::SensorClassIndex(name, code);
    }
    bool IsSensorClass(const CxxTString& name) override { return ::IsSensorClass(name); }
    bool SensorClassText(const CxxTString& name, CxxTString& out) override {
        return ::SensorClassText(name, out);
    }
    bool UnitTableLookup(std::int32_t& code, const CxxTString& unit, const CxxTString& className) override {
        return ::UnitTableLookup(code, unit, className);
    }
    bool TranslateUnit(const CxxTString& unit, const CxxTString& className, CxxTString& out) override {
        return ::TranslateUnit(unit, className, out);
    }
    bool IsKnownUnitInClass(const CxxTString& unit, const CxxTString& className) override {
        return ::IsKnownUnitInClass(unit, className);
    }
};
EngineHostTables g_hostTables;
} // namespace

bool CjeGlobal::Init() {
    if (!CjdGlobal::Start())
        return false;
    if (!BuildTimingCatalogue(m_parts))
        return false;
    if (!m_parts.LoadFormulaTexts())
        return false;
    if (!LoadSensorClassTable())
        return false;
    if (!LoadUnitTable())
        return false;
    GraphUnitFormatHook = &GraphUnitFormat;
    SetHostTables(&g_hostTables);
    m_profile.m_user.m_fonts.ResetDefaults();
    SetDriverCallWaiter(&m_parts.DriverCallWaiter());
    return true;
}

void CjeGlobal::Exit() {
    ForgetDriverCallWaiter();
    GraphUnitFormatHook = nullptr;
    if (GetHostTables() == &g_hostTables)
        SetHostTables(nullptr);
    FreeSensorClassTable();
    FreeUnitTable();
    CxxGlobal::Shutdown();
}

void CjeGlobal::ForgetDriverCallWaiter() {
    // Only the parts' own: a waiter someone else installed since is theirs to remove.
    if (GetDriverCallWaiter() == &m_parts.DriverCallWaiter())
        SetDriverCallWaiter(nullptr);
}

void CjeGlobal::Tick() {
    // A tick that comes while the program waits for a driver would only meet it busy.
    if (CjdDriverCallWaiting())
        return;
    m_parts.PollLink();
}

bool CjeGlobal::RediscoverDrivers() {
    m_parts.DiscoverDrivers();
    return true;
}

CjeGlobal* CjeGlobal::Get() {
    return dynamic_cast<CjeGlobal*>(CxxGlobal::Get());
}

int CjeGlobal::UserLabelStyle() {
    CjeGlobal* global = Get();
    return global ? static_cast<int>(global->GetProfile()->m_user.m_label) : CjeProfileUser::kDefaultLabel;
}

int CjeGlobal::ReportTimespanListError() {
    return ShowDriverError(IDS_TIMESPAN_LIST_ERROR);
}

int CjeGlobal::ReportTimespanListFallback() {
    WarningBoxById(IDS_TIMESPAN_LIST_FALLBACK);
    return 0;
}

int CjeGlobal::ReportSensorListError() {
    return ShowDriverError(IDS_SENSOR_LIST_ERROR);
}

int CjeGlobal::ReportIdentifyError() {
    return ShowDriverError(IDS_IDENTIFY_ERROR);
}

int CjeGlobal::ReportInputsError() {
    return ShowDriverError(IDS_INPUTS_ERROR);
}

int CjeGlobal::ReportCalibrationError() {
    return ShowDriverError(IDS_CALIBRATION_ERROR);
}

int CjeGlobal::ReportDriverMissing(const CxxTString& interfaceName) {
    ErrorBoxById(IDS_DRIVER_MISSING, interfaceName);
    return 0;
}

int CjeGlobal::ReportOutOfMemory() {
    return ShowError(IDS_OUT_OF_MEMORY);
}

int CjeGlobal::ReportLinkLost() {
    return ShowDriverError(IDS_LINK_LOST);
}

int CjeGlobal::ReportLinkFailed() {
    return ShowDriverError(IDS_LINK_FAILED);
}

UINT CjeGlobal::InterfaceErrorMessage(std::int32_t code) {
    for (const InterfaceError& error : kInterfaceErrors)
        if (error.code == code)
            return error.message;
    return 0;
}

void CjeGlobal::NoteUserCommand() {
    ++g_userCommands;
}

int CjeGlobal::ReportInterfaceError(std::int32_t code) {
    UINT message = InterfaceErrorMessage(code);
    if (message == 0 || !DriverErrorIsNews(message))
        return 0;
    // The texts are shown as they stand: none of them is a format.
    return ShowMessageBox(CxxMessages().GetText(message), MB_ICONERROR | MB_OK);
}
