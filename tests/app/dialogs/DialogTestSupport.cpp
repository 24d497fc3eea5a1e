/*
 * Works modal dialogs from inside a test and examines their layout and looks. A ModalScript posts
 * messages to a hidden window of its own, and the message loop of the running dialog delivers
 * them, so the script must exist before the dialog is run and stay until it has ended. Each turn
 * hands one step the innermost visible modal dialog; the steps then press, type and read through
 * the control helpers, which find controls by id. CheckDialogLayout measures the child windows and
 * returns its findings as texts, none if all is well. The picture functions copy a window, with or
 * without an open menu, into plain pixels that can be counted or saved as PNG.
 */
#include "tests/app/dialogs/DialogTestSupport.h"

#include "framework/CaaOwnerDrawButton.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/system/Utf.h"
#include "platform/windows/WindowCapture.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

// ---- the modal script ---------------------------------------------------------------------------

namespace {
// Taken from the range above WM_APP, which the system leaves to applications, so it cannot be
// mistaken for a message of Windows.
constexpr UINT WM_SCRIPT_TURN = WM_APP + 0x3A1;
constexpr UINT_PTR kRetryTimer = 1;
} // namespace

// A top-level window that is never shown. Not being a child of the dialog, it gets its messages
// from whichever loop is running on the thread and outlives each dialog the script works on. The
// script owns it, so the reference back stays valid.
class ModalScript::Pump : public CWnd {
public:
    explicit Pump(ModalScript& script) : m_script(script) {
        CreateEx(0, nullptr, u"modal script", WS_POPUP, 0, 0, 1, 1, nullptr, 0);
    }
    ~Pump() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // Posted rather than sent, so the next step runs from the message loop after the current
    // message has been dealt with.
    void Kick() { PostMessage(WM_SCRIPT_TURN); }
    // Waiting goes through a timer because a message that kept posting itself would never let the
    // queue run empty, and Windows hands out paint and timer messages only then.
    void Retry() { SetTimer(kRetryTimer, 1, nullptr); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SCRIPT_TURN) {
            m_script.Turn();
            return 0;
        }
        if (message == WM_TIMER && wParam == kRetryTimer) {
            // A Windows timer repeats until it is killed. It is killed before the turn, since the
            // turn may ask for a new one with the same id, which a later kill would cancel.
            KillTimer(kRetryTimer);
            m_script.Turn();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    ModalScript& m_script;
};

ModalScript::ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
    m_pump = new Pump(*this);
    // The message waits in the queue until a loop runs, normally that of the dialog the test opens
    // next.
    m_pump->Kick();
}

ModalScript::~ModalScript() {
    // Steps that were not reached are dropped without a report, so a test that depends on its last
    // steps must check their effect.
    delete m_pump;
}

void ModalScript::Turn() {
    if (Finished())
        return;
    // Looked up anew on each turn, so the steps follow when one dialog opens over another or
    // closes.
    CDialog* dialog = CDialog::GetInnermostModal();
    if (!dialog || !dialog->m_hWnd || !dialog->IsWindowVisible()) {
        m_pump->Retry();
        return;
    }
    // A step that returns false is tried again later with the same index; the index moves on only
    // after a step has succeeded.
    if (m_steps[m_next](*dialog)) {
        ++m_next;
        if (!Finished())
            m_pump->Kick();
        return;
    }
    m_pump->Retry();
}

ModalScript::Step Press(int id) {
    return Act([id](CDialog& dialog) { ClickButton(dialog, id); });
}

// ---- controls -----------------------------------------------------------------------------------

void TypeOnPage(CDialog& dialog, const std::u16string& keys, int focusId) {
    // The control must exist. The keys are offered to the dialog's PreTranslateMessage alone and
    // not passed on to the control, so a key that the dialog does not take has no effect.
    HWND focus = dialog.GetDlgItem(focusId)->m_hWnd;
    ::SetFocus(focus);
    // Lets messages caused by the change of focus be handled before the first key arrives.
    AfxPumpWaitingMessages();
    for (char16_t c : keys) {
        WPARAM vk = 0;
        // The virtual key codes of digits and letters equal the ASCII codes of digits and
        // capitals, so 'a' is sent as 'A'. Other characters keep code 0 and go out as WM_CHAR
        // alone.
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            vk = c;
        else if (c >= u'a' && c <= u'z')
            vk = c - u'a' + u'A';
        else if (c == u'\b')
            vk = VK_BACK;
        else if (c == u'\r')
            vk = VK_RETURN;
        MSG down{focus, WM_KEYDOWN, vk, 0, 0, {}};
        // A key press that the dialog has taken yields no character, as in a real message loop,
        // where a message that was taken is not translated any further.
        if (vk && dialog.PreTranslateMessage(&down))
            continue;
        // Backspace counts as a key press here and is not repeated as a character.
        if (c == u'\b')
            continue;
        MSG character{focus, WM_CHAR, static_cast<WPARAM>(c), 0, 0, {}};
        dialog.PreTranslateMessage(&character);
    }
}

