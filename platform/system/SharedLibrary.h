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
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    const std::string& LastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};
