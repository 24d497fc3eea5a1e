// A framed group of the control panel: a head (a caption on a raised frame) over an optional
// tail (a value in a sunken well). The template's rectangles include a 2-pixel margin for the
// frames, which the panel paints itself; the two controls sit inside it.
#pragma once

#include "app/bars/CbarHTData.h"
#include "app/bars/CbarPanel.h"
#include "framework/CaaOwnerDrawButton.h"

class CaaSharedFont;
class CbarPlinth;

class CbarPlinthHead : public CaaOwnerDrawButton {
public:
    explicit CbarPlinthHead(CbarPlinth* plinth) : m_pPlinth(plinth) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    CbarPlinth* m_pPlinth;
};

class CbarPlinthTail : public CaaOwnerDrawButton {
public:
    explicit CbarPlinthTail(CbarPlinth* plinth);
    ~CbarPlinthTail() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The bold copy of the dialog font that every tail draws its value in.
    static CaaSharedFont& BoldFont();

private:
    CbarPlinth* m_pPlinth;
};

class CbarPlinth : public CbarGroup {
public:
    static constexpr int kFrame = 2;

    CbarPlinth();
    // -1 for an id means the group has no head or no tail.
    void Bind(CbarPanel* panel, int headId, int tailId);
    // Stacks head and tail under the band, each as wide as it; the band grows to cover them.
    void PlaceBelow(RECT& band);
    // Keeps that many pixels free at the right end of the head's frame.
    void SetHeadInset(int width);
    void ApplyShown();
    // Applies and repaints what the record marks, then clears the marks.
    void FlushUpdates();
    void PaintFrames(CDC* dc);

    // The frames' rectangles in the panel's client coordinates (empty without the control).
    CRect HeadOuter() const;
    CRect TailOuter() const;

    CbarHTData& Data() { return m_data; }
    bool HasHead() const { return m_hasHead; }
    bool HasTail() const { return m_hasTail; }
    CbarPlinthHead& Head() { return m_head; }
    CbarPlinthTail& Tail() { return m_tail; }

    CbarHTData m_data;
    int m_headInset = 0;
    bool m_hasHead = false;
    bool m_hasTail = false;

private:
    CRect ControlRect(const CWnd& control) const;

    CbarPlinthHead m_head;
    CbarPlinthTail m_tail;
};
