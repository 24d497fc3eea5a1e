// The Qt application object the platform's drawing, fonts and printers need. The program
// makes its QApplication at start-up; code that draws before that (tests, tools, a
// command-line export) gets one made here on first use, headless when there is no
// display.
#pragma once

class QApplication;

// The application object: the existing one, or a QApplication made now.
void EnsureQtApplication();
