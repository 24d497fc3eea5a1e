// The Movie window's view: the player showing the document's current movie, stepped by a
// one-millisecond timer while logging runs or the cursor moves, and repainted as often as
// the movie part's redraw throttle allows. Between the cursor's moves the timer rests.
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
    // throttle says a redraw is due (logging); only while the movie plays.
    void RepaintRule();
    // The movie plays from the logger's start or the cursor's showing until the logger stops
    // or the cursor goes; while it plays the timer runs, but rests from a tick that changed
    // nothing until a hint of the document wakes it.
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const { return m_timer != 0; }
    bool IsPlaying() const { return m_playing; }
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
    void WakeTimer();
    void RestTimer();

    UINT_PTR m_timer = 0;
    bool m_playing = false;
    bool m_logging = false;     // from the logger's start: its readings come without a hint
    bool m_heardChange = false; // an object of the movie changed in the tick under way
};
