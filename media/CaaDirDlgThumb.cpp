/*
 * Lets the user edit a document's thumbnail in a modal dialog. CaaThumb::Edit sets up a local
 * media manager and an editor made from the thumbnail, runs the dialog over both, and commits the
 * editor only when the dialog ends with OK. The From window, From file and Default handlers first
 * read the size edits into the editor, then have it change its picture, and ShowEditor puts the
 * result back in the button and the edits.
 */
#include "media/CaaDirDlgThumb.h"

#include "media/CaaMediaManager.h"
#include "media/CaaPic.h"

namespace {

constexpr UINT kIdPicture = 25124;
constexpr UINT kIdFromFile = 25125;
constexpr UINT kIdSave = 25126;
constexpr UINT kIdDefault = 25127;
constexpr UINT kIdFromWindow = 25128;
constexpr UINT kIdWidth = 25132;
constexpr UINT kIdHeight = 25133;

} // namespace

CaaDirDlgThumb::CaaDirDlgThumb(CaaThumbEditor& editor, CaaMediaManager& media, CWnd* parent)
    : CaaDialog(IDD, parent), m_editor(editor), m_media(media) {}

CaaDirDlgThumb::~CaaDirDlgThumb() {
    // The editor frees the pictures it made: the button lets go of its reference first.
    m_picture.ReleaseMedia();
}

const CCommandMap& CaaDirDlgThumb::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CaaDialog::ClassCommandMap());
        m.On(kIdFromWindow, &CaaDirDlgThumb::OnFromWindow);
        m.On(kIdFromFile, &CaaDirDlgThumb::OnFromFile);
        m.On(kIdDefault, &CaaDirDlgThumb::OnDefault);
        m.On(kIdSave, &CaaDirDlgThumb::OnSave);
        return m;
    }();
    return map;
}

BOOL CaaDirDlgThumb::OnInitDialog() {
    m_picture.m_fit = false; // the picture at its own size, centred
    CaaMediaButtonIds ids;
    ids.ownId = static_cast<int>(kIdPicture);
    ids.alwaysEnabledId = static_cast<int>(kIdFromFile);
    ids.itemEnabledIds[0] = static_cast<int>(kIdDefault);
    ids.itemEnabledIds[1] = static_cast<int>(kIdSave);
    m_picture.SubclassDlgItem(this, ids);
    CaaDialog::OnInitDialog();
    ShowEditor();
    return TRUE;
}

void CaaDirDlgThumb::DoDataExchange(CDataExchange* pDX) {
    CaaDialog::DoDataExchange(pDX);
    // Clamped on both sides of the exchange: this call keeps an out-of-range size from being
    // shown, the one after it limits what the user typed.
    CaaThumbEditor::ClampSize(m_editor.m_width, m_editor.m_height);
    ::DDX_Text(pDX, kIdWidth, m_editor.m_width);
    ::DDX_Text(pDX, kIdHeight, m_editor.m_height);
    CaaThumbEditor::ClampSize(m_editor.m_width, m_editor.m_height);
}

void CaaDirDlgThumb::ShowEditor() {
    m_picture.SetMediaFrom(&m_media, const_cast<CaaPic*>(m_editor.Shown()));
    UpdateData(FALSE);
}

void CaaDirDlgThumb::OnFromWindow() {
    // The typed size has to be in the editor before SetFromWindow runs; when the exchange fails,
    // the picture stays as it was.
    if (!UpdateData(TRUE))
        return;
    // The dialog steps aside while the window is drawn.
    m_editor.m_hide = this;
    if (m_editor.SetFromWindow())
        ShowEditor();
}

void CaaDirDlgThumb::OnFromFile() {
    if (!UpdateData(TRUE))
        return;
    if (m_editor.SetFromFile(m_media, this))
        ShowEditor();
}

void CaaDirDlgThumb::OnDefault() {
    if (!UpdateData(TRUE))
        return;
    // The button lets go of its picture before the editor replaces it; ShowEditor then hands it
    // the new one.
    m_picture.ClearMedia();
    m_editor.m_hide = this;
    m_editor.SetDefault();
    ShowEditor();
}

void CaaDirDlgThumb::OnSave() {
    m_picture.ExportMedia();
}

bool CaaThumb::Edit(CaaMediaManager* documentMedia, PictureDrawFunction draw, void* data) {
    (void)documentMedia; // the thumbnail's pictures never join the document's media
    // Declared before the editor, so it is destroyed after it.
    CaaMediaManager local;
    CaaThumbEditor editor(*this);
    editor.m_draw = draw;
    editor.m_drawData = data;
    bool ok = false;
    {
        // The inner block destroys the dialog, and with it the button's reference, before Commit
        // and DeleteUnreferenced run.
        CaaDirDlgThumb dialog(editor, local);
        ok = dialog.DoModal() == IDOK;
    }
    if (ok)
        editor.Commit(*this);
    local.DeleteUnreferenced();
    return ok;
}
