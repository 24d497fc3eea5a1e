// "New column": the kind, name, symbol, units and decimal places of a Table column before the
// document makes it. "Choose output variable": the free variable a formula is to write to.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "framework/CaaDialog.h"
#include "platform/controls/Controls.h"

#include <vector>

class CjeChannelVariable;
class CjeSys;
struct CjeNewChannelRequest;

class CdgNewChannel : public CaaDialog {
public:
    // Works straight on the request: the kind buttons change it as they are clicked.
    explicit CdgNewChannel(CjeNewChannelRequest& request);
    // True on OK; after Cancel the request may hold a kind clicked meanwhile and is not to be
    // used.
    static bool Run(CjeNewChannelRequest& request);

    // A kind button clicked: the kind's own name and a free symbol, made unique.
    void ChooseKind(CjeSOBKind kind);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CjeNewChannelRequest& m_request;
};

struct CdgOutputChoice {
    CjeSys* system = nullptr;
    // In: the current choice (may be null); out on OK: the chosen variable.
    CjeChannelVariable* channel = nullptr;
};

class CdgGetCh : public CaaDialog {
public:
    explicit CdgGetCh(const CdgOutputChoice& choice);
    static bool Run(CdgOutputChoice& choice);

    // The variables offered: those no formula defines yet, in the system's order.
    std::vector<CjeChannelVariable*> Offered() const;
    CjeChannelVariable* Choice() const { return m_choice; }
    // A click on a row (-1 for none); a double click goes on to OK when there is a choice.
    void ClickRow(int row, bool twice);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CjeSys* m_system;
    CjeChannelVariable* m_choice;
    CListCtrl m_list;
    bool m_columns = false;
};
