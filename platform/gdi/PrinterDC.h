// Printer device contexts, drawn through Qt's printer: a PDF file or a print queue of the
// system. Coordinates start at the printable area's top-left corner in printer dots;
// LOGPIXELSX/Y answer the printer's resolution and HORZRES/VERTRES the printable area.
// Print with StartDoc, StartPage ... EndPage for each page, EndDoc (or AbortDoc).
#pragma once

#include "platform/base/WinGdi.h"

#include <string>

struct PrinterSettings {
    // A PDF file to write; when empty the document goes to the queue named below (the
    // system's default queue when that is empty too).
    std::u16string outputFile;
    std::u16string printerName;
    std::u16string documentName;
    int resolution = 600; // dots per inch
    bool landscape = false;
    // Paper size in tenths of a millimetre (A4 by default).
    int paperWidth = 2100;
    int paperHeight = 2970;
    int copies = 1;
};

// Null when the printer cannot be opened.
HDC CreatePrinterDC(const PrinterSettings& settings);

// Where the settings print, as the user knows it: the file's path, else the queue's name,
// else empty (the system's default queue).
std::u16string PrinterTarget(const PrinterSettings& settings);

// How often each page is to be drawn for the copies the printer context was made for: the
// number of copies where the device cannot make them itself (a PDF file), else 1.
int PrinterCopiesToDraw(HDC dc);

// Why a file cannot be written, in the system's words ("Permission denied"); empty when it
// can. Leaves no file behind that was not there.
std::u16string FileWriteProblem(const std::u16string& path);
