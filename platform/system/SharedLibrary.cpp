#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::~SharedLibrary() {
    Close();
}

bool SharedLibrary::Open(const std::string& nativePath) {
    Close();
    m_error.clear();
    // A bare name would make the loader search the system's folders: always give it a path.
    std::string path = nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath;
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
