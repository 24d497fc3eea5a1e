// "Trial fit": a modeless window beside the Graph that fits one of four curves to a marked
// channel (y = a(x - x0) + c, a power law, an exponential, a sinusoid), lets the user edit or
// spin the coefficients, shows the curve on the Graph ("Plot"), takes it away ("Clear") and
// stores it as a new channel ("Store"). It works on its own copy of the channel's function
// and hands copies to the channel's lines and to the document's trial function.
#pragma once

#include "app/bars/CcmChannel.h"
#include "app/dialogs/CdgToolWindow.h"
#include "app/dialogs/ScriptGlyphs.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/parts/CjeDialog.h"
#include "framework/CwactButton.h"
#include "platform/controls/Controls.h"

#include <array>
#include <string_view>

class CjeChannel;

// Where the trial window's tip goes: beside the window, right of it unless it would leave
// the screen there (or the proposed place is left of the window), level with the top of
// the radio button it explains (none: the proposed height).
POINT TrialTipPosition(const RECT& window, int tipWidth, int screenWidth, POINT proposed,
                       const int* radioTop);

class CdgTrial : public CdgToolWindow, public CjeChannelToolWindow {
public:
    explicit CdgTrial(CjeDialog* owner = nullptr);
    ~CdgTrial() override;

    // The window shown, or null (nothing left behind) when no marked channel can be fitted
    // or the window cannot be made.
    static std::unique_ptr<CdgTrial> Open(const ToolWindowRequest& request, CWnd* parent = nullptr);

    // --- the window's work, without a window ---
    bool Load(const ToolWindowRequest& request);
    bool ChooseChannel();
    void FitNow();
    void Plot();
    void ClearCurve();
    void Store();
    // A radio button's curve type (56, 58, 60 or 21309): c back to 0 for the power law and
    // the exponential; a refit, and a new plot when a curve is shown.
    void ChooseKind(int radioId);
    // A spin (121, 122, 123 or 21317) by +1 (up) or -1: the coefficient by its step, then plot.
    void Spin(int spinId, int step);
    // The channel of the channel menu becomes the fitted one.
    void UseChannel(CjeChannel* channel);
    // Whether a font has the script glyphs of a text ("x₀", "xₒ").
    using GlyphTest = bool (*)(std::u16string_view text);
    // The text of a radio button's tip. The sine's "x0" is written with the subscript zero
    // where the font has it, else with the subscript o, else plain; the window asks the status
    // font, whose glyphs its tip draws with.
    static CxxTString TipText(int controlId, GlyphTest hasGlyphs = &StatusFontSupportsScriptGlyphs);
    const CjeFunction& Function() const { return m_function; }
    CjeFunction& Function() { return m_function; }
    bool CurveShown() const { return m_function.thirdChannel != nullptr; }

    // --- the owner's interface ---
    void Close() override { DestroyNow(); }
    void OnDocumentChange(const CjeHintNote& note) override { FollowDocument(note); }
    CjeChannel* GetState() override;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    // Shows the tip of a radio button now (the gallery; a user rests the pointer there).
    bool ShowTip(int radioId);
    CToolTipCtrl& Tip() { return m_tip; }
    int TipControl() const { return m_tipControl; }

protected:
    void OnObjectGone(CjeSOB* gone) override;
    void OnAxisChannels(CjeHint hint) override;
    CjeToolWindow* Face() override { return this; }

private:
    CjeChannel* PartnerOf(CjeChannel* channel) const;
    // Copies the working function into both of the channel's lines and prepares them.
    void PrepareLines(CjeChannel* channel);
    void TellDocument(CjeChannel* channel);
    void Rechoose();
    void PopChannelMenu();
    // Reads one coefficient text (an empty one is 0); a text that is no finite number is
    // refused with "Please enter a number.", leaving the coefficient as it was and the
    // field focused with its text, and the exchange fails.
    void ReadCoefficient(DialogExchange& dx, int id, double& value, CxxTString& text);
    void PlaceTip();

    CjeChannelList* m_channels = nullptr;
    CjeGraphPart* m_graph = nullptr;
    CjeFunction m_function;
    CwactButtonPopup m_channelButton;
    CcmChannel m_channelMenu;
    CToolTipCtrl m_tip;
    // The curve types' formulas, shown by their radio buttons in place of the texts.
    std::array<CBitmap, 4> m_formulas;
    int m_tipControl = 0;
    // True while Store makes its channel and puts it on the graph.
    bool m_storing = false;
};
