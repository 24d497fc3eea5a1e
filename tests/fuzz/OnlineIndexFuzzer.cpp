// The online sample index as the server sends it. Whatever the text says, every local path
// it yields must lie inside the cache folder; a path outside is reported as a crash.
// Seeds: index texts of the documented form (fuzz_seeds).
#include "media/CaaOnlineIndex.h"
#include "platform/system/Utf.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The cache root, made once and removed at exit (held on the heap, so that it outlives the
// destructors of statics when the exit handler runs).
const std::string& CacheRoot() {
    static const std::string* root = [] {
        auto* made = new std::string("/tmp/upex-fuzz-index-XXXXXX");
        if (!mkdtemp(made->data()))
            std::abort();
        SetOnlineCacheRoot(Utf8ToUtf16(*made));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(CacheRoot(), ignored);
        });
        return made;
    }();
    return *root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    const std::string& root = CacheRoot();
    CaaOnlineIndex index;
    CxxTStringStream text(FuzzText(data, size));
    index.Parse(text, u"https://samples.example/upex/index.txt", u"upexs");
    for (const CaaOnlineFile& file : index.m_files) {
        const std::string path = file.m_localPath.GetNativePath();
        if (path.empty())
            continue;
        const bool lexicallyInside = path.compare(0, root.size() + 1, root + "/") == 0 &&
                                     path.find("/../") == std::string::npos &&
                                     path.find("/./") == std::string::npos;
        if (!lexicallyInside || !IsInsideOnlineCache(file.m_localPath)) {
            std::fprintf(stderr, "index path outside the cache: %s\n", path.c_str());
            std::abort();
        }
    }
    return 0;
}
