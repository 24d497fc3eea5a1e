// The cells of the new-document chooser: one document (or sub-folder, or online sample)
// with its picture and caption, and the ordered list of them that the grid shows.
//
// A cell shows the chooser's shared icon until the document's thumbnail is read; the list
// owns its cells, and a cell owns its thumbnail but never the shared icon.
#pragma once

#include "media/CaaOnlineIndex.h"
#include "platform/base/WinDef.h"

#include <vector>

class CaaPic;
class CDC;

class CaaDirObj {
public:
    CaaDirObj() = default;
    CaaDirObj(const CaaDirObj&) = delete;
    CaaDirObj& operator=(const CaaDirObj&) = delete;
    virtual ~CaaDirObj();

    virtual int GetPictureWidth(CDC* dc) const;
    virtual int GetPictureHeight(CDC* dc) const;
    // Paints the cell when it meets the clip rectangle.
    virtual bool Draw(CDC* dc, const RECT& clip);
    virtual bool DrawPicture(CDC* dc, const RECT& rect);
    virtual bool HasPicture() const { return m_picture != nullptr; }

    // The picture to show; an owned one is deleted when it is replaced.
    void SetIcon(CaaPic* picture, bool owned);
    void SetFileSpec(const CxxFileSpec& spec) { m_file.m_localPath = spec; }
    void UpdateCaption();
    // Cell size from the picture and the caption in the selected font; true when it changed.
    bool Measure(CDC* dc);

    bool m_thumbnailWanted = true;
    bool m_ownsPicture = false;
    CaaPic* m_picture = nullptr;
    CxxTString m_caption;
    bool m_folder = false;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    RECT m_cell{0, 0, 0, 0};
    bool m_selected = false;
    CaaOnlineFile m_file;
};

class CaaDirObjV : public std::vector<CaaDirObj*> {
public:
    CaaDirObjV() = default;
    CaaDirObjV(const CaaDirObjV&) = delete;
    CaaDirObjV& operator=(const CaaDirObjV&) = delete;
    // The owner calls DeleteAll first; the entries are not ours to free here.
    virtual ~CaaDirObjV() = default;

    void DeleteAll();
    void SetSelection(int index);
    int GetSelection() const { return m_selected; }
    // The "(Blank)" cell: a new, empty document.
    void AddBlankEntry();
    // Folders and/or files of a folder, descending into sub-folders when asked (never
    // round a link back up, and never deeper than kMaxFolderDepth levels).
    void FillFromFolder(const CxxFileSpec& folder, bool foldersWanted, bool filesWanted, bool recursive);
    // Files [first, end) of the index not yet shown; false when adding failed.
    bool AddOnlineFiles(const CaaOnlineIndex& index, int first, int end);
    bool AddOnlineIndex(const CaaOnlineIndex& index);
    // Copies the worker's download flags into the cells of the same files.
    void SyncDownloadState(const CaaOnlineIndex* index);
    int FindByAddress(const CaaOnlineFile& file) const;
    // Removes the empty slots of deleted cells.
    void Compact();
    // Folders first, then by display name without regard to case.
    void Sort();
    bool MeasureAll(CDC* dc);
    // Places the cells row by row in the client rectangle; the index of the first cell
    // that moved, or -1.
    int Layout(const RECT& client, int& lowestBottom);
    void DrawAll(CDC* dc, const RECT& clip);
    int HitTest(POINT point) const;
    // The inverted marks of the selected cell (drawing them twice removes them).
    void DrawSelection(CDC* dc, bool after);
    void DrawFocus(CDC* dc);

    static constexpr int kMaxFolderDepth = 16;

    int m_selected = -1;
    bool m_focusShown = false;

private:
    const CaaDirObj* Selected() const;
};

// Case-insensitive display-name order with folders first; <0, 0, >0.
int CompareDirObj(const CaaDirObj& a, const CaaDirObj& b);
