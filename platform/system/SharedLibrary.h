// A shared library loaded at run time (resource libraries, interface drivers).
#pragma once

#include <string>

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // Loads the library at a native path; false (with the reason in LastError) when it
    // is missing or cannot be loaded. Its symbols stay private to it.
    bool Open(const std::string& nativePath);
    // Loads a library the system installed, by its versioned file name ("libcurl.so.4"),
    // from where the system keeps its libraries; otherwise as Open.
    bool OpenInstalled(const std::string& fileName);
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    // Sets `slot` to the exported function `name`; false (and null) when it is missing.
    template <typename F>
    bool Bind(const char* name, F& slot) const {
        slot = reinterpret_cast<F>(Symbol(name));
        return slot != nullptr;
    }
    void Close();
    // Lets go of the library without unloading it: it stays in the process to its end (a
    // thread that never came back may still be running inside it).
    void Abandon() { m_handle = nullptr; }
    bool IsOpen() const { return m_handle != nullptr; }
    const std::string& LastError() const { return m_error; }

private:
    bool Load(const std::string& path);

    void* m_handle = nullptr;
    std::string m_error;
};
