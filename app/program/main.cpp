// The program: its one application object and the platform's start, loop and exit.
#include "app/CVexloraApp.h"
#include "engine/records/CjdDriverEntry.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"

int main(int argc, char** argv) {
    // The program's own resources are its main module; a language library, when one lies
    // beside the program, is taken over them at start-up.
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    int code = 0;
    {
        CVexloraApp app;
        code = AfxWinMain(argc, argv);
    }
    // A driver given up during the run may still have a thread inside its library: the
    // process ends here rather than destroy that library's static objects under it.
    CjdEndProcessIfDriverGivenUp(code);
    return code;
}
