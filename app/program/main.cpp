// The program: its one application object and the platform's start, loop and exit.
#include "app/CVexloraApp.h"
#include "platform/windows/CWinApp.h"

int main(int argc, char** argv) {
    CVexloraApp app;
    return AfxWinMain(argc, argv);
}
