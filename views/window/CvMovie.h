// The Movie window's view: the player showing the document's current movie, stepped by a
// one-millisecond timer while logging runs or the cursor moves, and repainted as often as
// the movie part's redraw throttle allows.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "views/movie/CjrvMovie.h"
#include "views/window/CvDataView.h"

class CjeMovie;

class CvMovie : public CvDataViewOf<CjrvMoviePlay> {
public:
    static constexpr UINT_PTR kTimerId = 1;

    CvMovie() = default;
    static CRuntimeClass* RuntimeClass();

    CjrMovie* GetMovie() override;
    CjeMovie* GetMoviePart() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // The timer's work: a refresh of the movie part, then the repaint rule.
    void OnMovieTimer();
    // Repaints what is invalid when the document's monitor wants it now (cursor) or its
    // throttle says a redraw is due (logging); only while the timer runs.
    void RepaintRule();
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const { return m_timer != 0; }
    // How often the repaint rule painted (the tests' count).
    int m_repaints = 0;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnLButtonDown(UINT, CPoint) override {}
    void OnContextMenu(CWnd*, CPoint) override {}
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

private:
    UINT_PTR m_timer = 0;
};
