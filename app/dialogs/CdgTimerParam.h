// The "Parameters" dialog of light-gate timing: the card's segments and length, the distance
// from gate A to gate B and the masses passing through them. What it asks for follows the
// set-up's quantity and gate arrangement: a prompt says what to check, a picture shows the
// card and a diagram shows the arrangement with the length and distance written into it.
#pragma once

#include "framework/CaaDialog.h"
#include "framework/CwactButton.h"

class CjeTimerParam;
class CjeTimerSetup;

struct TimerParamRequest {
    // The logger's set-up; read only.
    const CjeTimerSetup* setup = nullptr;
    // The record edited in place (the caller passes a copy and keeps it only on OK).
    CjeTimerParam* params = nullptr;
};

// The arrangement picture with the current length and distance in its label places.
class CctTimerParamDiagram : public CwactButtonBMP {
public:
    struct Labels {
        RECT length1;
        RECT length2;
        RECT distance;
    };
    // Where the numbers go, as fractions of the picture's rectangle: one length label (two
    // for a segmented card, the second a segment further right) and the distance label.
    static Labels LabelRects(const RECT& picture, bool segmented);
    // The picture of an arrangement.
    static UINT BitmapFor(bool segmented, int arrangement);

    void DrawContent() override;

    CxxTString lengthText;
    CxxTString distanceText;
    bool singleGate = false;
    bool segmented = false;
};

class CdgTimerParam : public CaaDialog {
public:
    explicit CdgTimerParam(CWnd* parent = nullptr);

    // True on OK; every exchange writes into the request's record.
    static bool Run(TimerParamRequest& request);
    bool RunOn(TimerParamRequest& request);

    // --- the rules, without a window ---
    // The message of the check prompt; 0 for none.
    static UINT PromptFor(int mode, int arrangement);
    // The card's picture for a result kind.
    static UINT CardPictureFor(int resultKind);
    // Which fields take input.
    static bool LengthEnabled(int mode, int arrangement);
    static bool DistanceEnabled(int mode, int arrangement);
    static bool MassAEnabled(int mode);
    static bool MassBEnabled(int mode, int arrangement);
    // The card is segmented in the diagram.
    static bool Segmented(int mode, int arrangement);
    // The message of the first value that cannot be, or 0.
    static UINT Check(const CjeTimerParam& params);

    const CctTimerParamDiagram& Diagram() const { return m_diagram; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowDisplay();
    void UpdateDiagram();
    // A typed real: its value, or 0 when it is no finite number, so that the checks refuse it.
    // A box still showing what was written into it keeps the value it showed.
    double ReadReal(int id, double shown);

    TimerParamRequest m_request;
    CctTimerParamDiagram m_diagram;
    CwactButtonBMP m_card;
    bool m_attached = false;
    bool m_writing = false;
    // What the four boxes were given, so that an untouched box keeps its exact value.
    CxxTString m_shownLength, m_shownDistance, m_shownMassA, m_shownMassB;
};

bool CdgRunTimerParam(CjeTimerParam& params, const CjeTimerSetup& setup);
