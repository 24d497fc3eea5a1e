// The "Set-up" boxes of the welcome pages: the interface, the sensors, the logging timespan
// and the light gates. Each is a drawn button showing a heading, a picture of the state and a
// state line; the page fills one WelcomeSetup from the interface's identification and the
// open document on every tick and the boxes paint from it.
#pragma once

#include "core/CxxTString.h"
#include "framework/CwactButton.h"
#include "platform/gdi/CGdiObject.h"

#include <memory>
#include <vector>

class CaaMedia;

// One input box of the Sensors box: its sensor's icon, or empty.
struct WelcomeSensorBox {
    bool hasSensor = false;
    int icon = 0;
    // The input channel's colour, when the document gives one: the icon is blended on it.
    bool coloured = false;
    COLORREF colour = 0;
};

struct WelcomeSetup {
    // The identification record's bytes as read, change marks (bit 7) and all. Status 0 and 1:
    // no interface chosen; 2 and 3 connected; anything else not connected. Gate bytes: 0 no
    // gate, 1 present, 2 blocked.
    int interfaceStatus = 0;
    int gateA = 0;
    int gateB = 0;
    int sensorsChanged = 0;
    CxxTString interfaceName;
    std::shared_ptr<CaaMedia> interfacePicture;
    // The document: open, idle (not logging), and its inputs with their sensors.
    bool documentOpen = false;
    bool documentIdle = false;
    std::vector<WelcomeSensorBox> documentInputs;
    // What the identification found on the interface's inputs, one box for each input.
    std::vector<WelcomeSensorBox> identified;
    // The logger's timespan in its text form; empty without a document.
    CxxTString timespan;
    // The document's timing measurement and gate arrangement; -1 without a document.
    int measurement = -1;
    int arrangement = -1;
    CxxTString timingDescription;
};

// --- the rules, without a window ---------------------------------------------------------------

// Whether any of the boxes holds a sensor.
bool WelcomeAnySensor(const std::vector<WelcomeSensorBox>& boxes);
// Text of the interface state and whether the "not connected" icon shows.
UINT WelcomeFaceStateText(int status);
int WelcomeFaceStateIcon(int status);
// Whether the arrangement needs gate B as well (every one but "at A" and "sequence at A", and
// any when no document is open).
bool WelcomeNeedsTwoGates(int arrangement);
// A gate counts when the interface is connected or none is chosen (status 3 or less) and its
// byte, change mark aside, says present or blocked. The driver reports 127 where it sees no
// gate: any value above 2 is none.
bool WelcomeGateDetected(int status, int gate);
// The strip image of a gate: 0 to 2 for A, 3 to 5 for B; a gate that does not count shows as
// none.
int WelcomeGateImage(int status, int gate, bool gateB);
UINT WelcomeGatesText(const WelcomeSetup& setup);
bool WelcomeGatesReady(const WelcomeSetup& setup);

// The common frame of a box, from its client rectangle and the font's text height h.
struct WelcomeBoxLayout {
    RECT inner;   // the client shrunk by h/8 (at least 1) on every side
    int gap = 0;  // h/4, at least 2
    RECT heading; // the top line
    RECT state;   // the bottom line
    RECT middle;  // between them, a gap away from each
};
WelcomeBoxLayout LayoutWelcomeBox(const RECT& client, int textHeight);
// The row of input boxes across the area: at most nine, centred, each at most the icon plus
// 4 pixels square.
std::vector<RECT> LayoutSensorBoxes(const RECT& area, int count, SIZE icon);
// The light-gate boxes: one centred, or A left and B right with a third of the free width
// between them.
std::vector<RECT> LayoutGateBoxes(const RECT& area, bool twoGates, SIZE image);

// --- the boxes ------------------------------------------------------------------------------

class CctWSetupBox : public CwactButton {
public:
    // The page's set-up, read at every paint; not owned.
    const WelcomeSetup* m_setup = nullptr;

protected:
    const WelcomeSetup& Setup() const;
    int TextHeight() const;
    void DrawLine(const RECT& rect, const CxxTString& text);
};

class CctWFace : public CctWSetupBox {
public:
    CctWFace();
    ~CctWFace() override;
    BOOL SubclassDlgItem(UINT id, CWnd* parent) override;
    void DrawContent() override;

    int m_stateIcon = 0;

private:
    HIMAGELIST m_images = nullptr;
    CBitmap m_strip;
};

class CctWSensors : public CctWSetupBox {
public:
    // Selection mode when this is set and the open document is idle.
    bool Selecting() const;
    void DrawContent() override;
    void Draw() override;

    std::uint8_t m_selectionMode = 1;
};

class CctWTimespan : public CctWSetupBox {
public:
    void DrawContent() override;
};

class CctWTiming : public CctWSetupBox {
public:
    CctWTiming();
    ~CctWTiming() override;
    BOOL SubclassDlgItem(UINT id, CWnd* parent) override;
    void Draw() override;
    void DrawContent() override;

private:
    HIMAGELIST m_images = nullptr;
    CBitmap m_strip;
};
