/*
 * Stores, loads and makes the small picture of a document, and carries out the choices of its
 * editor. A CaaThumb owns one picture; new ones come from PictureRenderer as JPEGs and are cut
 * loose from their manager before they pass to an owner. The editor only borrows the thumbnail's
 * picture and owns those it makes, until Commit hands over the shown one. The thumbnail must
 * therefore keep its picture while an editor refers to it.
 */
#include "media/CaaThumb.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicAFF.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "media/CaaPicWMF.h"

#include <algorithm>
#include <memory>

namespace {

// An empty picture of the kind a stored tag names; null for any other tag (no picture).
std::unique_ptr<CaaPic> PictureForTag(std::uint32_t tag) {
    switch (tag) {
    case kMediaTagJPG:
        return std::make_unique<CaaPicJPG>();
    case kMediaTagDIB:
        return std::make_unique<CaaPicDIB>();
    case kMediaTagWMF:
        return std::make_unique<CaaPicWMF>();
    case kMediaTagAFF:
        return std::make_unique<CaaPicAFF>();
    default:
        return nullptr;
    }
}

// Reads the picture that follows a tag; null and `failed` when it does not read.
std::unique_ptr<CaaPic> ReadPicture(CxxArchive& ar, std::uint32_t tag, bool& failed) {
    failed = false;
    std::unique_ptr<CaaPic> picture = PictureForTag(tag);
    if (!picture)
        return nullptr;
    try {
        picture->Serialize(ar);
    } catch (...) {
        // The exception stops here so that Load can settle the thumbnail before it reports the
        // failure.
        failed = true;
        return nullptr;
    }
    return picture;
}

// A thumbnail picture belongs to no manager and travels inside the document.
void MakeThumbnailPicture(CaaPic* picture) {
    picture->m_storage = kStorageInDocument;
    picture->SetOwner(nullptr);
}

} // namespace

CaaThumb::~CaaThumb() {
    delete m_picture;
}

CxxDynamic& CaaThumb::Creator() {
    return CxxDynamicCreator<CaaThumb>::Instance("CaaThumb");
}

void CaaThumb::Serialize(CxxArchive& ar) {
    if (ar.IsStoring())
        StoreV2(ar);
    else
        Load(ar);
}

void CaaThumb::StoreV2(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.WriteByte(m_userSet ? 1 : 0);
    // The tag goes first because Load needs it to create the right class before reading the
    // picture; 0 stands for no picture.
    ar.WriteUInt32(m_picture ? m_picture->m_type : 0);
    if (m_picture)
        m_picture->Serialize(ar);
}

void CaaThumb::Load(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (version >= 2) {
        bool userSet = ar.ReadByte() != 0;
        const std::uint32_t tag = ar.ReadUInt32();
        bool failed = false;
        SetPicture(ReadPicture(ar, tag, failed).release());
        // Without a picture the stored mark is dropped. Fail comes only after this, when picture
        // and mark agree.
        m_userSet = m_picture ? userSet : false;
        if (failed)
            ar.Fail(CxxArchive::kErrorFormat);
        return;
    }
    // The first version had no mark: any stored picture was the user's.
    const std::uint32_t tag = ar.ReadUInt32();
    // Held by unique_ptr until it is read: if Serialize throws, the new picture is freed and the
    // thumbnail keeps its old one.
    std::unique_ptr<CaaPic> picture = PictureForTag(tag);
    if (picture)
        picture->Serialize(ar); // a failure passes on as it is
    SetPicture(picture.release());
    m_userSet = m_picture != nullptr;
}

void CaaThumb::SetPicture(CaaPic* picture) {
    // Without this test, setting the held picture again would delete it and keep a dangling
    // pointer.
    if (picture == m_picture)
        return;
    delete m_picture;
    m_picture = picture;
}

CaaPic* CaaThumb::TakePicture() {
    CaaPic* picture = m_picture;
    m_picture = nullptr;
    return picture;
}

void CaaThumb::Clear() {
    SetPicture(nullptr);
}

