#include "tests/fuzz/DocumentFuzz.h"

#include "app/CVexloraApp.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDocHooks.h"
#include "platform/system/Profile.h"
#include "platform/windows/MessageBox.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

void DocumentFuzzStartOnce() {
    static const bool started = [] {
        FuzzStartOnce();
        // The profile the documents read and write is the process's own, never the user's.
        AfxGetProfile().SetPath(DocumentFuzzFolder() + "/uPEXa.ini");
        RegisterAppClasses();
        CjeDocPartCreators parts = CjeGetDocPartCreators();
        InstallAnalysisParts(parts);
        InstallAcquisitionParts(parts);
        CjeSetDocPartCreators(parts);
        // A damaged file is refused with a box; nobody is there to press its button.
        SetMessageBoxHook(
            [](const MessageBoxRequest& request) { return DefaultMessageBoxAnswer(request.type); });
        // The documents' services reach the application object, as in the program. It
        // lives as long as the process.
        static CVexloraApp* app = new CVexloraApp;
        app->CreateTemplates();
        return true;
    }();
    (void)started;
}

const std::string& DocumentFuzzFolder() {
    // Never destroyed: the clean-up at exit still needs the name.
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path path = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                                           ("upex-document-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        auto* name = new std::string(path.string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(DocumentFuzzFolder(), ec);
        });
        return name;
    }();
    return *folder;
}
