// The gallery of the document's dialogs: each in the state worth looking at, its layout
// checked with the controls it shows.
#include "app/dialogs/CdgDelete.h"
#include "app/dialogs/CdgDuplicate.h"
#include "app/dialogs/CdgGraph.h"
#include "app/dialogs/CdgOption.h"
#include "app/dialogs/CdgPrint.h"
#include "app/dialogs/CdgRange.h"
#include "app/dialogs/CdgRecalculate.h"
#include "app/dialogs/CdgReplay.h"
#include "app/dialogs/CdgSave.h"
#include "app/dialogs/CdgSearch.h"
#include "app/dialogs/CdgSort.h"
#include "app/dialogs/CdgTimeOrigin.h"

#include "resources/resource.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/dialogs/DocumentFixture.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/settings/CjeProfileUser.h"
#include "platform/windows/WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The picture of the innermost dialog as it first shows, its layout checked; then Cancel.
ModalScript::Step Picture(const std::string& name) {
    // The name is captured by value because the step runs later, in the dialog's message loop,
    // when the caller's string may be gone.
    return Act([name](CDialog& d) {
        // No stacked pairs are passed, so two controls that overlap while both are shown count as
        // a fault.
        const std::vector<std::string> faults = CheckDialogLayout(d, {}, LayoutScope::ShownControls);
        // Only the first fault goes into the message; the rest come to light once that one is
        // gone.
        EXPECT_TRUE(faults.empty()) << name << ": " << (faults.empty() ? "" : faults[0]);
        const WindowPicture picture = TakePicture(d);
        // A blank picture has one colour and plain text on a background has two, so at least three
        // are asked for as a sign that real controls were drawn.
        EXPECT_GT(picture.Colours(), 2u) << name;
        SaveGalleryPicture(picture, name);
    });
}

// Runs one dialog from opening to cancelling: the optional `before` puts it into the wanted state,
// then its picture is taken, then it is ended. `run` has to open the dialog modally and return
// when it closes. What it returns is ignored, so a caller that cares about the answer builds its
// own script.
void Shoot(const std::string& name, const std::function<void()>& run,
           std::function<void(CDialog&)> before = nullptr) {
    std::vector<ModalScript::Step> steps;
    if (before)
        steps.push_back(Act(std::move(before)));
    steps.push_back(Picture(name));
    // The picture has to come before this step, since steps left over when the dialog ends are not
    // run.
    steps.push_back(Act([](CDialog& d) { d.EndDialog(IDCANCEL); }));
    // The script must exist before `run` is called: `run` blocks in the modal loop until the
    // dialog ends, and this script is what ends it.
    ModalScript script(std::move(steps));
    run();
    // Fails when the dialog never opened or closed by itself before the last step, in which case
    // no picture may have been taken.
    EXPECT_TRUE(script.Finished()) << name;
}

// A document with four channels for the dialogs to offer. The pointers are plain references to
// objects created through the document, and one is null if its creation failed, which AddChannel
// has then already reported.
class DocumentDialogsGallery : public DialogDocument {
protected:
    DocumentDialogsGallery() {
        time = AddChannel(CjeSOBKind::TimeChannel, u"Time", u"s", 0, 10);
        temperature = AddChannel(CjeSOBKind::AnalogChannel, u"Temperature", u"°C", 0, 100);
        pressure = AddChannel(CjeSOBKind::AnalogChannel, u"Pressure", u"kPa", 90, 110);
        average = AddChannel(CjeSOBKind::RangeMean, u"Average", u"°C", 0, 100);
    }
    CjeChannel* time = nullptr;
    CjeChannel* temperature = nullptr;
    CjeChannel* pressure = nullptr;
    CjeChannel* average = nullptr;
};

} // namespace

