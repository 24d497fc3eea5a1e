// "Edit object": the modeless editor of a group of model objects: its name, its "Show" flag
// and its members, added from the boxes selected in the Model window. Every change applies
// at once; the window stays open while the user works elsewhere.
#pragma once

#include "app/dialogs/CdgToolWindow.h"
#include "engine/document/parts/CjeDialog.h"
#include "platform/controls/Controls.h"

#include <memory>

class CjeGroup;

class CdgGroup : public CdgToolWindow, public CjeGroupWindow {
public:
    explicit CdgGroup(CjeDialog* owner = nullptr);
    ~CdgGroup() override;

    // The window shown, or null (nothing left behind) when it cannot be made.
    static std::unique_ptr<CdgGroup> Open(const ToolWindowRequest& request, CWnd* parent = nullptr);

    bool Load(const ToolWindowRequest& request);
    CjeGroup* Group() const { return m_group; }
    // The member rows as shown: symbol and text.
    std::vector<std::pair<std::u16string, std::u16string>> Rows() const;

    // --- the owner's interface ---
    void Close() override { DestroyNow(); }
    void OnDocumentChange(const CjeHintNote& note) override { FollowDocument(note); }
    void GetState() override {}

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnObjectGone(CjeSOB* gone) override;
    void OnAxisChannels(CjeHint) override { Refresh(); }
    CjeToolWindow* Face() override { return this; }

private:
    void Changed(CjeHint hint);
    void Refresh();
    void FillMembers();

    CjeSys* m_system = nullptr;
    CjeGroup* m_group = nullptr;
    CxxTString m_name;
    CListCtrl m_members;
    bool m_columns = false;
    bool m_loading = false;
};
