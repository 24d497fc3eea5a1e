// The program's application object as the tests of the program make it.
#pragma once

#include "app/CVexloraApp.h"
#include "tests/common/DocDouble.h"

// The recording double of the documents' dialogs, made before the application object and
// gone after it.
struct DocDialogsDouble {
    RecordingDocDialogs docDialogs;
};

// The program's application object whose documents ask the test's double instead of opening
// dialogs; their services are the program's own.
class TestVexloraApp : private DocDialogsDouble, public CVexloraApp {
public:
    using DocDialogsDouble::docDialogs;
    CjeDocDialogs& DocDialogs() override { return docDialogs; }
    // The analysis and acquisition libraries' real parts, as the program's start-up gives
    // them to its documents.
    void UseProgramParts() { m_docServices.SetPartCreators(ProgramDocumentParts()); }
    // The logger host the test gives in place of the program's; null: the program's.
    CjeLoggerHost* loggerHost = nullptr;
    CjeLoggerHost* GetLoggerHost() const override {
        return loggerHost ? loggerHost : CVexloraApp::GetLoggerHost();
    }
    // The scope's interface the test gives; null: the engine's face.
    CjeScopeLink* scopeLink = nullptr;
    CjeScopeLink* GetScopeLink() const override { return scopeLink; }
};
