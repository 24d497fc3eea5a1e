// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Switches the process locale for the life of the object; number conversions must give
// the same results under a locale whose decimal separator is a comma.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* name);
    ~LocaleGuard();
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// The first of the named programs found in the system folders (not the user's PATH,
// so a local wrapper cannot stand in for the real tool); empty when none is installed.
std::string FindProgram(const std::vector<std::string>& names);
// Whether the tests run under continuous integration (CI set and not empty). There every
// outside checking program is installed (scripts/install-deps.sh), so a missing one is a
// fault of the set-up, never a reason to skip.
bool UnderCi();
// A check in a larger test that needs the outside program at `path` (empty when FindProgram
// found none) and is left out without it: false then, with the test failed under CI.
bool HaveProgram(const std::string& path, const char* what);

// Finds an outside checking program as FindProgram does, into `var`; without it the calling
// test (or SetUp) is skipped, or fails under CI. Use it where the whole test needs the tool;
// in a helper function it only returns from the helper, so the test checks IsSkipped() after.
#define UPEX_REQUIRE_PROGRAM(var, ...)                                                                       \
    [[maybe_unused]] const std::string var = FindProgram({__VA_ARGS__});                                     \
    if (var.empty()) {                                                                                       \
        if (UnderCi())                                                                                       \
            FAIL() << "missing under CI: " #__VA_ARGS__ " (scripts/install-deps.sh installs it)";            \
        GTEST_SKIP() << "not installed: " #__VA_ARGS__ " (scripts/install-deps.sh installs it)";             \
    }

// Runs a program with the arguments (no shell) and waits for it; its standard output is
// collected in *output when given. Returns the exit code, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// A stand-in for the desktop's opener (xdg-open) first on the search path for the life of
// the object: a script that writes its arguments, one a line, to a file and ends with the
// status given. Without a status no opener is found at all.
class FakeDesktopOpener {
public:
    explicit FakeDesktopOpener(int status);
    FakeDesktopOpener();
    ~FakeDesktopOpener();
    FakeDesktopOpener(const FakeDesktopOpener&) = delete;
    FakeDesktopOpener& operator=(const FakeDesktopOpener&) = delete;
    // What the opener was given, each run's arguments after its count.
    std::vector<std::string> Arguments() const;

private:
    TempDir m_dir;
    std::string m_previousPath;
    bool m_hadPath = false;
};