// Two pictures come from the loop through Shoot. The third needs its own script, because a popup
// menu has to be opened, caught and closed while the dialog is up.
TEST_F(DocumentDialogsGallery, GraphSettings) {
    CjeGraphParam params;
    params.title = u"Cooling";
    params.left[0] = temperature;
    params.right[0] = pressure;
    params.x[0] = time;
    const struct {
        int format, layout;
        const char* name;
    } states[] = {{2, 0, "graph-right-axis"}, {0, 2, "graph-three-panes"}};
    for (const auto& s : states) {
        params.format = ChartFormatOfStored(s.format);
        params.paneLayout = s.layout;
        // The request holds pointers only, so `params` is declared outside the loop and must
        // outlive each run.
        GraphSettingsRequest request{&params, &sys()};
        Shoot(s.name, [&] { CdgGraph::Run(request); });
    }
    // The format picker popped from its button, over the dialog.
    params.format = ChartFormat::TwoAxes;
    // The loop left the layout at 2, so it is set back for a plain dialog behind the menu.
    params.paneLayout = 0;
    GraphSettingsRequest request{&params, &sys()};
    WindowPicture picture;
    ModalScript script({
        Act([](CDialog& d) {
            CWnd* button = d.GetDlgItem(IDC_GRAPH_FORMAT);
            // Posted, not sent: a sent command would run the handler inside this step, and a menu
            // that keeps its own message loop would then hold the step up before the next one
            // could look for it.
            d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_GRAPH_FORMAT, BN_CLICKED),
                          reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        }),
        [&](CDialog& d) {
            // The picture is empty until the menu is up, so the step answers false and is tried
            // again on a later turn.
            picture = TakePictureWithOpenMenu(d);
            if (picture.width == 0)
                return false;
            // The menu is closed before the next step ends the dialog under it.
            CloseOpenMenu();
            return true;
        },
        Act([](CDialog& d) { d.EndDialog(IDCANCEL); }),
    });
    CdgGraph::Run(request);
    EXPECT_TRUE(script.Finished());
    // ASSERT leaves the test here, so an empty picture is neither measured nor saved.
    ASSERT_GT(picture.width, 0) << "the format picker did not open";
    EXPECT_GT(picture.Colours(), 2u);
    SaveGalleryPicture(picture, "graph-format-picker");
}

TEST_F(DocumentDialogsGallery, RangeSortAndDuplicate) {
    RangeRequest range;
    range.channels = &sys().GetChannels();
    range.range = average;
    range.source = temperature;
    // Items 0 to 12 with the range starting at 8 put the start inside the limits, away from both
    // ends.
    range.lowestItem = 0;
    range.lastItem = 12;
    range.fromItem = 8;
    range.remove = 1;
    Shoot("set-range", [&] { CdgRange::Run(range); });

    CjeTableColumns columns;
    // The columns are built from the document's channels first, so that the sort request can name
    // one of them.
    columns.Rebuild(sys().GetChannels());
    SortRequest sort{&columns, temperature, 1};
    Shoot("sort", [&] { CdgSort::Run(sort); });

    CjeSOBList selection;
    selection.Append(temperature);
    selection.Append(pressure);
    DuplicateRequest duplicate{&selection, nullptr};
    Shoot("duplicate", [&] { CdgDuplicate::Run(duplicate); });
}

// These dialogs take plain values and no channels, so the test does without the document fixture.
TEST(DocumentQuestionsGallery, EveryQuestion) {
    TimeOriginRequest origin;
    origin.origin = 12.5;
    origin.decimals = 2;
    Shoot("adjust-time-origin", [&] { CdgTimeOrigin::Run(origin); });

    Shoot("save-as-340-items", [] {
        SaveOptions options;
        options.format = 5;
        options.allItems = false;
        options.maxItems = 150;
        CdgSave dialog;
        // The item count comes from a callback, which answers 340 whatever its two flags are. With
        // a maximum of 150 the dialog is shown with more items than the limit.
        dialog.Load(options, [](bool, bool) { return 340; });
        dialog.DoModal();
    });

    CxxTString text = u"21.5";
    Shoot("search", [&] { CdgSearch::Run(text); });

    {
        // The question insists on an answer: after the picture it is given one.
        ModalScript script({Picture("re-calculation"),
                            Act([](CDialog& d) { ClickButton(d, IDC_RECALC_RECALCULATE); }), Press(IDOK)});
        // Shoot would end this dialog with Cancel, so the script is written out: picture, choice,
        // then OK, after which Run has to return true.
        RecalculateChoice choice;
        EXPECT_TRUE(CdgRecalculate::Run(choice));
    }

    Shoot("virtual-logging", [] {
        CdgReplay dialog;
        // 30000 ms is half a minute.
        dialog.m_durationMs = 30000;
        dialog.DoModal();
    });

    DeleteQuestion question;
    question.message = u"Starting a new recording deletes the data you have.";
    question.query = u"Do you want to save it first?";
    question.saveText = u"Save";
    question.continueText = u"Continue";
    Shoot("delete", [&] { CdgDelete::Run(question); });

    PrintViewChoice print;
    print.preview = true;
    print.kind = WindowKind::Graph;
    print.windows = {{IDC_PRINT_GRAPH, WindowKind::Graph, true},
                     {IDC_PRINT_TABLE, WindowKind::Table, true},
                     {IDC_PRINT_CHART, WindowKind::Chart, false},
                     {IDC_PRINT_MODEL, WindowKind::Model, false, false}};
    Shoot("print-preview", [&] { CdgPrint::Run(print); });

    CjeProfileUser profile;
    // The request points at the local profile, which therefore has to live until the dialog has
    // closed.
    OptionsRequest options{&profile, false, true};
    Shoot("options", [&] { CdgOption::Run(options); });
}
