/*
 * Builds, orders, measures and paints the cells of a grid in which a document, sub-folder or
 * online sample is shown as a picture above a caption. Cells are appended from a folder walk or an
 * online index, then sized by MeasureAll and placed by Layout, and the rectangles stored there
 * serve drawing and hit testing. The selection is kept twice, as an index in the list and as a
 * mark on the cell, so that Sort and Compact can find the index again after cells have moved.
 * Sorting, measuring, layout and painting dereference the slots they visit, so Compact must run
 * first when slots have been emptied.
 */
#include "media/CaaDirObj.h"

#include "media/CaaPic.h"
#include "platform/gdi/CDC.h"
#include "platform/base/WinGdi.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT kCaptionFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_WORD_ELLIPSIS;
constexpr COLORREF kCellBackground = 0xFFFFFF;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Strict comparison makes rectangles that only share an edge, and empty ones, count as not
// meeting.
bool Intersects(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Inverts a frame of the given width along the inside of the rectangle; the bands do not
// overlap, so every pixel of the frame is inverted exactly once.
void InvertFrame(CDC* dc, const RECT& r, int width) {
    // A rectangle no wider or higher than two bands has no inside left, and its bands would
    // overlap and cancel out. With width 3, anything up to 6 pixels across is inverted whole.
    if (r.right - r.left <= 2 * width || r.bottom - r.top <= 2 * width) {
        dc->InvertRect(&r);
        return;
    }
    // The top and bottom bands take the corners, so the side bands start and end one band width
    // further in.
    RECT bands[4] = {{r.left, r.top, r.right, r.top + width},
                     {r.left, r.bottom - width, r.right, r.bottom},
                     {r.left, r.top + width, r.left + width, r.bottom - width},
                     {r.right - width, r.top + width, r.right, r.bottom - width}};
    for (const RECT& band : bands)
        dc->InvertRect(&band);
}

RECT Grown(const RECT& r, int by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Carries the wishes of FillFromFolder through the untyped user pointer of the walk to
// AddWalkedEntry.
struct WalkRequest {
    CaaDirObjV* list;
    bool folders;
    bool files;
    bool recursive;
};

// Called back by the walk for one name at a time. It adds a cell if the name is wanted and then
// starts the descent into a sub-folder itself, even when folders are not being listed, so that
// files below it are still found.
void AddWalkedEntry(CxxWalkState& state) {
    auto* request = static_cast<WalkRequest*>(state.user);
    try {
        // A name flagged as a folder but not as a real sub-folder is taken by neither wish.
        bool wanted = state.isRealSubfolder ? request->folders : (!state.isFolder && request->files);
        if (wanted) {
            auto entry = std::make_unique<CaaDirObj>();
            entry->m_folder = state.isRealSubfolder;
            entry->m_file.m_address = state.fullPath;
            entry->SetFileSpec(CxxFileSpec(state.fullPath));
            entry->UpdateCaption();
            // The unique_ptr keeps ownership until push_back has succeeded. Releasing it earlier
            // would leak the cell if the vector could not grow.
            request->list->push_back(entry.get());
            entry.release();
        }
    } catch (...) {
        // One name that cannot be taken costs only that name.
    }
    // The walk itself refuses a link back to a folder it is in; the depth cap stops a
    // chain of links that never comes back.
    if (state.isRealSubfolder && request->recursive &&
        state.trail.size() < static_cast<std::size_t>(CaaDirObjV::kMaxFolderDepth))
        WalkSubfolder(state, AddWalkedEntry);
}

} // namespace

// --- one cell --------------------------------------------------------------------------------

CaaDirObj::~CaaDirObj() {
    if (m_ownsPicture)
        delete m_picture;
}

// The picture is scaled by the resolution of the target device, so the same cell can measure
// differently on another DC. Without a picture the width is 0 and the caption alone decides.
int CaaDirObj::GetPictureWidth(CDC* dc) const {
    return m_picture ? m_picture->GetScaledWidth(dc->GetDeviceCaps(LOGPIXELSX)) : 0;
}

int CaaDirObj::GetPictureHeight(CDC* dc) const {
    return m_picture ? m_picture->GetScaledHeight(dc->GetDeviceCaps(LOGPIXELSY)) : 0;
}

// Passing the picture already shown changes nothing, not even the ownership flag. Without that
// early return an owned picture would be deleted and then stored again as a dangling pointer.
void CaaDirObj::SetIcon(CaaPic* picture, bool owned) {
    if (picture == m_picture)
        return;
    if (m_ownsPicture)
        delete m_picture;
    m_picture = picture;
    m_ownsPicture = owned;
}

// Takes the caption from the local path, so it has to run after the path or m_file has been set.
void CaaDirObj::UpdateCaption() {
    m_file.m_localPath.GetDisplayName(m_caption);
}

// Adds up picture height, caption height and margins, while the width is the larger of the two. A
// 96 by 72 picture with a caption of 120 by 13 gives 124 by 90, and Draw's inset of 2 on each side
// then leaves exactly 120 for the caption. The result goes to m_cellWidth and m_cellHeight; m_cell
// is not touched until MeasureAll.
bool CaaDirObj::Measure(CDC* dc) {
    int w = GetPictureWidth(dc);
    int h = GetPictureHeight(dc);
    if (m_caption.empty()) {
        h += 4;
    } else {
        CSize extent = dc->GetTextExtent(m_caption);
        h += extent.cy + 5;
        w = std::max(w, static_cast<int>(extent.cx));
    }
    w += 4;
    bool changed = w != m_cellWidth || h != m_cellHeight;
    m_cellWidth = w;
    m_cellHeight = h;
    return changed;
}

bool CaaDirObj::Draw(CDC* dc, const RECT& clip) {
    if (!Intersects(clip, m_cell))
        return true;
    dc->FillSolidRect(&m_cell, kCellBackground);
    RECT inner = Grown(m_cell, -2);
    if (!m_caption.empty()) {
        int oldMode = dc->SetBkMode(TRANSPARENT);
        RECT text = inner;
        // This first pass only computes the wrapped height and may also change the sides of the
        // rectangle, which is why left and right are reset before the real drawing centres the
        // text.
        dc->DrawText(m_caption, &text, kCaptionFormat | DT_CALCRECT);
        // The caption sits at the bottom of the cell, centred; the picture takes the rest.
        int height = text.bottom - text.top;
        text.left = inner.left;
        text.right = inner.right;
        text.bottom = inner.bottom;
        text.top = inner.bottom - height;
        dc->DrawText(m_caption, &text, kCaptionFormat);
        dc->SetBkMode(oldMode);
        inner.bottom = text.top;
    }
    if (m_picture)
        DrawPicture(dc, inner);
    return true;
}

bool CaaDirObj::DrawPicture(CDC* dc, const RECT& rect) {
    if (!m_picture)
        return true;
    return m_picture->Draw(dc, rect, false);
}

// --- the list --------------------------------------------------------------------------------

void CaaDirObjV::DeleteAll() {
    // Deleting an empty slot is harmless, so Compact is not needed first.
    for (CaaDirObj* entry : *this)
        delete entry;
    clear();
    m_selected = -1;
}

// Gives null for an index outside the list, and also when the selected slot itself is empty.
// Callers treat both as no selection.
const CaaDirObj* CaaDirObjV::Selected() const {
    if (m_selected < 0 || m_selected >= static_cast<int>(size()))
        return nullptr;
    return (*this)[static_cast<std::size_t>(m_selected)];
}

// The old cell must be unmarked while m_selected still points to it. An index outside the list,
// such as -1, leaves no cell marked, though GetSelection returns the number as given.
void CaaDirObjV::SetSelection(int index) {
    if (const CaaDirObj* old = Selected())
        const_cast<CaaDirObj*>(old)->m_selected = false;
    m_selected = index;
    if (const CaaDirObj* now = Selected())
        const_cast<CaaDirObj*>(now)->m_selected = true;
}

// Uses the fixed text if the resource text cannot be loaded. If memory runs out, the list stays as
// it was and the caller is not told.
void CaaDirObjV::AddBlankEntry() {
    try {
        auto entry = std::make_unique<CaaDirObj>();
        if (!entry->m_caption.LoadResourceText(25120))
            entry->m_caption = u"(Blank)";
        push_back(entry.get());
        entry.release();
    } catch (...) {
    }
}

// Appends to whatever the list already holds and does not look for duplicates. The request lives
// on this stack frame, so the walk must be finished with it on return.
void CaaDirObjV::FillFromFolder(const CxxFileSpec& folder, bool foldersWanted, bool filesWanted,
                                bool recursive) {
    WalkRequest request{this, foldersWanted, filesWanted, recursive};
    CxxWalkState state;
    state.folder = folder.GetPath();
    state.pattern = u"*.*";
    state.user = &request;
    WalkFolder(state, AddWalkedEntry);
}

// Linear search that skips empty slots and compares addresses exactly.
int CaaDirObjV::FindByAddress(const CaaOnlineFile& file) const {
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] && (*this)[i]->m_file.m_address == file.m_address)
            return static_cast<int>(i);
    return -1;
}

