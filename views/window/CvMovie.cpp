#include "views/window/CvMovie.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/base/WinUser.h"
#include "platform/docview/CPrintInfo.h"
#include "views/movie/CjeMovie.h"
#include "views/window/CvDocSite.h"

CRuntimeClass* CvMovie::RuntimeClass() {
    return AfxRuntimeClassOf<CvMovie>("CvMovie");
}

CjeMovie* CvMovie::GetMoviePart() const {
    CvDocSite* site = GetSite();
    return site ? dynamic_cast<CjeMovie*>(&site->GetEngineDoc().GetMovie()) : nullptr;
}

CjrMovie* CvMovie::GetMovie() {
    CjeMovie* part = GetMoviePart();
    return part ? part->m_currentMovie : nullptr;
}

BOOL CvMovie::PreCreateWindow(CREATESTRUCT& cs) {
    return CjrvMoviePlay::PreCreateWindow(cs);
}

void CvMovie::StartTimer() {
    RestTimer();
    m_playing = true;
    WakeTimer();
}

void CvMovie::StopTimer() {
    RestTimer();
    m_playing = false;
    m_logging = false;
}

void CvMovie::WakeTimer() {
    // A one-millisecond timer is a precise one; the repaint rule keeps the painting bounded.
    if (m_playing && !m_timer && m_hWnd)
        m_timer = SetTimer(kTimerId, 1);
}

void CvMovie::RestTimer() {
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void CvMovie::RepaintRule() {
    if (!m_playing)
        return;
    CvDocSite* site = GetSite();
    CjeMovie* part = GetMoviePart();
    if (!site || !part)
        return;
    switch (site->GetEngineDoc().GetMonitor().GetSource()) {
    case 2:
        ++m_repaints;
        UpdateWindow();
        break;
    case 1:
        if (part->m_throttle.IsDue()) {
            ++m_repaints;
            UpdateWindow();
            part->m_throttle.Elapsed();
        }
        break;
    default:
        break;
    }
}

void CvMovie::OnMovieTimer() {
    m_heardChange = false;
    CjeMovie* part = GetMoviePart();
    if (part)
        part->Refresh();
    RepaintRule();
    // A tick that fed the movie what the last one did and changed nothing in it leaves it
    // standing until the document says that something moved: the cursor standing still
    // shows its reading, with no timer waking the program for it. While logging runs the
    // readings come without a hint of their own, so the timer goes on.
    if (!m_logging && !m_heardChange && (!part || part->IsSteady()))
        RestTimer();
}

void CvMovie::OnTimer(UINT_PTR nIDEvent) {
    if (m_timer && nIDEvent == m_timer)
        OnMovieTimer();
    CjrvMoviePlay::OnTimer(nIDEvent);
}

void CvMovie::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    // News of the document may have moved what feeds the movie; the ticks and the movie's
    // own news do not.
    const bool tick = note.hint == CjeHint::IdleTick || note.hint == CjeHint::RunningTick;
    if (!tick && !IsHintBetween(note.hint, CjeHint::MovieSelection, CjeHint::MoviePictureGoing))
        WakeTimer();
    switch (note.hint) {
    case CjeHint::None:
    case CjeHint::OptionsChanged:
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case CjeHint::IdleTick:
    case CjeHint::RunningTick:
    case CjeHint::CursorRecalculated:
        RepaintRule();
        break;
    case CjeHint::LoggerStarted:
    case CjeHint::CursorShown:
        m_logging = m_logging || note.hint == CjeHint::LoggerStarted;
        StartTimer();
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case CjeHint::LoggerStoppedMonitor:
    case CjeHint::CursorCleared:
        StopTimer();
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case CjeHint::ViewActivated: {
        const CjeViewActivation* a = note.Activation();
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        break;
    }
    case CjeHint::MovieObjectChanged:
        m_heardChange = true;
        CjrvMoviePlay::OnUpdate(pSender, lHint, pHint);
        break;
    case CjeHint::MoviePictureGoing:
        CjrvMoviePlay::OnUpdate(pSender, lHint, pHint);
        break;
    case CjeHint::MovieChanged:
        if (m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        FitToWindow();
        break;
    default:
        break;
    }
}

void CvMovie::OnSize(UINT nType, int cx, int cy) {
    CjrvMoviePlay::OnSize(nType, cx, cy);
    FitToWindow();
}

BOOL CvMovie::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CvMovie::OnDestroy() {
    StopTimer();
    CjrvMoviePlay::OnDestroy();
}

BOOL CvMovie::OnPreparePrinting(CPrintInfo* pInfo) {
    BroadcastPrinterDC();
    return CjrvMoviePlay::OnPreparePrinting(pInfo);
}

void CvMovie::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    BroadcastPrinterDC(pDC, pInfo);
    CjrvMoviePlay::OnBeginPrinting(pDC, pInfo);
}

void CvMovie::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
    BroadcastPrinterDC();
    CjrvMoviePlay::OnEndPrinting(pDC, pInfo);
}
