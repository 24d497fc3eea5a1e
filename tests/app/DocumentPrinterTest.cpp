// The printer context every new document hands its views, and the application's rule for
// the input and calibration set-ups.
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"

#include <filesystem>

namespace {

using DocumentPrinter = CommandTest;

TEST_F(DocumentPrinter, ANewDocumentTellsEachViewThePrinterOnceOnlyWhenThereIsOne) {
    CVexloraDoc* doc = NewDocument(0);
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
    CVexloraDoc* doc = NewDocument(0);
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
    CVexloraDoc* doc = NewDocument(0);
    HintRecorder view;
    doc->AddView(&view);
    CDC dc;
    CPrintInfo info;
    doc->BroadcastPrinterDC(&dc, &info);
    EXPECT_EQ(view.Count(CjeHint::PrinterDC), 1);
    doc->RemoveView(&view);
}

TEST_F(DocumentPrinter, InputsAndCalibrationNeedASensingDocumentAndNoRun) {
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    NewDocument(1);
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_FALSE(ShownState(&app, ID_CALIBRATION).enabled);
    NewDocument(0);
    EXPECT_TRUE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_TRUE(ShownState(&app, ID_CALIBRATION).enabled);
    ActiveLogger()->SetState(1);
    EXPECT_FALSE(ShownState(&app, ID_INPUTS).enabled);
    EXPECT_FALSE(ShownState(&app, ID_CALIBRATION).enabled);
    ActiveLogger()->SetState(0);
}

} // namespace
