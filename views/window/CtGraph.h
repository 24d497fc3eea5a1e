// The Graph window's mouse tools. CtGraph routes each mouse message of the view to the
// axis tool, which shifts and stretches scales by dragging an axis and opens the axis
// channel menus, or to the cursor tool, which places and drags the document's cursor,
// starts zoom and zone rectangles and places captions. A tool that took the mouse capture
// gets every message until it lets go.
#pragma once

#include "platform/base/WinDef.h"
#include "views/graph/CdwGraph.h"

#include <utility>
#include <vector>

class CjeChannel;
class CjeCursor;
class CjeCursorPosition;
class CtGraph;
class CvGraph;
class CWnd;

// One classified point.
struct CtGraphPos {
    POINT point{};
    UINT keyFlags = 0;
    int hitCode = 0;
    int subCode = 0;
    double value = kMissingValue;
    double leftValue = kMissingValue;
    double rightValue = kMissingValue;
    double xValue = kMissingValue;
    const CdwAxis* axis = nullptr;
    CdwCaption* caption = nullptr;
    int pane = -1;
};

// The channel menu of an axis: it lists channels at a point of the view; a choice comes
// back as a popup command (57000-57499) that the menu turns into its channel. Tests
// install their own.
class CtChannelMenu {
public:
    // An option item after the channels, with its check mark.
    struct CheckItem {
        UINT id = 0;
        const char16_t* text = u"";
        bool checked = false;
    };

    virtual ~CtChannelMenu() = default;
    virtual void Open(CWnd* view, POINT screenPoint, const std::vector<CjeChannel*>& channels,
                      bool timeChannel);
    // The channel of a command of the menu last opened; null for another command.
    virtual CjeChannel* ChannelAt(UINT command) const;
    bool IsChannelCommand(UINT command) const { return ChannelAt(command) != nullptr; }
    // The option items and the checked channel of the next menu opened (the Chart's).
    void SetCheckItems(std::vector<CheckItem> items) { m_checks = std::move(items); }
    void SetCurrent(CjeChannel* channel) { m_current = channel; }
    const std::vector<CheckItem>& GetCheckItems() const { return m_checks; }
    CjeChannel* GetCurrent() const { return m_current; }

protected:
    std::vector<CjeChannel*> m_channels;
    std::vector<CheckItem> m_checks;
    CjeChannel* m_current = nullptr;
};

class CtGraphBase {
public:
    explicit CtGraphBase(CtGraph* owner) : m_owner(owner) {}
    virtual ~CtGraphBase() = default;

    void SetPointer(const CtGraphPos* pos);
    virtual bool OnLButtonDown() { return false; }
    virtual bool OnLButtonDblClk() { return false; }
    virtual bool OnLButtonUp() { return false; }
    virtual bool OnRButtonDown() { return false; }
    virtual bool OnRButtonDblClk() { return false; }
    virtual bool OnRButtonUp() { return false; }
    virtual bool OnMouseMove() { return false; }

protected:
    void TakeCapture();
    void ReleaseCapture();
    bool HoldsCapture() const;
    CvGraph* View() const;
    CjeCursor* Cursor() const;
    const CtGraphPos& Current() const;

    CtGraph* m_owner;
    CtGraphPos m_down;
    CtGraphPos m_last;
};

class CtGraphAxis : public CtGraphBase {
public:
    using CtGraphBase::CtGraphBase;
    bool OnLButtonDown() override;
    bool OnLButtonUp() override;
    bool OnRButtonUp() override;
    bool OnMouseMove() override;
    bool OnMenuCommand(UINT id);

private:
    bool Drag(const CtGraphPos& at);
    void OpenMenu(const CtGraphPos& at, int slotCode);

    int m_menuPane = -1;
    int m_menuCode = 0;
    bool m_menuOpen = false;
};

class CtGraphCursor : public CtGraphBase {
public:
    using CtGraphBase::CtGraphBase;
    bool OnLButtonDown() override;
    bool OnLButtonDblClk() override;
    bool OnLButtonUp() override;
    bool OnRButtonDown() override;
    bool OnRButtonDblClk() override;
    bool OnMouseMove() override;

private:
    bool InPanes(const CtGraphPos& at) const;
    bool PickPosition(const CtGraphPos& at);
    bool BuildPosition(const CtGraphPos& at, CjeCursorPosition& position);
    void MoveCaption(const CtGraphPos& at, bool final);
    void StartDrag();
    void VariableStep(const CtGraphPos& at, bool final);
    // Puts the anchor end of a two-ended tool at the point (the nearest data point in the
    // difference tools) and lets the moving end follow the mouse.
    void AnchorAt(const CtGraphPos& at);

    POINT m_lastCaptionPoint{};
    bool m_captionPlaced = false;
    // The running drag marks the range of a two-ended tool.
    bool m_rangeDrag = false;
};

class CtGraph {
public:
    explicit CtGraph(CvGraph* view);
    virtual ~CtGraph();

    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonDblClk(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    // Popup commands the axis tool's menus may take.
    bool OnMenuCommand(UINT id) { return m_axis.OnMenuCommand(id); }

    // The current message's point, classified the first time a tool asks.
    const CtGraphPos& GetPosition();
    CvGraph* View() const { return m_view; }
    bool IsDragging() const { return m_dragging; }
    void SetDragging(bool dragging) { m_dragging = dragging; }
    CtGraphBase* GetCapture() const { return m_capture; }
    void SetCapture(CtGraphBase* tool) { m_capture = tool; }
    // The pointer shape set last (a cursor resource id, or 0 for the arrow).
    UINT GetPointerId() const { return m_pointerId; }
    void SetPointerId(UINT id) { m_pointerId = id; }

    CtChannelMenu& Menu() { return *m_menu; }
    // Replaces the channel menu (tests); null restores the system's.
    void SetMenu(CtChannelMenu* menu);

private:
    enum class Event { LDown, LDbl, LUp, RDown, RDbl, RUp, Move };
    void Dispatch(Event event, UINT flags, POINT point);
    static bool Call(CtGraphBase& tool, Event event);

    CvGraph* m_view;
    CtGraphAxis m_axis;
    CtGraphCursor m_cursor;
    CtGraphPos m_position;
    CtGraphBase* m_capture = nullptr;
    bool m_positionValid = false;
    bool m_dragging = false;
    UINT m_flags = 0;
    POINT m_point{};
    UINT m_pointerId = 0;
    CtChannelMenu m_systemMenu;
    CtChannelMenu* m_menu = &m_systemMenu;
};
