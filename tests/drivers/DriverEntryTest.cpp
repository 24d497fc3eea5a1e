// The entry point of a driver library built from the base, loaded as the program loads a
// driver: through dlopen, reaching it only by its exported name.
#include "engine/records/CjdRecords.h"
#include "platform/system/Resources.h"
#include "platform/system/SharedLibrary.h"
#include "tests/drivers/example/ScriptedDriverProbe.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Sends commands to the scripted driver through its single exported function and checks the codes
// and records that come back. The fixture loads the library and fills this pointer before each
// test, then shuts the driver down and clears it. The pointer is global because NestingHost, a
// plain function the driver calls back, sends its own commands through it. Face commands need Open
// first. A script record tells the driver how to behave, so a test can bring about a success code,
// a failure, a throw or a call to the host.
DriverEntryFunction g_entry = nullptr;

// What the host callback saw of the nested commands it sent during a dispatch.
struct NestedResults {
    int calls = 0;
    // Starts at -1 because 0 is a real answer, so a command that was not sent cannot pass for one
    // that succeeded.
    std::int32_t poll = -1;
    std::int32_t welcomePoll = -1;
    std::int32_t start = -1;
} g_nested;

// Runs while the driver is still inside the command that called it, so the three commands sent
// here are nested. It stores their answers for the test to check; its own 0 comes back to the
// driver as the host's answer.
std::int32_t NestingHost(std::int32_t, void*, std::intptr_t, std::intptr_t) {
    ++g_nested.calls;
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    InputSensorsRecord sensors;
    InitInputSensorsRecord(&sensors);
    g_nested.poll = g_entry(DriverCommand::kPollLink, &session, 0, 0);
    g_nested.welcomePoll = g_entry(DriverCommand::kAutoIdentifyPoll, &sensors, 0, 0);
    g_nested.start = g_entry(DriverCommand::kStartLogging, &session, 0, 0);
    return 0;
}

class DriverEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_library.Open(UPEX_SCRIPTED_DRIVER_PATH)) << m_library.LastError();
        g_entry = reinterpret_cast<DriverEntryFunction>(m_library.Symbol(kDriverEntryName));
        ASSERT_NE(g_entry, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and then the pointer may be null. The shutdown has
        // to come before Close, since the function lives in the library.
        if (g_entry)
            g_entry(DriverCommand::kShutDown, nullptr, 0, 0);
        g_entry = nullptr;
        m_library.Close();
    }

    std::int32_t Call(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) {
        return g_entry(code, p, a, b);
    }
    std::int32_t Open() {
        FaceInfoRecord info;
        InitFaceInfoRecord(&info);
        PortRecord port;
        InitPortRecord(&port);
        // The port's address travels as an integer in the first number argument. Both records are
        // locals, valid for the length of the call.
        return Call(DriverCommand::kOpenFace, &info, reinterpret_cast<std::intptr_t>(&port), 0);
    }
    std::int32_t Script(DriverScript& script) {
        // The record is passed by address and the driver may write into it: hostAnswer is read
        // back from it after a kCallHost script.
        return Call(DriverCommand::kCompleteSensorInternal, &script);
    }

    SharedLibrary m_library;
};

// The names a shared library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A file that is missing or too short gives an empty set, which then fails the comparison in
    // the test.
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        // Copied out because a header's offset in the byte buffer need not be aligned for the
        // struct.
        std::memcpy(&s, bytes.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr table = section(i);
        if (table.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(table.sh_link);
        // Entry 0 of an ELF symbol table is the reserved null symbol.
        for (std::size_t k = 1; k < table.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes.data() + table.sh_offset + k * sizeof sym, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are names the library imports, and local ones cannot be linked to
            // from outside; neither counts as exported.
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            // st_name is an offset into the string section, where the name ends at its zero byte.
            names.insert(std::string(bytes.data() + strings.sh_offset + sym.st_name));
        }
    }
    return names;
}

} // namespace

