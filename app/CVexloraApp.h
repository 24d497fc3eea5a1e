// The program's application object: the engine globals, the fifteen document templates,
// the commands that create or open a document or change the logging mode, and the services
// through which the bars, dialogs and the interface link reach the open document.
//
// Only one document is open at a time: every command that opens or creates one first
// closes the open one, and cancelling its save question leaves everything as it was.
#pragma once

#include "engine/document/CjeGlobal.h"
#include "engine/document/CjeSave.h"
#include "framework/CaaApp.h"

#include <string>
#include <string_view>
#include <vector>

class CCmdUI;
class CDocTemplate;
class CjeDoc;
class CMainFrame;
class CVexloraDoc;

class CVexloraApp : public CaaApp {
public:
    CVexloraApp();
    ~CVexloraApp() override;

    // Start-up: every step that fails ends it with FALSE and the program ends.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The templates in the order of their string ids below; the first three join the
    // framework's list (which owns them), the others are the application's own.
    void CreateTemplates();
    CDocTemplate* GetTemplate(UINT stringId) const;
    CDocTemplate* GetMainTemplate() const { return GetTemplate(kMainTemplate); }

    CVexloraDoc* GetFirstDocument() const;
    CDocument* OpenDocumentFile(const char16_t* lpszFileName) override;
    void AddToRecentFileList(const char16_t* lpszPathName) override;
    // Closes every open document, asking to save each; false when the user cancels.
    bool CloseAllDocuments(bool endSession);

    bool ConfirmDataLossInAllDocs();
    void NotifyAllDocsInterface();
    void NotifyAllDocsInputs();
    void NotifyAllDocsCalibration();
    bool AnyLoggerBusy() const;
    bool AnyDocumentSensing() const;
    bool NoDocumentInLoggerState1() const;

    void OnFileNew();
    void OnModeSensing();
    void OnModeTiming();
    void OnModeModelling();
    void ModeManual();
    void OnUpdateWhenIdle(CCmdUI* pCmdUI);
    void OnUpdateModeCommand(CCmdUI* pCmdUI);
    void OnUpdateInputsCommands(CCmdUI* pCmdUI);

    // Gives every open document its idle step.
    void RunIdleOfTemplates();

    CMainFrame* GetMainFrame() const;
    // The main window's client area on the screen, else the full screen.
    void GetWorkRect(RECT* rect);

    // Files the program ships (its data folder) and files beside the program.
    static bool IsInProgramFolder(std::u16string_view path);

    static constexpr UINT kMainTemplate = 164;
    static const UINT kTemplateIds[15];

    CjeGlobal m_engineGlobal;
    DWORD LastTemplateIdle = 0;
    DWORD LastStatusRefresh = 0;
    bool OpeningFromChooser = false;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

private:
    bool SwitchMode(int mode);
    template <class Fn>
    void ForEachDocument(Fn fn) const;

    CjeSaveHooks m_previousSaveHooks;
    std::vector<CDocTemplate*> m_templates;      // all fifteen, in table order
    std::vector<CDocTemplate*> m_ownedTemplates; // the twelve the framework does not hold
};

// The program's persistent classes, the engine's and the framework's included.
void RegisterAppClasses();

CVexloraApp* GetVexloraApp();
// The one open document and its engine document, or null.
CVexloraDoc* GetCurrentDocument();
CVexloraDoc* FindCurrentDocument();
CjeDoc* GetCurrentEngineDoc();
CjeDoc* FindCurrentEngineDoc();
// The application's template of a window kind (7 Graph, 8 Table, 9 Model, 10 Chart,
// 11 Notes, 12 Movie, 16 Scope); null for any other kind.
CDocTemplate* GetTemplateOfKind(int kind);
