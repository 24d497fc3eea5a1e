/*
 * Loads a driver library, binds its entry function and runs the opening exchange, undoing
 * everything when a step fails. Load begins with Unload, so one object holds at most one library.
 * Connect goes on to open the chosen interface and unloads again if that fails.
 */
#include "engine/driver/CjeDriver.h"

#include "engine/driver/CjeFaceSpec.h"

CjeDriverBase::~CjeDriverBase() {
    CjeDriverBase::Unload();
}

void CjeDriverBase::Unload() {
    // Read before Unbind lets go of the entry. A library given up in mid-call is abandoned instead
    // of closed, as its code may still be running.
    const bool abandoned = m_entry.IsAbandoned();
    m_entry.Unbind();
    if (abandoned)
        m_module.Abandon();
    else
        m_module.Close();
}

bool CjeDriverBase::Load(const CxxFileSpec& file, DriverHandshakeRecord& handshake) {
    Unload();
    // dlopen shows no box of its own, so there is no error mode to set and put back.
    if (!m_module.Open(file.GetNativePath())) {
        Unload();
        return false;
    }
    void* symbol = m_module.Symbol(kDriverEntryName);
    if (!symbol) {
        Unload();
        return false;
    }
    m_entry.Bind(reinterpret_cast<DriverEntryFunction>(symbol));
    {
        const CxxTString& path = file.GetPath();
        const std::size_t slash = path.find_last_of(u"/\\");
        // The entry gets the bare file name: "/opt/x/a.so" becomes "a.so". It is set before the
        // abandoned test below.
        m_entry.SetLibraryName(slash == CxxTString::npos ? std::u16string(path) : path.substr(slash + 1));
    }
    if (m_entry.IsAbandoned()) {
        // Given up earlier in this run: it may still be busy inside.
        Unload();
        return false;
    }
    if (!m_entry.SetHostCallback()) {
        Unload();
        return false;
    }
    if (!Command(DriverCommand::kHandshake, &handshake) || handshake.status != 0) {
        Unload();
        return false;
    }
    return true;
}

bool CjeDriverBase::GetProc(const char* name, void*& out) const {
    out = nullptr;
    if (!m_module.IsOpen())
        return true;
    out = m_module.Symbol(name);
    return out != nullptr;
}

bool CjeDriverBase::Connect(CjeFaceSpec& spec, bool* loaded) {
    Close();
    const bool bound = Load(spec.m_driverFile, spec.m_handshake);
    if (loaded)
        *loaded = bound;
    if (!bound)
        return false;
    if (Open(spec.m_faceInfo, spec.m_port))
        return true;
    Unload();
    return false;
}
