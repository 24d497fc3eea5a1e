/*
 * Runs the thumbnail dialog with button presses queued in advance and checks what reaches the
 * thumbnail. A CaaThumbEditor is built from a CaaThumb and the dialog works on that editor; the
 * tests call Commit before they expect a picture in the thumbnail. A grey fill stands in for the
 * drawn picture and a hook for the file dialog, so no person is needed.
 */
#include "media/CaaDirDlgThumb.h"

#include "media/CaaMedia.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPicJPG.h"
#include "platform/gdi/CDC.h"
#include "platform/controls/FileDialog.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

namespace {

bool DrawGrey(CWnd*, CDC* dc, int width, int height, void*) {
    dc->FillSolidRect(0, 0, width, height, RGB(128, 128, 128));
    return true;
}

// Types into the size boxes and presses buttons once the dialog is up.
class ScriptedThumbDialog : public CaaDirDlgThumb {
public:
    using CaaDirDlgThumb::CaaDirDlgThumb;
    const char16_t* width = nullptr;
    std::vector<UINT> presses;

    // Presses are posted, not sent: they wait in the queue until initialisation has returned, then
    // run in list order. The width is already in its box by then.
    BOOL OnInitDialog() override {
        BOOL result = CaaDirDlgThumb::OnInitDialog();
        if (width)
            SetDlgItemText(25132, width);
        for (UINT id : presses)
            PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        return result;
    }
};

// The cast is unchecked, so the picture must be a non-null CaaPicJPG.
int PixelWidth(const CaaPic* picture) {
    return static_cast<const CaaPicJPG*>(picture)->m_pixelWidth;
}

} // namespace

TEST(ThumbnailDialogRun, AZeroWidthBecomesTheDefaultAndTheWindowPictureIsTheUsers) {
    CaaThumb thumb;
    CaaMediaManager local;
    CaaThumbEditor editor(thumb);
    editor.m_draw = DrawGrey;
    // Starts at neither 0 nor 285, so the 285 expected below cannot be a width left untouched.
    editor.m_width = 100;
    {
        ScriptedThumbDialog dialog(editor, local);
        dialog.width = u"0";
        dialog.presses = {25128, IDOK};
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
    editor.Commit(thumb);
    ASSERT_NE(thumb.m_picture, nullptr);
    EXPECT_EQ(PixelWidth(thumb.m_picture), 285);
    EXPECT_TRUE(thumb.m_userSet);
}

TEST(ThumbnailDialogRun, DefaultAfterAPictureFileLeavesTheMarkOff) {
    TempDir dir;
    const std::string pictureFile = dir.file("picture.bmp");
    WriteBytes(pictureFile, SolidBmp(16, 16, 3779));
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& request) -> INT_PTR {
        request.result = Utf8ToUtf16(pictureFile);
        return IDOK;
    });

    CaaThumb thumb;
    CaaMediaManager local;
    CaaThumbEditor editor(thumb);
    editor.m_draw = DrawGrey;
    bool fromFileShown = false;
    {
        ScriptedThumbDialog dialog(editor, local);
        dialog.presses = {25125};
        // Cancel after the file's picture: the thumbnail keeps what it had (nothing).
        dialog.presses.push_back(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Asked while the dialog object still exists; the checks after the block see what remains
        // once it is destroyed.
        fromFileShown = editor.Shown() != nullptr;
    }
    EXPECT_TRUE(fromFileShown);
    EXPECT_TRUE(editor.m_userSet);
    EXPECT_EQ(thumb.m_picture, nullptr);
    EXPECT_TRUE(local.m_list.empty()); // the loaded file's picture is gone again

    {
        ScriptedThumbDialog dialog(editor, local);
        // The editor still carries the user mark from the cancelled run and 25125 loads the file
        // again, so a cleared mark at the end comes from 25127.
        dialog.presses = {25125, 25127, IDOK};
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
    editor.Commit(thumb);
    SetFileDialogHook(previous);
    ASSERT_NE(thumb.m_picture, nullptr);
    EXPECT_EQ(PixelWidth(thumb.m_picture), 285);
    EXPECT_FALSE(thumb.m_userSet);
}

TEST(ThumbnailDialogRun, ThePictureKeepsTheDialogsFontAndItsButtonClass) {
    CaaThumb thumb;
    CaaMediaManager local;
    CaaThumbEditor editor(thumb);
    editor.m_draw = DrawGrey;
    CaaDirDlgThumb dialog(editor, local);
    ASSERT_TRUE(dialog.Create(CaaDirDlgThumb::IDD, nullptr));
    const LRESULT dialogFont = dialog.SendMessage(WM_GETFONT, 0, 0);
    // WM_GETFONT answers 0 for the system font, and two zeros would make the comparison below pass
    // without proving anything.
    ASSERT_NE(dialogFont, 0);
    CWnd* picture = dialog.GetDlgItem(25124);
    ASSERT_EQ(picture, &dialog.m_picture);
    EXPECT_EQ(picture->SendMessage(WM_GETFONT, 0, 0), dialogFont);
    EXPECT_EQ(picture->GetClassName(), u"Button");
    dialog.DestroyWindow();
}
