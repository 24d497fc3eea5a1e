// What the dialog tests share: a script that acts on the dialog running modally as a user
// would, the layout check of a dialog template, and the gallery's pictures.
//
// The gallery is every test whose name contains "Gallery": it opens dialogs on fixture data
// in the states worth looking at and writes one PNG per state. scripts/screenshots.sh runs
// them with UPEX_SCREENSHOT_DIR pointing at build/screenshots/dialogs; without it the
// pictures are drawn and checked for content but not written.
#pragma once

#include "platform/controls/CDialog.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Acts on the dialogs that run modally while it lives. Each step runs, in order, on the
// innermost modal dialog once that is up; a step answering false runs again on a later turn
// of the message loop (a wait bounded by the dialog's own end, never a pause). Steps left
// over when the dialog ends are not run.
class ModalScript {
public:
    using Step = std::function<bool(CDialog&)>;
    explicit ModalScript(std::vector<Step> steps);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // How many steps have run to their end.
    std::size_t Done() const { return m_next; }
    bool Finished() const { return m_next == m_steps.size(); }

private:
    class Pump;
    void Turn();

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    Pump* m_pump = nullptr;
};

// A step that does something once and goes on.
inline ModalScript::Step Act(std::function<void(CDialog&)> action) {
    return [action = std::move(action)](CDialog& dialog) {
        action(dialog);
        return true;
    };
}
// Presses the button of the id (the same as a click: the dialog's handler runs); the
// program's own drawn buttons are pressed and released with the mouse.
ModalScript::Step Press(int id);

// Control operations a user's hand stands for.
void ClickButton(CWnd& dialog, int id);
// Keys as the system gives them to a page with the focus on its control `focusId`: the key
// going down, then its character unless the page took the key ('\b' is Backspace, '\r' Enter).
void TypeOnPage(CDialog& dialog, const std::u16string& keys, int focusId);
void SetText(CWnd& dialog, int id, const char16_t* text);
std::u16string TextOf(CWnd& dialog, int id);
bool IsShown(CWnd& dialog, int id);
bool IsEnabled(CWnd& dialog, int id);
bool IsChecked(CWnd& dialog, int id);
// Chooses an entry of a drop-down list as a user does: the selection, then the notice.
void ChooseComboEntry(CWnd& dialog, int id, int index);
std::vector<std::u16string> ComboEntries(CWnd& dialog, int id);

// One template of the layout check: the controls that lie on top of each other on purpose
// (only one of each pair is ever shown).
struct LayoutCase {
    unsigned templateId;
    std::vector<std::pair<int, int>> stacked;
};
// The faults of a dialog's layout, as readable lines: a control outside the client area, two
// controls that overlap (a group box may hold others wholly), and a label, button, check box
// or group caption whose text does not fit its control in the dialog's font. A template is
// checked with every control, shown or not; a dialog in one of its states with the controls
// it shows (a hidden row may lie outside a dialog fitted to the rest). Empty when sound.
enum class LayoutScope { EveryControl, ShownControls };
std::vector<std::string> CheckDialogLayout(CWnd& dialog, const std::vector<std::pair<int, int>>& stacked,
                                           LayoutScope scope = LayoutScope::EveryControl);

// A picture of the window, children and all; colours as 0xRRGGBB, row by row.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    // Where the client area's origin lies in the picture of the whole window.
    int clientLeft = 0;
    int clientTop = 0;
    unsigned At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    unsigned AtClient(int x, int y) const { return At(x + clientLeft, y + clientTop); }
    // How many different colours it holds (a blank picture has one).
    std::size_t Colours() const;
};
WindowPicture TakePicture(CWnd& window);
// The window's picture with the popup menu open now drawn over it where it lies, the picture
// grown to hold the menu; empty without an open menu.
WindowPicture TakePictureWithOpenMenu(CWnd& window);
// With UPEX_SCREENSHOT_DIR set, the picture is written there as <name>.png.
void SaveGalleryPicture(const WindowPicture& picture, const std::string& name);