// Clamps the range to the index, so a negative first or an end that is too large is harmless.
// Cells added before a failure stay in the list.
bool CaaDirObjV::AddOnlineFiles(const CaaOnlineIndex& index, int first, int end) {
    try {
        first = std::max(first, 0);
        end = std::min(end, static_cast<int>(index.m_files.size()));
        for (int i = first; i < end; ++i) {
            const CaaOnlineFile& file = index.m_files[static_cast<std::size_t>(i)];
            // Cells added earlier in this same loop are searched too, so an address repeated in
            // the index gets one cell.
            if (FindByAddress(file) >= 0)
                continue;
            auto entry = std::make_unique<CaaDirObj>();
            entry->m_file = file;
            entry->UpdateCaption();
            push_back(entry.get());
            entry.release();
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Root files come before those of the current folder, and a file in both ranges is shown once. If
// the first part fails, the second is not tried.
bool CaaDirObjV::AddOnlineIndex(const CaaOnlineIndex& index) {
    auto root = index.GetRootRange();
    auto folder = index.GetFolderRange(index.m_currentFolder);
    return AddOnlineFiles(index, root.first, root.second) &&
           AddOnlineFiles(index, folder.first, folder.second);
}

// Matches by local path, unlike FindByAddress, and updates every cell with that path rather than
// stopping at the first.
void CaaDirObjV::SyncDownloadState(const CaaOnlineIndex* index) {
    if (!index)
        return;
    for (std::pair<int, int> range : {index->GetRootRange(), index->GetFolderRange(index->m_currentFolder)}) {
        for (int i = range.first; i < range.second; ++i) {
            const CaaOnlineFile& file = index->m_files[static_cast<std::size_t>(i)];
            for (CaaDirObj* entry : *this) {
                if (entry && entry->m_file.m_localPath.GetPath() == file.m_localPath.GetPath()) {
                    entry->m_file.m_downloading.store(file.m_downloading.load());
                    entry->m_file.m_present.store(file.m_present.load());
                }
            }
        }
    }
}

void CaaDirObjV::Compact() {
    erase(std::remove(begin(), end(), nullptr), end());
    // The selection follows its cell; a deleted cell takes it with it.
    m_selected = -1;
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i]->m_selected)
            m_selected = static_cast<int>(i);
}

// Compares names derived from the local path, not m_caption, so a caption set by hand has no
// influence on the order.
int CompareDirObj(const CaaDirObj& a, const CaaDirObj& b) {
    if (a.m_folder != b.m_folder)
        return a.m_folder ? -1 : 1;
    CxxTString nameA, nameB;
    a.m_file.m_localPath.GetDisplayName(nameA);
    b.m_file.m_localPath.GetDisplayName(nameB);
    return nameA.CompareNoCase(nameB);
}

// Sorts the pointers in place, so cells keep their addresses. The sort is not stable: cells that
// compare equal may change places.
void CaaDirObjV::Sort() {
    const std::size_t n = size();
    if (n < 2)
        return;
    // Shell sort with the gaps 1, 4, 13, 40, ...
    std::size_t gap = 1;
    // Finds the largest gap of the series not above n. For 20 cells it stops at 13, since 40 is
    // too large, and the passes then use 13, 4 and 1; integer division steps back through the
    // series and ends it at 0.
    while (gap * 3 + 1 <= n)
        gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (std::size_t i = gap; i < n; ++i) {
            CaaDirObj* moving = (*this)[i];
            std::size_t j = i;
            while (j >= gap && CompareDirObj(*(*this)[j - gap], *moving) > 0) {
                (*this)[j] = (*this)[j - gap];
                j -= gap;
            }
            (*this)[j] = moving;
        }
    }
    // The marks travel with their cells.
    m_selected = -1;
    for (std::size_t i = 0; i < n; ++i)
        if ((*this)[i]->m_selected)
            m_selected = static_cast<int>(i);
}