void ClickButton(CWnd& dialog, int id) {
    CWnd* button = dialog.GetDlgItem(id);
    if (!button)
        return;
    // The class of the C++ object decides, not the window style, so the dialog must have attached
    // its own button object for the mouse path to be chosen.
    if (!dynamic_cast<CaaOwnerDrawButton*>(button)) {
        button->SendMessage(BM_CLICK);
        return;
    }
    // The program's own drawn buttons take the press and the release of the mouse.
    CRect client;
    button->GetClientRect(&client);
    // Mouse messages carry client coordinates: a button of 75 by 23 pixels is pressed at (37, 11).
    const LPARAM centre = MAKELPARAM(client.Width() / 2, client.Height() / 2);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    button->SendMessage(WM_LBUTTONUP, 0, centre);
}

void SetText(CWnd& dialog, int id, const char16_t* text) {
    dialog.SetDlgItemText(id, text);
}

std::u16string TextOf(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    // A missing control reads like an empty one, so an expected empty text does not prove that the
    // control exists.
    return control ? control->GetWindowText() : std::u16string();
}

bool IsShown(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    // Looks at the control's own style bit, so a shown control counts even while its parent is
    // hidden.
    return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

bool IsEnabled(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control && control->IsWindowEnabled();
}

bool IsChecked(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    // The third state of a three-state box counts as not checked.
    return control && control->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void ChooseComboEntry(CWnd& dialog, int id, int index) {
    CWnd* combo = dialog.GetDlgItem(id);
    if (!combo)
        return;
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
    // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is sent
    // by hand; without it the dialog would not react to the new entry.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo->m_hWnd));
}

std::vector<std::u16string> ComboEntries(CWnd& dialog, int id) {
    std::vector<std::u16string> entries;
    CWnd* combo = dialog.GetDlgItem(id);
    if (!combo)
        return entries;
    const int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT));
    for (int k = 0; k < count; ++k) {
        const int length = static_cast<int>(combo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(k)));
        // One place more for the terminating null, cut off again below: "kPa" has length 3 and
        // needs 4. A negative length, the combo's error answer, is treated as an empty text.
        std::u16string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
        combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        entries.push_back(text);
    }
    return entries;
}

// ---- the layout check ---------------------------------------------------------------------------

