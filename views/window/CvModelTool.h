// The Model window's mouse tools: the select tool (select, move, resize, rubber band, edit),
// the run tool (value setters and groups while a model runs) and the drag-create tool
// (placing a new object by dragging it, also when the drag began on the create bar). One of
// each lives for the whole program; the registry names the current tool, which gets the
// view's input, and the default tool to return to.
#pragma once

#include "engine/document/objects/CjeSOBKind.h"
#include "platform/base/WinDef.h"
#include "platform/base/WinUser.h"

#include <functional>

class CWnd;
class CjeSOB;
class CvModelBase;
class CvModelRoot;
class CvModelVOB;

// One mouse event as a tool saw it.
struct CvModelMouseEvent {
    int kind = 0;
    POINT device{};
    UINT keys = 0;
    CvModelRoot* view = nullptr;
    POINT logical{};
    CvModelVOB* box = nullptr;
    int handle = 0;
};

class CvModelTool {
public:
    enum Kind { kSelect = 0, kRun = 1, kDragCreate = 2 };

    explicit CvModelTool(int kind);
    CvModelTool(const CvModelTool&) = delete;
    CvModelTool& operator=(const CvModelTool&) = delete;
    virtual ~CvModelTool();

    int GetKind() const { return m_kind; }

    virtual void OnLeftDown(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnLeftUp(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnRightDown(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnRightDoubleClick(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnRightUp(CvModelRoot* view, UINT keys, POINT point);
    virtual void OnMove(CvModelRoot* view, UINT keys, POINT point);
    virtual void ReleaseIfCaptured(CWnd* window);
    // Moves the pointer by dx, dy logical units while it is in the client area and stays in it.
    virtual void OnArrowKey(CvModelRoot* view, int dx, int dy, bool first);
    virtual void OnArrowKeyUp(CvModelRoot*) {}

    // --- the registry; the three tools are made on first use ---
    static CvModelTool* FindTool(int kind);
    static CvModelTool* Current();
    static CvModelTool* Default();
    // The tool of the kind becomes current and default.
    static void MakeCurrent(int kind);
    static void RestoreDefault();

    static void FillEvent(CvModelMouseEvent& event, int kind, CvModelRoot* view, UINT keys, POINT point,
                          bool hitTest);

    // The events, one record per kind, shared by the tools.
    static CvModelMouseEvent s_leftDown, s_leftDouble, s_leftUp, s_rightDown, s_rightDouble, s_rightUp,
        s_move, s_previous;

    // The window system's pointer and window finding (screen coordinates); tests record them.
    // A pointer move the window system refuses answers false and is skipped.
    static std::function<BOOL(int x, int y)> s_setCursorPos;
    static std::function<BOOL(POINT* point)> s_getCursorPos;
    static std::function<HWND(POINT point)> s_windowFromPoint;
    // Sets a pointer shape by its number (standard shapes 32512 and up, the program's below).
    static std::function<void(int shape)> s_setCursor;

protected:
    // Moves the pointer to a client point when the point and the pointer lie in the client area.
    static void MovePointerTo(CvModelRoot* view, POINT client);

private:
    int m_kind;
};

class CvModelToolSelect : public CvModelTool {
public:
    CvModelToolSelect() : CvModelTool(kSelect) {}
    void OnLeftDown(CvModelRoot* view, UINT keys, POINT point) override;
    void OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point) override;
    void OnLeftUp(CvModelRoot* view, UINT keys, POINT point) override;
    void OnRightUp(CvModelRoot* view, UINT keys, POINT point) override;
    void OnMove(CvModelRoot* view, UINT keys, POINT point) override;
    void OnArrowKey(CvModelRoot* view, int dx, int dy, bool first) override;
    void OnArrowKeyUp(CvModelRoot* view) override;

    // Moves every selected box by the delta, or its handle when one is given.
    static void MoveSelection(CvModelRoot* view, POINT delta, int handle);
    static void EndMoves(CvModelRoot* view);

private:
    void ResetKeys(CvModelRoot* view);
    static RECT Band(POINT a, POINT b);
};

class CvModelToolRun : public CvModelTool {
public:
    CvModelToolRun() : CvModelTool(kRun) {}
    void OnLeftDown(CvModelRoot* view, UINT keys, POINT point) override;
    void OnLeftDoubleClick(CvModelRoot* view, UINT keys, POINT point) override;
    void OnLeftUp(CvModelRoot* view, UINT keys, POINT point) override;
    void OnRightDown(CvModelRoot* view, UINT keys, POINT point) override;
    void OnRightUp(CvModelRoot* view, UINT keys, POINT point) override;
    void OnMove(CvModelRoot* view, UINT keys, POINT point) override;
};

class CvModelToolDragCreate : public CvModelTool {
public:
    CvModelToolDragCreate() : CvModelTool(kDragCreate) {}
    // Takes over right after the view made the object: its box follows the pointer.
    void Begin(CvModelRoot* view, CjeSOB* object, CjeSOBKind kind);
    void OnMove(CvModelRoot* view, UINT keys, POINT point) override;
    void OnLeftUp(CvModelRoot* view, UINT keys, POINT point) override;
    CjeSOBKind GetObjectKind() const { return m_objectKind; }

private:
    CjeSOBKind m_objectKind = CjeSOBKind::None;
};
