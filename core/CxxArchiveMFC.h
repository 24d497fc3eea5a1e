// The object archive over the framework's file archive: document files are read and
// written through it, and its errors become the framework's exceptions so that a bad
// file aborts the load with a message instead of half-reading it.
#pragma once

#include "core/CxxArchive.h"

class CArchive;

class CxxArchiveMFC : public CxxArchive {
public:
    explicit CxxArchiveMFC(CArchive& archive);
    ~CxxArchiveMFC() override;

    std::size_t RawRead(void* buffer, std::size_t elementSize, std::size_t count) override;
    std::size_t PeekRaw(void* buffer, std::size_t count) override;
    std::size_t RawWrite(const void* buffer, std::size_t elementSize, std::size_t count) override;
    void ReadOrFail(void* buffer, std::size_t elementSize, std::size_t count) override;
    void WriteOrFail(const void* buffer, std::size_t elementSize, std::size_t count) override;
    [[noreturn]] void Raise(int code) override;
    std::uint64_t BytesLeft() const override;

    CArchive& GetFrameworkArchive() const { return m_archive; }

private:
    std::size_t ReadBytes(void* buffer, std::size_t total);
    void WriteBytes(const void* buffer, std::size_t total);

    CArchive& m_archive;
};
