// The scratch folder and file names the benchmarks that write files share.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace upex_bench {

// One folder for the program's whole run, removed at exit: in memory where the machine
// offers it (so the disk's speed does not enter the ratios), else where UPEX_BENCH_DIR or
// the system's temporary folder says. The first call's name names it.
inline const std::filesystem::path& WorkFolder(const char* name) {
    struct Folder {
        std::filesystem::path path;
        explicit Folder(const char* name) {
            std::filesystem::path base;
            if (const char* env = std::getenv("UPEX_BENCH_DIR"); env && *env)
                base = env;
            else if (::access("/dev/shm", W_OK) == 0)
                base = "/dev/shm";
            else
                base = std::filesystem::temp_directory_path();
            path = base / (std::string("upex-bench-") + name + "-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder(name);
    return folder.path;
}

// A path as the program's file names take it (the benchmarks' names are ASCII).
inline std::u16string Wide(const std::filesystem::path& p) {
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

} // namespace upex_bench
