// A button that shows one channel as an axis shows it: "symbol : name" (or the name alone)
// with its units in the profile's label style, left-aligned inside a sunken edge. The names
// come through a namer, so a dialog can show the names it is editing before they are stored.
// Without a channel it shows nothing but its edge; disabled, its text turns grey.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaOwnerDrawButton.h"

class CjeChannel;
class CjeSOBNamer;

class CcbLabelButton : public CaaOwnerDrawButton {
public:
    // Neither is owned; a null namer shows the channel's own texts.
    void SetChannel(CjeChannel* channel, CjeSOBNamer* namer);
    CjeChannel* GetChannel() const { return m_channel; }
    // The text drawn before the units: "symbol : name", or the name without a symbol.
    CxxTString LabelText() const;
    CxxTString UnitsText() const;

    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    CjeChannel* m_channel = nullptr;
    CjeSOBNamer* m_namer = nullptr;
};