namespace {

// A snapshot of one child window; its rectangle is in the dialog's client coordinates, so it can
// be compared with the client area and with other controls.
struct Placed {
    int id = 0;
    std::u16string className;
    DWORD style = 0;
    std::u16string text;
    CRect rect;
};

// Window class names do not depend on case. Only ASCII letters are folded; other characters must
// match exactly.
bool SameText(const std::u16string& a, const char16_t* b) {
    std::u16string upperA, upperB(b);
    for (char16_t c : a)
        upperA += c < 0x80 ? static_cast<char16_t>(std::toupper(c)) : c;
    for (char16_t& c : upperB)
        c = c < 0x80 ? static_cast<char16_t>(std::toupper(c)) : c;
    return upperA == upperB;
}

bool IsGroupBox(const Placed& c) {
    // The button type is a number in the low style bits and not a set of flags, so it is masked
    // out and compared whole.
    return SameText(c.className, u"Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The text as it is drawn: "&&" is one ampersand, a single "&" marks the access key.
std::u16string DrawnText(const std::u16string& text) {
    std::u16string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Skips the ampersand and takes the next character as it is: "&OK" becomes "OK", "A&&B"
        // becomes "A&B", and a lone ampersand at the very end is kept.
        if (text[k] == u'&' && k + 1 < text.size()) {
            ++k;
        }
        out += text[k];
    }
    return out;
}

std::string Name(const Placed& c) {
    std::ostringstream s;
    s << c.id;
    if (!c.text.empty())
        s << " \"" << Utf16ToUtf8(c.text) << "\"";
    return s.str();
}

std::string RectText(const CRect& r) {
    std::ostringstream s;
    s << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return s.str();
}

bool Contains(const CRect& outer, const CRect& inner) {
    // Shared edges count as inside, so a control may fill its container exactly.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Stacked(const std::vector<std::pair<int, int>>& stacked, int a, int b) {
    // The pair matches in either order, because the caller cannot know which of the two windows is
    // enumerated first.
    for (const auto& [x, y] : stacked)
        if ((x == a && y == b) || (x == b && y == a))
            return true;
    return false;
}

// The room the text needs inside its control: what the kind of control puts beside it.
std::string FitFault(CDC& dc, const Placed& c) {
    const std::u16string drawn = DrawnText(c.text);
    if (drawn.empty())
        return {};
    // Measured in the font selected into the device context, so the caller must select the
    // dialog's font first.
    CSize extent = dc.GetTextExtent(drawn.c_str(), static_cast<int>(drawn.size()));
    int room = c.rect.Width();
    int needed = extent.cx;
    int height = extent.cy;
    if (SameText(c.className, u"Button")) {
        switch (c.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            needed += 8; // the button's frame and a little air each side
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            needed += 20; // the style's indicator and its gap
            break;
        case BS_GROUPBOX:
            needed += 16; // the caption stands inside the frame's corners
            // The caption sits in the frame's top line, so only its width is checked.
            height = 0;
            break;
        default:
            return {}; // owner-drawn: the owner decides what it shows
        }
    } else if (SameText(c.className, u"Static")) {
        // Static controls of other kinds, such as icons and frames, do not show their text as a
        // label and are not measured.
        const DWORD kind = c.style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP)
            return {};
        if (kind != SS_LEFTNOWORDWRAP) {
            // A label may wrap onto lines its height has room for.
            RECT box{0, 0, room, 0};
            // Measures without drawing, and the height grows with the wrapped lines. A single word
            // wider than the room widens the rectangle, so it is still reported. Ampersands were
            // resolved above, hence DT_NOPREFIX.
            dc.DrawText(drawn.c_str(), static_cast<int>(drawn.size()), &box,
                        DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            needed = box.right - box.left;
            height = box.bottom - box.top;
        }
    } else {
        return {};
    }
    if (needed > room || height > c.rect.Height()) {
        std::ostringstream s;
        s << Name(c) << " needs " << needed << " x " << height << " pixels, its control is " << room << " x "
          << c.rect.Height();
        return s.str();
    }
    return {};
}

} // namespace

// Findings come in three groups: controls outside the client area, then overlapping pairs, then
// texts too large for their control. Pairs meant to share a place are passed in as stacked.
std::vector<std::string> CheckDialogLayout(CWnd& dialog, const std::vector<std::pair<int, int>>& stacked,
                                           LayoutScope scope) {
    std::vector<std::string> faults;
    CRect client;
    dialog.GetClientRect(&client);
    std::vector<Placed> controls;
    for (CWnd* child = dialog.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (scope == LayoutScope::ShownControls && !(child->GetStyle() & WS_VISIBLE))
            continue;
        Placed c;
        c.id = child->GetDlgCtrlID();
        c.className = child->GetClassName();
        c.style = child->GetStyle();
        c.text = child->GetWindowText();
        child->GetWindowRect(&c.rect);
        // GetWindowRect gives screen coordinates, whereas the client area starts at 0, 0; without
        // the conversion the result would depend on where the dialog stands.
        dialog.ScreenToClient(&c.rect);
        controls.push_back(c);
    }
    for (const Placed& c : controls)
        if (!Contains(client, c.rect))
            faults.push_back(Name(c) + " at " + RectText(c.rect) + " lies outside the client area " +
                             RectText(client));
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Placed& a = controls[i];
            const Placed& b = controls[j];
            CRect both;
            // Controls that merely touch have an empty intersection and are no overlap.
            if (!both.IntersectRect(a.rect, b.rect) || Stacked(stacked, a.id, b.id))
                continue;
            // A group box may enclose other controls wholly; one that crosses its frame is
            // reported.
            if ((IsGroupBox(a) && Contains(a.rect, b.rect)) || (IsGroupBox(b) && Contains(b.rect, a.rect)))
                continue;
            faults.push_back(Name(a) + " at " + RectText(a.rect) + " overlaps " + Name(b) + " at " +
                             RectText(b.rect));
        }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A new device context starts with the system's default font, which would give the wrong text
    // widths.
    CFont* font = dialog.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    for (const Placed& c : controls)
        if (std::string fault = FitFault(dc, c); !fault.empty())
            faults.push_back(fault);
    // The dialog's font is taken out before the device context goes, as the dialog still owns it.
    if (old)
        dc.SelectObject(old);
    return faults;
}