TEST_F(DriverEntry, OnlyTheEntryPointIsExported) {
    const std::set<std::string> names = DefinedDynamicSymbols(UPEX_SCRIPTED_DRIVER_PATH);
    // Compares the whole set, so one extra visible symbol, even a weak one from a template, fails
    // the test.
    EXPECT_EQ(names, std::set<std::string>{"wjdx_VexloraDriver"});
}

TEST_F(DriverEntry, CommandsBeforeAndAfterTheFaceIsOpen) {
    // The handshake needs no host callback.
    DriverHandshakeRecord handshake{7, 7, 7};
    // The record was filled with 7s, so the zeros below prove that the driver wrote each field.
    EXPECT_EQ(Call(DriverCommand::kHandshake, &handshake), 0);
    EXPECT_EQ(handshake.status, 0);
    EXPECT_EQ(handshake.reserved, 0);
    EXPECT_EQ(handshake.flags, 0);

    DriverScript script;
    EXPECT_EQ(Script(script), DriverResult::kNotBound) << "a face command before 106";
    FaceInfoRecord info;
    // Answered although no face is open yet; the same command with 1 as its last argument fails.
    EXPECT_EQ(Call(DriverCommand::kDescribeFace, &info, 0, 0), 0);
    EXPECT_EQ(Call(DriverCommand::kDescribeFace, &info, 0, 1), DriverResult::kFailure);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Script(script), 0);

    // The face is open here, so these codes are refused for themselves and not for want of a face.
    for (std::int32_t code : {99, 154, 0, -1})
        EXPECT_EQ(Call(code), DriverResult::kNotBound) << code;

    EXPECT_EQ(Call(DriverCommand::kShutDown), 0);
    EXPECT_EQ(Script(script), DriverResult::kNotBound) << "no face after 134";
    EXPECT_EQ(Call(DriverCommand::kShutDown), 0) << "134 always succeeds";
}

TEST_F(DriverEntry, ResultsCarryTheOperationsCode) {
    ASSERT_EQ(Open(), 0);
    DriverScript script;
    script.action = DriverScript::kSucceedCode;
    script.code = 26;
    EXPECT_EQ(Script(script), 26);
    script.action = DriverScript::kFail;
    script.code = 23;
    // A failure sets bit 0x8000 and keeps the code in the low bits: 23 gives 0x8017. A failure
    // without a code is the bare 0x8000.
    EXPECT_EQ(Script(script), 0x8000 | 23);
    script.code = 0;
    EXPECT_EQ(Script(script), 0x8000);
    script.action = DriverScript::kThrow;
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(Script(script), DriverResult::kException);
    EXPECT_EQ(AfxGetResourceHandle(), before) << "the caller's resources are back after a throw";
    // The guard was released on the way out of the exception.
    script.action = DriverScript::kNothing;
    // Had the throw left the guard held, this command would be taken for a nested one and refused.
    EXPECT_EQ(Script(script), 0);

    // 110 is forced: a call without a count address fails inside but reports success.
    EXPECT_EQ(Call(DriverCommand::kReadInputSensors, nullptr, 0, 0), 0);
    std::int32_t count = 0;
    // Without a record buffer the call reports the number of inputs: count goes from 0 to 4. The
    // next call passes a buffer and fills the 4 records, numbered from 0, so the last one is 3.
    EXPECT_EQ(Call(DriverCommand::kReadInputSensors, nullptr, reinterpret_cast<std::intptr_t>(&count), 0), 0);
    EXPECT_EQ(count, 4);
    std::vector<SensorInfoRecord> records(4);
    EXPECT_EQ(
        Call(DriverCommand::kReadInputSensors, records.data(), reinterpret_cast<std::intptr_t>(&count), 0),
        0);
    EXPECT_EQ(records[3].input.number, 3);
    // Asking for more records than inputs is refused, not read past the face's inputs.
    count = 5;
    records.resize(5);
    EXPECT_EQ(
        Call(DriverCommand::kReadInputSensors, records.data(), reinterpret_cast<std::intptr_t>(&count), 0),
        DriverResult::kException);

    // 111 with an input that refuses its record fails without a code.
    for (auto& r : records)
        InitSensorInfoRecord(&r);
    // Here the number of records goes in the last argument by value, not through an address as for
    // 110. The vector holds 5, of which 4 are sent.
    EXPECT_EQ(Call(DriverCommand::kSendInputSensors, records.data(), 0, 4), 0);
    script.action = DriverScript::kRefuseInput;
    script.code = 1;
    // The script itself succeeds; its effect shows in the next send.
    ASSERT_EQ(Script(script), 0);
    EXPECT_EQ(Call(DriverCommand::kSendInputSensors, records.data(), 0, 4), 0x8000);
    script.code = 0;
    Script(script);

    // A record command without its record fails instead of reading through null.
    EXPECT_EQ(Call(DriverCommand::kPollLink, nullptr), 0x8000);
}

