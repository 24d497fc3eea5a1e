// Replacing a file without ever leaving a half-written one behind: the bytes go to a new
// file beside the target, which takes the target's name only once it is complete and on
// disk. A crash or a full disk in the middle leaves the old file as it was.
//
// Nor is the new file left behind by a save killed half-way: it has no name until it is
// complete (an unnamed file of the target's folder), and where the folder cannot make one
// it is named `<target>.new-XXXXXX`, and such files that no save holds any more are
// removed by the next save of the same target.
#pragma once

#include <cstddef>
#include <string>

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Abandons an uncommitted file.
    ~AtomicFileWriter();

    // Starts the new file for `nativePath` (a symbolic link is followed, so the file it
    // names is the one replaced). False with errno set when the folder cannot take it.
    bool Open(const std::string& nativePath);
    // Appends bytes; false (and the file is abandoned at Commit) when the write fails.
    bool Write(const void* data, std::size_t size);
    // Flushes to disk and renames over the target; the target keeps its permission bits.
    // False when anything failed since Open; the target is then unchanged.
    bool Commit();
    // Removes the new file; the target is unchanged.
    void Abandon();
    bool IsOpen() const { return m_fd >= 0; }

    // For tests: whether new files start unnamed where the folder can make them (the
    // default), or always with a name as on folders that cannot.
    static void SetUnnamedTemporaries(bool use);

private:
    bool OpenNamed();
    bool GiveName();

    int m_fd = -1;
    bool m_failed = false;
    std::string m_target;
    std::string m_temp;
};

// Writes a whole file at once through AtomicFileWriter.
bool WriteFileAtomically(const std::string& nativePath, const void* data, std::size_t size);
