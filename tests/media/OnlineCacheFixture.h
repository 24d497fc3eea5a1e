// A per-test online cache in a temporary folder, with a sibling folder "outside" that no
// cache operation may touch.
#pragma once

#include "media/CaaOnlineIndex.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

class OnlineCacheFixture : public ::testing::Test {
protected:
    void SetUp() override { SetOnlineCacheRoot(Utf8ToUtf16(m_dir.path() + "/cache")); }
    void TearDown() override { SetOnlineCacheRoot(u""); }

    // The cache folder of the sub-folder "upexs".
    std::string CacheFolder() const { return m_dir.path() + "/cache/Tallowmere/uPEXOnline/upexs"; }
    std::string Outside() const { return m_dir.path() + "/outside"; }
    const TempDir& Dir() const { return m_dir; }

    static std::string Native(const CaaOnlineFile& file) { return file.m_localPath.GetNativePath(); }
    static std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

private:
    TempDir m_dir;
};
