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
    StopTimer();
    // A one-millisecond timer is a precise one; the repaint rule keeps the painting bounded.
    if (m_hWnd)
        m_timer = SetTimer(kTimerId, 1);
}

void CvMovie::StopTimer() {
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void CvMovie::RepaintRule() {
    if (!m_timer)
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
    if (CjeMovie* part = GetMoviePart())
        part->Refresh();
    RepaintRule();
}

void CvMovie::OnTimer(UINT_PTR nIDEvent) {
    if (m_timer && nIDEvent == m_timer)
        OnMovieTimer();
    CjrvMoviePlay::OnTimer(nIDEvent);
}

void CvMovie::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    switch (HintNumber(note.hint)) {
    case 0:
    case 112:
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case 24:
    case 38:
    case 44:
        RepaintRule();
        break;
    case 37:
    case 46:
        StartTimer();
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case 40:
    case 48:
        StopTimer();
        if (m_hWnd)
            Invalidate(FALSE);
        break;
    case 129: {
        const CjeViewActivation* a = note.Activation();
        if (a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        break;
    }
    case 30003:
    case 30006:
        CjrvMoviePlay::OnUpdate(pSender, lHint, pHint);
        break;
    case 30004:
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
