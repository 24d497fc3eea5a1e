// The modeless base of the tool windows (trial fit, smoothing, group editor, value setter).
// The document's dialog part owns each window object; the window only tells it when it has
// gone. How a window ends decides who deletes it:
// - the owner's Close destroys the native window at once and the owner deletes the object;
// - a window that ends itself (its Close button, Escape, a document notification, its own
//   "Delete") hides at once and destroys its native window from a message of its own, when
//   no handler of it is running any more; the owner, told from the end of that destruction,
//   deletes the object there. Nothing touches the object after that call.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "framework/CaaDialog.h"

#include <memory>

class CjeChannelList;
class CjeDialog;
class CjeGraphPart;
class CjeSOB;
class CjeSys;
class CjeToolWindow;

// What a tool window is opened with, and what it reports before it goes.
struct ToolWindowRequest {
    // Told when the window has gone; null: nobody is.
    CjeDialog* owner = nullptr;
    // The channels to choose from (trial fit, smoothing).
    CjeChannelList* channels = nullptr;
    // The model system (group editor).
    CjeSys* system = nullptr;
    // The channel to start on, or the group edited; may be null.
    CjeSOB* object = nullptr;
    CjeGraphPart* graph = nullptr;
};
using ToolWindowState = ToolWindowRequest;

class CdgToolWindow : public CaaDialog {
public:
    CdgToolWindow(UINT templateId, CjeDialog* owner);
    ~CdgToolWindow() override;
    CdgToolWindow(const CdgToolWindow&) = delete;
    CdgToolWindow& operator=(const CdgToolWindow&) = delete;

    // True between EndSoon and the window's end: hidden, deaf to the document.
    bool Ending() const { return m_ending; }
    // The message with which a window ends itself.
    static constexpr UINT kEndMessage = WM_APP + 0x651;

protected:
    // The interface the owner holds this window by.
    virtual CjeToolWindow* Face() = 0;
    // Creates the window from the template (a child of the parent when the template says so)
    // and shows it without taking the activation from anyone but itself; false, with no
    // window left, on any failure.
    bool CreateAndShow(CWnd* parent);
    // A window of the derived kind, loaded from the request and shown; null when loading,
    // creating or showing fails (a throw included), with nothing left behind.
    template <class Window>
    static std::unique_ptr<Window> OpenFrom(const ToolWindowRequest& request, CWnd* parent) {
        auto window = std::make_unique<Window>(request.owner);
        try {
            if (!window->Load(request) || !window->CreateAndShow(parent))
                return nullptr;
        } catch (...) {
            return nullptr;
        }
        return window;
    }
    // The owner's close: the native window goes now; without one, the owner is told now.
    void DestroyNow();
    // The window's own end: hidden now, destroyed when its message comes.
    void EndSoon();
    // The document changes after which no tool window has anything left to show (a new
    // timespan, a mode change, the data or the calculated channels gone, a recording
    // started): each window ends on them.
    static bool EndsEveryToolWindow(CjeHint hint) {
        switch (hint) {
        case CjeHint::TimespanChanged:
        case CjeHint::Reserved20:
        case CjeHint::ModeChanging:
        case CjeHint::AllDataDeleted:
        case CjeHint::CalculatedDeleted:
        case CjeHint::LoggerStarted:
            return true;
        default:
            return false;
        }
    }
    // A change of the document as the windows that keep channels or an object take it:
    // nothing while ending; the end on what ends every tool window; then an object gone (the
    // object, or null) and the axis channels changed or set handed to the window.
    void FollowDocument(const CjeHintNote& note);
    virtual void OnObjectGone(CjeSOB*) {}
    virtual void OnAxisChannels(CjeHint) {}
    // Called by each derived destructor first: the window goes without a word to the owner.
    void Detach();

    void OnOK() override {}
    void OnCancel() override { EndSoon(); }
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CjeDialog* m_owner = nullptr;

private:
    bool m_ending = false;
};