TEST_F(DriverEntry, ANestedCommandIsRefusedExceptThePolls) {
    ASSERT_EQ(Open(), 0);
    // The results are global, so answers left by an earlier run are cleared first.
    g_nested = NestedResults{};
    ASSERT_EQ(Call(DriverCommand::kSetHostCallback, reinterpret_cast<void*>(&NestingHost)), 0);
    DriverScript script;
    script.action = DriverScript::kCallHost;
    // The script makes the driver call NestingHost before this call returns, so the nested answers
    // are ready to check afterwards. The two polls get 0, while starting a run is refused.
    EXPECT_EQ(Script(script), 0);
    EXPECT_EQ(g_nested.calls, 1);
    EXPECT_EQ(script.hostAnswer, 0);
    EXPECT_EQ(g_nested.poll, 0);
    EXPECT_EQ(g_nested.welcomePoll, 0);
    EXPECT_EQ(g_nested.start, DriverResult::kNotBound);

    // Without a host callback the driver's call to the host answers 0x8001.
    ASSERT_EQ(Call(DriverCommand::kSetHostCallback, nullptr), 0);
    // Sends the same record again, so hostAnswer has to change from the 0 of the first round.
    EXPECT_EQ(Script(script), 0);
    EXPECT_EQ(script.hostAnswer, DriverResult::kNotBound);
}

TEST_F(DriverEntry, IdentificationThroughTheEntryPoint) {
    ASSERT_EQ(Open(), 0);
    InputSensorsRecord sensors;
    InitInputSensorsRecord(&sensors);
    sensors.mode = 7;
    ASSERT_EQ(Call(DriverCommand::kAutoIdentifyStart, &sensors), 0);
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    EXPECT_EQ(Call(DriverCommand::kPollLink, &session), 0) << "answered at once while identifying";
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Call(DriverCommand::kAutoIdentifyPoll, &sensors), 0);
    EXPECT_EQ(Call(DriverCommand::kAutoIdentifyEnd, &sensors), 0);
    // The mask leaves the top bit of the byte out of the comparison.
    EXPECT_EQ(sensors.interfaceStatus & 0x7f, 3);

    // Identification during a run would end it: refused with code 6.
    session.regime.timespan.itemUnit = -100;
    session.regime.timespan.itemPeriod = 10;
    ASSERT_EQ(Call(DriverCommand::kStartLogging, &session), 0);
    EXPECT_EQ(Call(DriverCommand::kAutoIdentifyStart, &sensors), 0x8000 | 6);
    // Stopping the run lifts the refusal: the same start now returns 0, and the end command closes
    // the identification it began.
    EXPECT_EQ(Call(DriverCommand::kTimedStop, &session), 0);
    EXPECT_EQ(Call(DriverCommand::kAutoIdentifyStart, &sensors), 0);
    EXPECT_EQ(Call(DriverCommand::kAutoIdentifyEnd, &sensors), 0);
}