// ---- pictures -----------------------------------------------------------------------------------

std::size_t WindowPicture::Colours() const {
    return std::set<unsigned>(pixels.begin(), pixels.end()).size();
}

WindowPicture TakePicture(CWnd& window) {
    WindowPicture picture;
    CRect rect;
    window.GetWindowRect(&rect);
    // A window that is gone or has no area gives a picture without pixels, which has zero colours
    // and is not saved.
    if (!window.m_hWnd || rect.Width() <= 0 || rect.Height() <= 0)
        return picture;
    // Pending painting is finished first, so the copy shows the current state.
    window.UpdateWindow();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(rect.Width(), rect.Height(), 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT all{0, 0, rect.Width(), rect.Height()};
    // A loud colour underneath makes visible whatever the window leaves unpainted.
    dc.FillSolidRect(&all, RGB(255, 0, 255));
    PrintWindow(window.m_hWnd, dc.GetSafeHdc(), 0);
    picture.width = rect.Width();
    picture.height = rect.Height();
    POINT origin{0, 0};
    window.ClientToScreen(&origin);
    // The picture includes frame and caption; these offsets turn a client position into a position
    // in the picture.
    picture.clientLeft = origin.x - rect.left;
    picture.clientTop = origin.y - rect.top;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // A COLORREF keeps red in its lowest byte, the picture in its highest of three: pure
            // red changes from 0x0000FF to 0xFF0000.
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    // A bitmap cannot be deleted while it is selected, so the old one goes back before the
    // destructors run.
    dc.SelectObject(old);
    return picture;
}

WindowPicture TakePictureWithOpenMenu(CWnd& window) {
    WindowPicture picture;
    RECT menu{};
    if (!GetOpenMenuRect(&menu))
        return picture;
    const WindowPicture under = TakePicture(window);
    CRect rect;
    window.GetWindowRect(&rect);
    // The picture spans both rectangles. With the window from 100 to 400 and the menu from 350 to
    // 500, left is 100, the width is 400 and the menu's first column lands at 250.
    const int left = std::min<int>(rect.left, menu.left);
    const int top = std::min<int>(rect.top, menu.top);
    picture.width = std::max<int>(rect.right, menu.right) - left;
    picture.height = std::max<int>(rect.bottom, menu.bottom) - top;
    // The client offset found for the window alone is moved by the window's own place in the
    // larger picture.
    picture.clientLeft = under.clientLeft + rect.left - left;
    picture.clientTop = under.clientTop + rect.top - top;
    // White fills the corners that neither window nor menu covers.
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0xFFFFFF);
    const auto put = [&](int x, int y, unsigned colour) {
        picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
    };
    for (int y = 0; y < under.height; ++y)
        for (int x = 0; x < under.width; ++x)
            put(x + rect.left - left, y + rect.top - top, under.At(x, y));
    const int width = menu.right - menu.left;
    const int height = menu.bottom - menu.top;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    // Copied after the window, so the menu lies on top as on the screen. If printing fails, the
    // picture keeps the window alone.
    if (PrintOpenMenu(dc.GetSafeHdc()))
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                put(x + menu.left - left, y + menu.top - top,
                    (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
            }
    dc.SelectObject(old);
    return picture;
}

void SaveGalleryPicture(const WindowPicture& picture, const std::string& name) {
    // Saving is optional: without this variable nothing is written, and the tests run the same.
    const char* folder = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!folder || picture.width <= 0)
        return;
    DibPixels image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.reserve(picture.pixels.size());
    // The pixels hold no alpha, so full opacity is added; otherwise the top byte would stay 0,
    // which means transparent.
    for (unsigned p : picture.pixels)
        image.pixels.push_back(0xFF000000u | p);
    std::vector<unsigned char> png;
    if (!ImageCodecEncodePng(image, png))
        return;
    // The folder must already exist, since opening a stream creates none. Binary mode keeps the
    // PNG bytes from being changed as line ends, and a file of the same name is overwritten.
    std::ofstream out(std::string(folder) + "/" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}
