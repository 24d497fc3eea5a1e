#include "drivers/example/CjdxGlobal.h"

#include "core/CxxGlobal.h"
#include "drivers/example/CaadFlash.h"
#include "drivers/example/CjdxDriver.h"
#include "platform/system/Resources.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"

#include <dlfcn.h>

CjdxGlobal::CjdxGlobal() : m_resources(DriverBaseResources()) {}

CjdxGlobal& CjdxGlobal::Get() {
    // Made on first use, so that drivers constructed as static objects of the library find
    // it whatever the order of construction.
    static CjdxGlobal global;
    return global;
}

namespace {

// The folder of the module this code is linked into (the driver library, or a test program
// that links the base directly), with its file name.
void ModuleLocation(std::string& folder, std::string& stem) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleLocation), &info) || !info.dli_fname)
        return;
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    stem = dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace

bool CjdxGlobal::Start() {
    std::call_once(m_startOnce, [this] {
        ResourceModuleScope resources(m_resources);
        std::string folder;
        std::string stem;
        ModuleLocation(folder, stem);
        m_appName = CxxTString(Utf8ToUtf16(stem));
        if (m_baseFolder.empty()) {
            m_baseFolder = CxxTString(Utf8ToUtf16(folder));
            const UINT folderId = m_driver ? m_driver->GetDataFolderId() : 0;
            if (folderId != 0) {
                const CxxTString name = GetText(folderId);
                if (!name.empty() && name.front() != u'!')
                    m_baseFolder += name + u"/";
            }
        }
        m_startResult = !m_driver || m_driver->Init();
        m_started = true;
    });
    return m_startResult;
}

std::int32_t CjdxGlobal::CallHost(std::int32_t service, std::int32_t x, std::int32_t y, std::int32_t z) {
    DriverEntryFunction callback = m_hostCallback.load();
    if (!callback)
        return DriverResult::kNotBound;
    return callback(service, reinterpret_cast<void*>(static_cast<std::intptr_t>(x)), y, z);
}

CxxTString CjdxGlobal::GetText(UINT id) const {
    UINT length = 0;
    if (const char16_t* text = FindStringResource(m_resources, id, &length))
        return CxxTString(text, length);
    // A driver with a table of its own still has the base's texts.
    if (m_resources != DriverBaseResources()) {
        if (const char16_t* text = FindStringResource(DriverBaseResources(), id, &length))
            return CxxTString(text, length);
    }
    return CxxFormat(u"!%u!", id);
}

CxxTString CjdxGlobal::ResolveDataFile(const CxxTString& name) const {
    if (!name.empty() && (name.front() == u'/' || name.front() == u'\\'))
        return name;
    return m_baseFolder + name;
}

void CjdxGlobal::ShowPrompt(UINT messageId, float level) {
    // 0 means the host is inside one of its own interactive steps: say nothing now.
    if (CallHost(HostService::kQuietStep, 0, 0, 0) == 0)
        return;
    DriverPromptRequest request;
    request.text = GetText(messageId);
    request.level = level;
    if (!ShowDriverPrompt(request))
        CxxGlobal::ShowMessageBox(request.text, MB_ICONERROR | MB_OK);
}

// --- wait cursor ------------------------------------------------------------------------------

namespace {
thread_local bool t_workerThread = false;
}

void CjdxWaitCursor::MarkWorkerThread(bool worker) {
    t_workerThread = worker;
}

bool CjdxWaitCursor::OnWorkerThread() {
    return t_workerThread;
}

CjdxWaitCursor::CjdxWaitCursor() {
    if (t_workerThread)
        return;
    if (CWinApp* app = AfxGetApp()) {
        app->BeginWaitCursor();
        m_shown = true;
    }
}

CjdxWaitCursor::~CjdxWaitCursor() {
    if (!m_shown)
        return;
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
}
