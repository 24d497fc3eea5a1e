/*
 * Gives tests scoped changes to process-wide state, whole-file byte access, and a way to find and
 * run outside programs. The locale and opener guards save the old state on construction and put it
 * back on destruction, so nested ones must end in reverse order. The runner hands its child the
 * current environment, including a PATH replaced by the fake opener.
 */
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

LocaleGuard::LocaleGuard(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned. When the new
    // name is unavailable the locale stays as it was, and restoring it is harmless.
    m_previous = current ? current : "C";
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

LocaleGuard::~LocaleGuard() {
    std::setlocale(LC_ALL, m_previous.c_str());
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "upex-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string FindProgram(const std::vector<std::string>& names) {
    // The order of names wins over the order of folders: the first name is tried in both before
    // the second name is looked at.
    for (const auto& name : names)
        for (const char* dir : {"/usr/bin/", "/bin/"}) {
            const std::string path = dir + name;
            if (::access(path.c_str(), X_OK) == 0)
                return path;
        }
    return {};
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool HaveProgram(const std::string& path, const char* what) {
    if (!path.empty())
        return true;
    if (UnderCi())
        ADD_FAILURE() << "missing under CI: " << what << " (scripts/install-deps.sh installs it)";
    else
        std::printf("note: %s is not installed; its check is left out\n", what);
    return false;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    if (argv.empty())
        return -1;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The child drops its copy of the read end; its output goes through the duplicate on
    // descriptor 1.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string collected;
    char buffer[65536];
    ssize_t n;
    // Reads to the end before waiting, since a child that filled the pipe would block and never
    // exit. The end comes only once the parent's own write end is closed, hence the close above.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            collected.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output)
        *output = std::move(collected);
    // A child ended by a signal has no exit code and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Delegates first, so PATH is already saved and replaced when the script is written.
FakeDesktopOpener::FakeDesktopOpener(int status) : FakeDesktopOpener() {
    const std::string script = m_dir.file("xdg-open");
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$#\" \"$@\" >> '" << m_dir.file("arguments") << "'\n"
                          << "exit " << status << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

FakeDesktopOpener::FakeDesktopOpener() {
    const char* path = std::getenv("PATH");
    // Remembers unset apart from empty, so the destructor can restore either.
    m_hadPath = path != nullptr;
    if (path)
        m_previousPath = path;
    // The script's folder alone (the script names its shell in full and printf is the shell's
    // own), so that the system's opener is not found.
    ::setenv("PATH", m_dir.path().c_str(), 1);
}

FakeDesktopOpener::~FakeDesktopOpener() {
    if (m_hadPath)
        ::setenv("PATH", m_previousPath.c_str(), 1);
    else
        ::unsetenv("PATH");
}

std::vector<std::string> FakeDesktopOpener::Arguments() const {
    std::vector<std::string> lines;
    // If the opener has not run there is no file, and the list is empty.
    std::ifstream in(m_dir.file("arguments"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
