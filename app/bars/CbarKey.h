// The Key bar: the legend of the document's channels, one monitor slot each (the symbol on a
// button in the channel's colour, the name beside it). A click on a button hides or shows the
// channel, a click on a name the Digits bar, a right click opens the channel's menu; arrows
// scroll the list when it holds more channels than the bar shows.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "app/bars/CcbMonSlot.h"
#include "core/CxxTString.h"
#include "framework/CaaMappedBitmapButton.h"
#include "platform/docview/CControlBar.h"

class CjeChannel;
class CjeDoc;

class CbarKey : public CControlBar {
public:
    static constexpr UINT kBarId = 9;
    static constexpr int kMaxSlots = 20;
    static constexpr UINT kUp = 35165;
    static constexpr UINT kDown = 35166;
    static constexpr UINT kFirstButton = 35170;
    static constexpr UINT kFirstName = 35190;

    // The site gives the document whose channels the key lists; it outlives the bar.
    explicit CbarKey(CbarDocumentSite& site) : m_site(site) {}
    ~CbarKey() override;
    BOOL Create(CWnd* pParentWnd);
    // The prompt and tip of a slot's button or name, joined as "prompt\ntip"; false for any
    // other id or without a document.
    bool GetControlText(UINT id, CxxTString& text) const;
    // Rebuilds the slots from the document; true when a slot shows. Nothing while hidden.
    bool Refill();
    // Moves the first shown channel by the step within the list; true when it moved.
    bool Scroll(int step);
    // The channel at a position of the key list, or null.
    CjeChannel* ChannelAt(int position) const;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

    int GetFirstShown() const { return m_firstShown; }
    int GetChannelCount() const { return m_channelCount; }

    CcbMonSlotV m_slots;
    CaaHotRepeatButton m_up;
    CaaHotRepeatButton m_down;
    int m_channelCount = 0;
    int m_firstShown = 0;
    CSize m_sizeDefault{100, 100};
    CSize m_sizeFixedLayout{100, 100};

private:
    CbarDocumentSite& m_site;
    void Layout();
    void OnSlotButton(int slot);
    void OnSlotName(int slot);
};
