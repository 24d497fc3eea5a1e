// The thumbnail dialog: the document's thumbnail shown at its own size, made again from the
// window or from a picture file, set back to the automatic picture, or saved to a file.
// What the buttons do is CaaThumbEditor's; the dialog shows it.
#pragma once

#include "media/CaaMediaButton.h"
#include "media/CaaThumb.h"
#include "framework/CaaDialog.h"

class CaaMediaManager;

class CaaDirDlgThumb : public CaaDialog {
public:
    static constexpr UINT IDD = 25120;

    CaaDirDlgThumb(CaaThumbEditor& editor, CaaMediaManager& media, CWnd* parent = nullptr);
    ~CaaDirDlgThumb() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    CaaMediaButton m_picture;

protected:
    void OnFromWindow();
    void OnFromFile();
    void OnDefault();
    void OnSave();
    // The editor's picture in the button, its size in the edits.
    void ShowEditor();

    CaaThumbEditor& m_editor;
    CaaMediaManager& m_media;
};