// Gives all cells the size of the largest, keeping each top left corner. Layout reads that size
// back from m_cell, so this has to come first when a picture, caption or font changes.
bool CaaDirObjV::MeasureAll(CDC* dc) {
    int w = 0, h = 0;
    for (CaaDirObj* entry : *this) {
        entry->Measure(dc);
        w = std::max(w, entry->m_cellWidth);
        h = std::max(h, entry->m_cellHeight);
    }
    bool changed = false;
    for (CaaDirObj* entry : *this) {
        RECT cell{entry->m_cell.left, entry->m_cell.top, entry->m_cell.left + w, entry->m_cell.top + h};
        if (!SameRect(cell, entry->m_cell)) {
            entry->m_cell = cell;
            changed = true;
        }
    }
    return changed;
}

// Places cells of one common size, 4 pixels apart and 2 from the client edge. In a client area
// from 0 to 300, cells 90 wide start at 2, 96 and 190; a fourth at 284 would end at 374, beyond
// 298, so it begins the next row. For an empty list lowestBottom is the client's top and the
// result is -1.
int CaaDirObjV::Layout(const RECT& client, int& lowestBottom) {
    int w = 0, h = 0;
    for (const CaaDirObj* entry : *this) {
        w = std::max(w, static_cast<int>(entry->m_cell.right - entry->m_cell.left));
        h = std::max(h, static_cast<int>(entry->m_cell.bottom - entry->m_cell.top));
    }
    int x = client.left + 2, y = client.top + 2;
    lowestBottom = client.top;
    int firstMoved = -1;
    for (std::size_t i = 0; i < size(); ++i) {
        CaaDirObj* entry = (*this)[i];
        if (x > 0 && x + w > client.right - 2) {
            y = lowestBottom + 4;
            x = client.left + 2;
        }
        RECT cell{x, y, x + w, y + h};
        lowestBottom = std::max(lowestBottom, y + h);
        if (!SameRect(cell, entry->m_cell) && firstMoved < 0)
            firstMoved = static_cast<int>(i);
        entry->m_cell = cell;
        x += w + 4;
    }
    return firstMoved;
}

