#include "tests/fuzz/DocumentFuzz.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraDocServices.h"
#include "platform/system/Profile.h"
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
        // The documents' services reach the application object, as in the program. It
        // lives as long as the process.
        static CVexloraApp* app = new CVexloraApp;
        // The parts the program's documents are made of, as its start-up gives them.
        if (auto* services = dynamic_cast<CVexloraDocServices*>(&app->DocServices()))
            services->SetPartCreators(CVexloraApp::ProgramDocumentParts());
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
