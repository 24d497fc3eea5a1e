// The Table window's mouse tools. CtTable hit-tests each mouse message of the view once and
// hands the position to its tools in a fixed order: the selection tool selects rows (a
// press or a drag down the row header) and columns (a click on a header), starts cell
// edits and opens a column's menu; the cursor tool places and drags the document's cursor
// from the cells. A tool that took the mouse capture gets every event until it lets go.
#pragma once

#include "framework/CaaPopupMenu.h"
#include "platform/base/WinDef.h"

class CdwTable;
class CjeChannel;
class CjeCursor;
class CjeDoc;
class CtTable;
class CvTable;
class CWnd;

// One event's point and what lies under it.
struct CtTablePos {
    virtual ~CtTablePos() = default;
    POINT point{};
    UINT keyFlags = 0;
    CWnd* window = nullptr;
    // 0 outside, 1 corner, 2 column header, 3 row header, 4 body.
    int area = 0;
    int column = -1;
    int row = -1;
    int item = -1;
    CvTable* view = nullptr;
    CdwTable* drawing = nullptr;
};

class CtTableBase {
public:
    explicit CtTableBase(CtTable* owner) : m_owner(owner) {}
    virtual ~CtTableBase() = default;

    const CtTablePos& LeftDown() const { return m_leftDown; }
    const CtTablePos& LeftUp() const { return m_leftUp; }
    const CtTablePos& LeftDouble() const { return m_leftDouble; }
    const CtTablePos& RightDown() const { return m_rightDown; }
    const CtTablePos& RightUp() const { return m_rightUp; }
    const CtTablePos& RightDouble() const { return m_rightDouble; }
    const CtTablePos& Last() const { return m_last; }
    const CtTablePos& Move() const { return m_move; }

    // Each answers whether the event was taken.
    virtual bool OnLButtonDown(const CtTablePos&) { return false; }
    virtual bool OnLButtonDblClk(const CtTablePos&) { return false; }
    virtual bool OnLButtonUp(const CtTablePos&) { return false; }
    virtual bool OnRButtonDown(const CtTablePos&) { return false; }
    virtual bool OnRButtonDblClk(const CtTablePos&) { return false; }
    virtual bool OnRButtonUp(const CtTablePos&) { return false; }
    virtual bool OnMouseMove(const CtTablePos&) { return false; }
    virtual bool OnCancel(int) { return false; }
    virtual bool OnTick(CWnd*) { return false; }

    // The entries: the event's position, hit-tested once, kept as this kind's record.
    bool LButtonDown();
    bool LButtonDblClk();
    bool LButtonUp();
    bool RButtonDown();
    bool RButtonDblClk();
    bool RButtonUp();
    bool MouseMove();

    void Capture(const CtTablePos& at);
    void Release(const CtTablePos& at);
    bool IsCapturing(const CtTablePos& at) const;

protected:
    static void ShowArrow();
    CvTable* View() const;
    CjeDoc* Doc() const;
    CjeCursor* Cursor() const;
    bool IsLoggerRunning() const;
    // A move position built from where the pointer is now, with the keys held now; false
    // when the pointer is not over the view's own client area.
    bool PointerPosition(CWnd* window, CtTablePos& at);

    CtTable* m_owner;
    CtTablePos m_leftDown;
    CtTablePos m_leftUp;
    CtTablePos m_leftDouble;
    CtTablePos m_rightDown;
    CtTablePos m_rightUp;
    CtTablePos m_rightDouble;
    CtTablePos m_last;
    CtTablePos m_move;
};

class CtTableSelect : public CtTableBase {
public:
    using CtTableBase::CtTableBase;
    bool OnLButtonDown(const CtTablePos& at) override;
    bool OnLButtonDblClk(const CtTablePos& at) override;
    bool OnLButtonUp(const CtTablePos& at) override;
    bool OnRButtonUp(const CtTablePos& at) override;
    bool OnMouseMove(const CtTablePos& at) override;
    bool OnTick(CWnd* window) override;
    // Extends a drag when the pointer lies in the row-header strip.
    virtual bool OnDragMove(const CtTablePos& at);

    bool IsDragging() const { return m_dragging; }
    CaaPopupMenu& Menu() { return m_menu; }

private:
    void SelectColumnExclusively(int column);
    void ToggleItem(int item);
    void ExtendDrag(const CtTablePos& at);

    CaaPopupMenu m_menu;
    bool m_dragging = false;
    // The row the drag started on and the row it reached last.
    int m_anchorRow = -1;
    int m_previousRow = -1;
};

class CtTableCursor : public CtTableBase {
public:
    using CtTableBase::CtTableBase;
    bool OnLButtonDown(const CtTablePos& at) override;
    bool OnLButtonDblClk(const CtTablePos& at) override;
    bool OnLButtonUp(const CtTablePos& at) override;
    bool OnRButtonDown(const CtTablePos& at) override;
    bool OnMouseMove(const CtTablePos& at) override;
    bool OnTick(CWnd* window) override;
    virtual bool OnDragMove(const CtTablePos& at);

private:
    bool InTable(const CtTablePos& at) const;
    // Moves the cursor to the cell when `final` is set or differs from the cursor's
    // tracking flag.
    void Track(const CtTablePos& at, bool final);
    bool Show(const CtTablePos& at);
};

class CtTable {
public:
    explicit CtTable(CvTable* view);
    virtual ~CtTable();

    virtual void OnLButtonDown(CWnd* window, UINT flags, POINT point);
    virtual void OnLButtonDblClk(CWnd* window, UINT flags, POINT point);
    virtual void OnLButtonUp(CWnd* window, UINT flags, POINT point);
    virtual void OnRButtonDown(CWnd* window, UINT flags, POINT point);
    virtual void OnRButtonDblClk(CWnd* window, UINT flags, POINT point);
    virtual void OnRButtonUp(CWnd* window, UINT flags, POINT point);
    virtual void OnMouseMove(CWnd* window, UINT flags, POINT point);
    virtual void OnTick(CvTable* view);
    virtual void OnCancel();
    // Popup commands the tools take: none.
    bool OnMenuCommand(UINT) { return false; }

    // The current event's position, hit-tested the first time a tool asks.
    const CtTablePos& GetPosition();
    // Starts an event made by a tool itself (a tick's pointer position).
    void BeginEvent(CWnd* window, UINT flags, POINT point);
    CvTable* View() const { return m_view; }
    CtTableBase* GetCaptured() const { return m_captured; }
    void SetCaptured(CtTableBase* tool) { m_captured = tool; }
    CtTableSelect& Select() { return m_select; }
    CtTableCursor& CursorTool() { return m_cursor; }

    // Where the pointer is and which keys are down; the system's unless a test says.
    struct PointerState {
        POINT screen{};
        bool control = false;
        bool shift = false;
    };
    using PointerSource = bool (*)(PointerState& state);
    static PointerSource SetPointerSource(PointerSource source);
    static bool ReadPointer(PointerState& state);

private:
    enum class Event { LDown, LDbl, LUp, RDown, RDbl, RUp, Move };
    void Dispatch(Event event, CWnd* window, UINT flags, POINT point);
    static bool Call(CtTableBase& tool, Event event);

    CvTable* m_view;
    CtTableSelect m_select;
    CtTableCursor m_cursor;
    CtTableBase* m_captured = nullptr;
    CtTablePos m_position;
    bool m_hitTested = false;
};
