// The printer context every new document hands its views, and the application's rule for
// the input and calibration set-ups.
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"
#include "tests/platform/support/PrintDialogScript.h"
#include "views/window/CvGraph.h"

#include <algorithm>
#include <filesystem>

namespace {

using DocumentPrinter = CommandTest;

TEST_F(DocumentPrinter, ANewDocumentTellsEachViewThePrinterOnceOnlyWhenThereIsOne) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    HintRecorder first;
    HintRecorder second;
    doc->AddView(&first);
    doc->AddView(&second);

    // No printer at all: the views lay out for the screen and hear nothing.
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(first.Count(CjeHint::PrinterDC), 0);

    PrinterSettings pdf;
    pdf.outputFile = File("printer.pdf");
    SetDefaultPrinterSettings(pdf);
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(first.Count(CjeHint::PrinterDC), 1);
    EXPECT_EQ(second.Count(CjeHint::PrinterDC), 1);

    // A system queue counts as a printer too.
    SetDefaultPrinterSettings(PrinterSettings());
    SetSystemPrinterQuery([]() { return std::u16string(u"office"); });
    PrinterSettings found;
    EXPECT_TRUE(GetPrinterDeviceDefaults(found));
    EXPECT_EQ(found.printerName, u"office");

    doc->RemoveView(&first);
    doc->RemoveView(&second);
}

int g_systemAsked = 0;

std::u16string CountedSystemQueue() {
    ++g_systemAsked;
    return std::u16string();
}

TEST_F(DocumentPrinter, ANewDocumentAsksTheSystemForItsPrinterOnlyOnceSomethingPrintingHas) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    ASSERT_NE(doc, nullptr);
    SetSystemPrinterQuery(&CountedSystemQueue);
    g_systemAsked = 0;

    // The first window of a start has no use for the print service yet.
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(g_systemAsked, 0);

    // A print, preview or page set-up asks; from then on new documents lay out for the
    // system's printer as well.
    PrinterSettings found;
    GetPrinterDeviceDefaults(found);
    EXPECT_EQ(g_systemAsked, 1);
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(g_systemAsked, 2);
}

TEST_F(DocumentPrinter, AViewPrintingHandsItsOwnContextOn) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    HintRecorder view;
    doc->AddView(&view);
    CDC dc;
    CPrintInfo info;
    doc->BroadcastPrinterDC(&dc, &info);
    EXPECT_EQ(view.Count(CjeHint::PrinterDC), 1);
    doc->RemoveView(&view);
}

// Print Setup on a machine without printers: the toolkit's dialog with the PDF file, captioned
// for set-up; the file chosen there is where the next print starts, and the Graph printed
// there holds one page.
TEST_F(DocumentPrinter, PrintSetupOffersThePdfFileAndTheNextPrintStartsOnIt) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    CVexloraDoc* doc = NewDocument(CjeDocMode::Sensing);
    auto* graph = dynamic_cast<CvGraph*>(doc->FindViewOfKind(WindowKind::Graph));
    ASSERT_NE(graph, nullptr);
    const std::string pdf = dir.file("set up.pdf");
    {
        PrintDialogScript setup({PrintDialogAnswer::Pdf(pdf)});
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
        ASSERT_EQ(setup.Seen().size(), 1u) << "the set-up dialog";
        const PrintDialogSeen& shown = setup.Seen()[0];
        EXPECT_EQ(shown.title, "Print Setup");
        EXPECT_EQ(shown.okText, "OK") << "set-up chooses; it prints nothing";
        EXPECT_NE(std::find(shown.printers.begin(), shown.printers.end(), "Print to File (PDF)"),
                  shown.printers.end());
    }
    EXPECT_EQ(GetDefaultPrinterSettings().outputFile, Utf8ToUtf16(pdf));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    {
        PrintDialogScript print({PrintDialogAnswer::AsShown()});
        graph->PrintOrPreview(false);
        ASSERT_EQ(print.Seen().size(), 1u) << "the print dialog";
        EXPECT_EQ(print.Seen()[0].printer, "Print to File (PDF)");
        EXPECT_EQ(print.Seen()[0].file, pdf);
    }
    std::string info;
    ASSERT_EQ(RunProgram({pdfinfo, pdf}, &info), 0);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentPrinter, InputsAndCalibrationNeedASensingDocumentAndNoRun) {
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    NewDocument(CjeDocMode::Timing);
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_FALSE(ShownState(&app, ID_CALIBRATION).enabled);
    NewDocument(CjeDocMode::Sensing);
    EXPECT_TRUE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_TRUE(ShownState(&app, ID_CALIBRATION).enabled);
    ActiveLogger()->SetState(CjeLoggerState::Running);
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_FALSE(ShownState(&app, ID_CALIBRATION).enabled);
    ActiveLogger()->SetState(CjeLoggerState::Idle);
}

} // namespace
