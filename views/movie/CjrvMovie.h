// The movie player: a scrolling view that shows a movie in its world units at a zoom,
// fits it to the window, prints it and keeps the selection on screen (CjrvMovieRoot), and
// the view that draws what a movie shows: the backdrop, the world's edge and the visible
// objects (CjrvMoviePlay). Neither knows where its movie comes from: GetMovie answers it.
#pragma once

#include "engine/document/parts/CjeUpdateHint.h"
#include "media/CaaPicIcon.h"
#include "platform/docview/CScrollView.h"

#include <cstdint>

class CjrMovie;
class CjrMovieVOB;
class CjrMovieVOBList;

class CjrvMovieRoot : public CScrollView {
public:
    CjrvMovieRoot() = default;

    virtual CjrMovie* GetMovie() { return nullptr; }
    virtual SIZE GetDeviceExtentSize(CDC* dc);
    // The union of the objects' rectangles; false without a movie.
    virtual bool GetExtent(RECT& rect);
    virtual void UpdateScrollSizes();
    virtual void UpdateScrollSizesForced();
    virtual void InvalidateChanged();
    virtual void InvalidateSelection(CjrMovieVOBList* list, bool deselect);
    virtual void InvalidateObject(CjrMovieVOB* object, bool deselect);
    virtual void ObjectInvalidated(CjrMovieVOB*) {}
    virtual void ResetObjects();
    virtual void Select(CjrMovieVOB* object, bool add);
    void SelectObject(CjrMovieVOB* object, bool add) { Select(object, add); }
    virtual void SelectInRect(const RECT& rect, bool add);
    virtual void DeselectAll(CjrMovieVOBList& list);
    virtual void Deselect(CjrMovieVOB* object);
    virtual void MoveSelection(POINT newPoint, POINT oldPoint, int handle);
    virtual void DrawContents(CDC*) {}

    void FitToWindow();
    // The zoom that fits the extent into the client area, within 0.125 ... 4.
    static double FitZoom(int dpiX, int dpiY, int clientWidth, int clientHeight, int extentWidth,
                          int extentHeight);
    SIZE GetExtentSize(bool force);
    // The object drawing: every visible object that meets the clip, the timer hook between
    // objects and the wait cursor once a redraw has taken a second.
    void DrawObjects(CDC* dc, bool withSelection);
    // World units to device pixels of a context prepared for this view, and back.
    static RECT WorldToDevice(CDC* dc, const RECT& world);
    RECT DeviceToWorld(CDC* dc, const RECT& device) const;

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    std::int32_t m_activeState = 0;
    std::int32_t m_backgroundColour = 0x02FFFFFF;
    std::int32_t m_foregroundColour = 0x02000000;
    double m_zoom = 1.0;
    std::int32_t m_pageWidth = 0;
    std::int32_t m_pageHeight = 0;
    std::int32_t m_extentWidth = 0;
    std::int32_t m_extentHeight = 0;
    std::int32_t m_columns = 1;
    std::int32_t m_rows = 1;
    std::int32_t m_pages = 1;
    bool m_fitting = false;
    // How often a redraw began and ended the wait cursor.
    int m_waitCursorsBegun = 0;
    int m_waitCursorsEnded = 0;

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    // The screen's pixels per inch.
    int ScreenDpi(bool horizontal);
    // The movie's change of palette, asked by drawing; the document's views repaint.
    virtual void OnPaletteChanged();
};

class CjrvMoviePlay : public CjrvMovieRoot {
public:
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    bool GetExtent(RECT& rect) override;
    void ResetObjects() override;
    void DrawContents(CDC* dc) override;
    // 0, 0 and the backdrop's size at 96 dots per inch; empty without a backdrop.
    RECT GetBackdropRect();
    // The player's part of the update hints: an object changed, the movie changed, a picture
    // goes away.
    void OnMovieHint(CjeHint hint, const void* object);

    CaaPicIcon m_backdropIcon;
};
