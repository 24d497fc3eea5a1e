#include "app/CVexloraWindows.h"

#include "app/CVexloraApp.h"
#include "app/CVexloraToolSite.h"
#include "app/CcfBase.h"
#include "app/bars/CbarModel.h"
#include "app/bars/CbarScope.h"
#include "resources/resource.h"

#include <algorithm>
#include <iterator>

namespace {

// The Model window's frame with its run bar, and the Scope window's with its acquisition
// bar: the frames sit below the program and take the program's bars at construction.
CRuntimeClass* ModelFrameClass() {
    static CRuntimeClass rc{"CcfModel", []() -> CObject* { return new CcfModel(CbarModel::Make()); }};
    return &rc;
}

CRuntimeClass* ScopeFrameClass() {
    static CRuntimeClass rc{"CcfScope", []() -> CObject* {
                                static CVexloraToolSite site;
                                return new CcfScope(CbarScope::Make(site));
                            }};
    return &rc;
}

// The Scope's pictures are taken by commands of its own, which wait for a first sweep.
constexpr DataWindowRow kRows[] = {
    // kind, template, frame, view, layout,
    //     picture text, copy picture, save picture, print button, offered, tool image, window commands
    {WindowKind::Graph, IDR_GRAPH, &CcfBase::RuntimeClass, &CvGraph::RuntimeClass, WindowLayoutRule::Restored,
     IDS_PICTURE_GRAPH_TEMPLATE, ID_COPY_PICTURE_GRAPH, ID_SAVE_PICTURE_GRAPH, IDC_PRINT_GRAPH, true, 4,
     ID_VIEW_GRAPH, ID_VIEW_GRAPH_AGAIN},
    {WindowKind::Table, IDR_TABLE, &CcfTable::RuntimeClass, &CvTable::RuntimeClass,
     WindowLayoutRule::Restored, IDS_PICTURE_TABLE_TEMPLATE, ID_COPY_PICTURE_TABLE, ID_SAVE_PICTURE_TABLE,
     IDC_PRINT_TABLE, true, 6, ID_VIEW_TABLE, 0},
    // The Model window prints when it is the active one, but the dialog does not offer it.
    {WindowKind::Model, IDR_MODEL, &ModelFrameClass, &CvModel::RuntimeClass, WindowLayoutRule::WhenModelling,
     IDS_PICTURE_MODEL_TEMPLATE, ID_COPY_PICTURE_MODEL, ID_SAVE_PICTURE_MODEL, IDC_PRINT_MODEL, false, -1,
     ID_VIEW_MODEL, 0},
    {WindowKind::Chart, IDR_CHART, &CcfBase::RuntimeClass, &CvChart::RuntimeClass, WindowLayoutRule::Restored,
     IDS_PICTURE_CHART_TEMPLATE, ID_COPY_PICTURE_CHART, ID_SAVE_PICTURE_CHART, IDC_PRINT_CHART, true, 7,
     ID_VIEW_CHART, 0},
    {WindowKind::Notes, IDR_NOTES, &CcfNotes::RuntimeClass, &CvNotes::RuntimeClass,
     WindowLayoutRule::Restored, 0, 0, 0, 0, false, 17, ID_VIEW_NOTES, 0},
    // No command opens the Movie window: a document that carries a movie brings it.
    {WindowKind::Movie, IDR_MOVIE, &CcfMovie::RuntimeClass, &CvMovie::RuntimeClass,
     WindowLayoutRule::WithMovie, 0, 0, 0, 0, false, -1, 0, 0},
    {WindowKind::Scope, IDR_SCOPE, &ScopeFrameClass, &CvScope::RuntimeClass, WindowLayoutRule::None,
     IDS_PICTURE_SCOPE_TEMPLATE, 0, 0, 0, false, -1, 0, 0},
};

// A kind, template or command named by two rows would leave one of them unreachable.
constexpr bool RowsAreDistinct() {
    auto clash = [](UINT a, UINT b) { return a != 0 && a == b; };
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const DataWindowRow& a = kRows[i];
        if (a.kind == WindowKind::None || a.templateId == 0 || !a.frame || !a.view)
            return false;
        if ((a.copyPicture == 0) != (a.savePicture == 0) || (a.copyPicture != 0 && a.pictureText == 0))
            return false;
        for (std::size_t j = i + 1; j < std::size(kRows); ++j) {
            const DataWindowRow& b = kRows[j];
            if (a.kind == b.kind || a.templateId == b.templateId)
                return false;
            const UINT ca[] = {a.copyPicture, a.savePicture, a.windowCommand, a.windowCommandAgain};
            const UINT cb[] = {b.copyPicture, b.savePicture, b.windowCommand, b.windowCommandAgain};
            for (UINT x : ca)
                for (UINT y : cb)
                    if (clash(x, y))
                        return false;
            if (clash(static_cast<UINT>(a.printButton), static_cast<UINT>(b.printButton)))
                return false;
        }
    }
    return true;
}
static_assert(RowsAreDistinct(), "every data window has one complete row of its own");

template <class Match>
const DataWindowRow* FindRow(Match match) {
    const auto found = std::find_if(std::begin(kRows), std::end(kRows), match);
    return found == std::end(kRows) ? nullptr : &*found;
}

} // namespace

std::span<const DataWindowRow> DataWindowRows() {
    return kRows;
}

const DataWindowRow* DataWindowRowOf(WindowKind kind) {
    return FindRow([kind](const DataWindowRow& r) { return r.kind == kind; });
}

const DataWindowRow* DataWindowRowOfWindowCommand(UINT id) {
    if (id == 0)
        return nullptr;
    return FindRow(
        [id](const DataWindowRow& r) { return r.windowCommand == id || r.windowCommandAgain == id; });
}

const DataWindowRow* DataWindowRowOfPictureCommand(UINT id) {
    if (id == 0)
        return nullptr;
    return FindRow([id](const DataWindowRow& r) { return r.copyPicture == id || r.savePicture == id; });
}

CDocTemplate* GetTemplateOfKind(WindowKind kind) {
    CVexloraApp* app = GetVexloraApp();
    const DataWindowRow* row = DataWindowRowOf(kind);
    return app && row ? app->GetTemplate(row->templateId) : nullptr;
}

bool IsLayoutWindowKind(WindowKind kind) {
    const DataWindowRow* row = DataWindowRowOf(kind);
    return row && row->HasLayoutRecord();
}