void CaaDirObjV::DrawAll(CDC* dc, const RECT& clip) {
    for (CaaDirObj* entry : *this)
        entry->Draw(dc, clip);
}

// Right and bottom edges are exclusive, and a point in the gap between cells gives -1.
int CaaDirObjV::HitTest(POINT point) const {
    for (std::size_t i = 0; i < size(); ++i) {
        const RECT& r = (*this)[i]->m_cell;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Uses the same grown rectangle as the selection frame, one pixel wide. Where both are drawn the
// outermost ring is inverted twice and looks unmarked, leaving the two inner rings visible.
void CaaDirObjV::DrawFocus(CDC* dc) {
    if (const CaaDirObj* entry = Selected())
        InvertFrame(dc, Grown(entry->m_cell, 2), 1);
}

// Call with after false to take the marks off before a change and with after true to put them
// back; the focus frame is undone first and drawn last. The frame reaches 2 pixels outside the
// cell, which Draw does not repaint, so only a second inversion removes it there.
void CaaDirObjV::DrawSelection(CDC* dc, bool after) {
    const CaaDirObj* entry = Selected();
    if (!entry)
        return;
    if (!after && m_focusShown)
        DrawFocus(dc);
    InvertFrame(dc, Grown(entry->m_cell, 2), 3);
    if (after && m_focusShown)
        DrawFocus(dc);
}
