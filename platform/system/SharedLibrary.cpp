#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::~SharedLibrary() {
    Close();
}

bool SharedLibrary::Open(const std::string& nativePath) {
    // A bare name would make the loader search the system's folders: always give it a path.
    return Load(nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath);
}

bool SharedLibrary::OpenInstalled(const std::string& fileName) {
    // A bare name is what makes the loader search the system's folders.
    return fileName.find('/') == std::string::npos ? Load(fileName) : Open(fileName);
}

bool SharedLibrary::Load(const std::string& path) {
    Close();
    m_error.clear();
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = ::dlerror();
        m_error = why ? why : "cannot load library";
        return false;
    }
    return true;
}

void* SharedLibrary::Symbol(const char* name) const {
    return m_handle && name ? ::dlsym(m_handle, name) : nullptr;
}

void SharedLibrary::Close() {
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}