bool CaaThumb::MakeFromWindow(CaaMediaManager* documentMedia, PictureDrawFunction draw, void* data,
                              CWnd* hide) {
    SetPicture(nullptr);
    m_userSet = false;
    PictureRenderer renderer;
    CaaPicJPG* made = nullptr;
    if (!renderer.Render(made, kWidth, kHeight, draw, data, hide) || !made)
        return false;
    // The thumbnail will delete this picture, so the document's manager must not go on listing it.
    if (documentMedia)
        documentMedia->Remove(made);
    MakeThumbnailPicture(made);
    SetPicture(made);
    return true;
}

// --- the thumbnail dialog's work -----------------------------------------------------------

CaaThumbEditor::CaaThumbEditor(const CaaThumb& thumb)
    : m_userSet(thumb.m_userSet), m_original(thumb.m_picture), m_shown(thumb.m_picture) {}

CaaThumbEditor::~CaaThumbEditor() = default;

void CaaThumbEditor::ClampSize(int& width, int& height) {
    // Each side is treated alone: a width of 0 becomes kWidth, while a height above kMaxSide
    // becomes kMaxSide.
    width = width <= 0 ? CaaThumb::kWidth : std::min(width, PictureRenderer::kMaxSide);
    height = height <= 0 ? CaaThumb::kHeight : std::min(height, PictureRenderer::kMaxSide);
}

bool CaaThumbEditor::Show(CaaPicJPG* made, bool userSet) {
    if (!made)
        return false;
    MakeThumbnailPicture(made);
    m_made.emplace_back(made);
    m_shown = made;
    m_userSet = userSet;
    return true;
}

bool CaaThumbEditor::SetFromWindow() {
    ClampSize(m_width, m_height);
    PictureRenderer renderer;
    CaaPicJPG* made = nullptr;
    return renderer.Render(made, m_width, m_height, m_draw, m_drawData, m_hide) && Show(made, true);
}

bool CaaThumbEditor::SetFromMedia(CaaMedia* media) {
    ClampSize(m_width, m_height);
    PictureRenderer renderer;
    CaaPicJPG* made = nullptr;
    return renderer.RenderMedia(made, m_width, m_height, media) && Show(made, true);
}

bool CaaThumbEditor::SetFromFile(CaaMediaManager& manager, CWnd* parent) {
    ClampSize(m_width, m_height);
    CaaMedia* loaded = nullptr;
    try {
        loaded = manager.ImportMedia(parent, true, false);
    } catch (...) {
        loaded = nullptr; // a file that cannot be read counts as none chosen
    }
    if (!loaded)
        return false;
    const bool ok = SetFromMedia(loaded);
    // Released only after drawing; the thumbnail is a new JPEG and does not need the imported item
    // any longer.
    manager.Release(loaded);
    manager.DeleteUnreferenced();
    return ok;
}

bool CaaThumbEditor::SetDefault() {
    // Dropped before drawing, so if that fails, a Commit leaves the thumbnail with no picture and
    // no mark.
    m_shown = nullptr;
    m_userSet = false;
    m_width = CaaThumb::kWidth;
    m_height = CaaThumb::kHeight;
    PictureRenderer renderer;
    CaaPicJPG* made = nullptr;
    return renderer.Render(made, m_width, m_height, m_draw, m_drawData, m_hide) && Show(made, false);
}

void CaaThumbEditor::Commit(CaaThumb& thumb) {
    if (m_shown != m_original) {
        CaaPic* keep = nullptr;
        // release takes the kept picture out of m_made, so the editor does not delete what the
        // thumbnail now owns. With m_shown null, keep stays null and the thumbnail is emptied.
        for (auto& made : m_made)
            if (made.get() == m_shown)
                keep = made.release();
        thumb.SetPicture(keep);
        // Lets a second Commit see that nothing changed. With the old value it would search m_made
        // in vain, leave keep null and delete the picture just handed over.
        m_original = keep;
    }
    thumb.m_userSet = thumb.m_picture ? m_userSet : false;
}
