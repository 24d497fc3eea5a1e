// The program's application object as the tests of the program make it.
#pragma once

#include "app/CVexloraApp.h"
#include "tests/common/DocDouble.h"

#include <functional>
#include <string>

// The recording double of the documents' dialogs, made before the application object and
// gone after it.
struct DocDialogsDouble {
    RecordingDocDialogs docDialogs;
};

// The program's application object whose documents ask the test's double instead of opening
// dialogs; their services are the program's own.
class TestVexloraApp : private DocDialogsDouble, public CVexloraApp {
public:
    // Documents of the stand-in parts until a test asks for the program's.
    TestVexloraApp() { m_docServices.SetPartCreators(CjeDocPartCreators::StandIns()); }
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
    // The welcome pages and the demonstrations page as the test answers them; unset: the
    // program's own pages.
    std::function<UINT(UINT page)> welcomePage;
    std::function<int(int& row, const CaaResFileVector& list, const std::u16string& category)> demosPage;
    UINT RunWelcomePage(UINT page) override {
        return welcomePage ? welcomePage(page) : CVexloraApp::RunWelcomePage(page);
    }
    int RunDemosPage(int& row, const CaaResFileVector& list, const std::u16string& category) override {
        return demosPage ? demosPage(row, list, category) : CVexloraApp::RunDemosPage(row, list, category);
    }
    // The views' picture and printing side and the thumbnail dialog as the test gives them;
    // unset: the program's.
    std::function<CVexloraViewOutput*(CView* view)> viewOutput;
    std::function<bool(CaaThumb& thumb, CaaMediaManager* media, PictureDrawFunction draw)> thumbnailDialog;
    CVexloraViewOutput* ViewOutput(CView* view) override {
        return viewOutput ? viewOutput(view) : CVexloraApp::ViewOutput(view);
    }
    bool RunThumbnailDialog(CaaThumb& thumb, CaaMediaManager* media, PictureDrawFunction draw) override {
        return thumbnailDialog ? thumbnailDialog(thumb, media, draw)
                               : CVexloraApp::RunThumbnailDialog(thumb, media, draw);
    }
};
