// The thumbnail of a document: a small picture stored near the head of the document file,
// so that the new-document chooser can show it without opening the document, and whether
// the user chose it (then the automatic picture no longer replaces it).
//
// CaaThumbEditor is what the thumbnail dialog does with its buttons: pictures made from the
// window or a picture file, the default picture, and the size they are made at. Pictures it
// made and the user did not keep are freed with it.
#pragma once

#include "media/CaaPicHelpers.h"

#include <memory>
#include <vector>

class CaaMediaManager;
class CaaPic;
class CWnd;
class CxxArchive;
class CxxDynamic;

class CaaThumb {
public:
    static constexpr int kWidth = PictureRenderer::kDefaultWidth;
    static constexpr int kHeight = PictureRenderer::kDefaultHeight;

    CaaThumb() = default;
    CaaThumb(const CaaThumb&) = delete;
    CaaThumb& operator=(const CaaThumb&) = delete;
    virtual ~CaaThumb();

    void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    void StoreV2(CxxArchive& ar);
    void Load(CxxArchive& ar);

    // Holds the picture (owned from now on); the held one is deleted unless it is the same.
    void SetPicture(CaaPic* picture);
    // Hands the picture to the caller.
    CaaPic* TakePicture();
    // Deletes the picture; the user's mark stays.
    void Clear();
    // The automatic thumbnail: the window drawn by `draw` at the default size, as a JPEG.
    // True when a picture was made; otherwise the thumbnail is left empty.
    bool MakeFromWindow(CaaMediaManager* documentMedia, PictureDrawFunction draw, void* data, CWnd* hide);
    // Runs the thumbnail dialog; true when the user closed it with OK (the thumbnail then
    // holds the picture and mark chosen there, else it is unchanged).
    bool Edit(CaaMediaManager* documentMedia, PictureDrawFunction draw, void* data);

    CaaPic* m_picture = nullptr;
    bool m_userSet = false;
};

class CaaThumbEditor {
public:
    // Starts from the thumbnail's current picture and mark (the thumbnail keeps both until
    // Commit).
    explicit CaaThumbEditor(const CaaThumb& thumb);
    ~CaaThumbEditor();

    // A size of 0 or less is the default size; larger than the renderer takes is cut.
    static void ClampSize(int& width, int& height);

    bool SetFromWindow();
    // Draws the media item (a loaded picture file) over the whole size on white.
    bool SetFromMedia(CaaMedia* media);
    // Asks for a picture file through the media manager's import and draws it.
    bool SetFromFile(CaaMediaManager& manager, CWnd* parent);
    // No picture of the user's: the automatic picture at the default size, unmarked.
    bool SetDefault();
    // OK: the thumbnail takes the shown picture and the mark.
    void Commit(CaaThumb& thumb);

    const CaaPic* Shown() const { return m_shown; }

    int m_width = CaaThumb::kWidth;
    int m_height = CaaThumb::kHeight;
    bool m_userSet = false;
    PictureDrawFunction m_draw = nullptr;
    void* m_drawData = nullptr;
    CWnd* m_hide = nullptr;

private:
    bool Show(CaaPicJPG* made, bool userSet);

    CaaPic* m_original = nullptr;
    CaaPic* m_shown = nullptr;
    std::vector<std::unique_ptr<CaaPic>> m_made;
};
