// The program: its one application object and the platform's start, loop and exit.
#include "app/CVexloraApp.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"

int main(int argc, char** argv) {
    // The program's own resources are its main module; a language library, when one lies
    // beside the program, is taken over them at start-up.
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    CVexloraApp app;
    return AfxWinMain(argc, argv);
}
