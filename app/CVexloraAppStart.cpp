// The program's start and exit.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "resources/resource.h"

BOOL CVexloraApp::InitInstance() {
    if (!CaaApp::InitInstance())
        return FALSE;
    RegisterAppClasses();
    SetRegistryKey(2131);
    CreateTemplates();
    auto* frame = new CMainFrame;
    frame->m_bAutoDelete = TRUE;
    if (!frame->LoadFrame(128)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    return TRUE;
}

int CVexloraApp::ExitInstance() {
    return CaaApp::ExitInstance();
}
