/*
 * Writes and reads the window and bar layout of a document, with one Serialize method serving both
 * directions so that the field order cannot differ between them. CaaWins drives the pass: class
 * header, dock state, bar sizes, the fields that depend on the schema, the screen, then the bar
 * and window lists. Each record puts its own class header before its fields. LoadOrKeep reads into
 * a spare object and replaces the current layout only on success. CaaMFCBars also converts to and
 * from the frame's CDockState, scaling stored positions on the way back.
 */
#include "framework/CaaWins.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "platform/docview/CDockState.h"
#include "platform/windows/CWnd.h"
#include "platform/base/Exceptions.h"

namespace {

// The smallest number of bytes each record takes after its class header; counts read from
// a layout are checked against what is left before anything is allocated for them.
constexpr std::uint64_t kMinMFCBarBytes = 4 + 3 + 4 * 3 + 1 + 4;
constexpr std::uint64_t kMinSCBBarBytes = 7 * 4;
// Kind, two one-byte flags, dock side, then two rectangles and five reserved integers: 4 + 2 + 4 +
// 52 = 62 bytes. A minimum set too high would refuse good files, so lower it if a field ever
// leaves the record.
constexpr std::uint64_t kMinBarBytes = 4 + 2 + 4 + 13 * 4;
constexpr std::uint64_t kMinWinBytes = 1 + 4 + 3 + 13 * 4;

// A count of records that follow; false (with the archive's error raised) when it is
// negative or more than the bytes left can hold.
bool ReadCount(CxxArchive& ar, std::uint64_t minBytes, int& count) {
    count = ar.ReadInt32();
    if (count < 0) {
        ar.SetError(CxxArchive::kErrorFormat);
        ar.Raise(CxxArchive::kErrorFormat);
        return false;
    }
    // The outcome of CheckCount is read from the archive's error code, so the code from before the
    // call is kept for comparison. With 28-byte records, a count of 1000 needs 28000 bytes still
    // unread.
    const int before = ar.GetError();
    ar.CheckCount(static_cast<std::uint64_t>(count), minBytes);
    return ar.GetError() == before || ar.GetError() == CxxArchive::kErrorNone;
}

// Stored lists hold their records in place, each with its own serialisation.
template <class T>
void SerializeList(CxxArchive& ar, std::vector<T>& list, std::uint64_t minBytes) {
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(list.size()));
        for (T& item : list)
            item.Serialize(ar);
        return;
    }
    int count = 0;
    // A refused count leaves the list as it was, with nothing allocated.
    if (!ReadCount(ar, minBytes, count))
        return;
    // Starting from default records means a field that a record does not read, such as the docking
    // fields of CaaMFCBar, holds its default and not a leftover.
    list.assign(static_cast<std::size_t>(count), T{});
    for (T& item : list)
        item.Serialize(ar);
}

void SerializeInts(CxxArchive& ar, int* values, int n) {
    for (int i = 0; i < n; ++i) {
        if (ar.IsStoring())
            ar.WriteInt32(values[i]);
        else
            values[i] = ar.ReadInt32();
    }
}

void SerializeRect(CxxArchive& ar, RECT& r) {
    if (ar.IsStoring())
        ar.WriteRect(r);
    else
        r = ar.ReadRect();
}

void SerializeBool(CxxArchive& ar, bool& b) {
    if (ar.IsStoring())
        ar.WriteBool(b);
    else
        b = ar.ReadBool();
}

void SerializeInt(CxxArchive& ar, int& v) {
    if (ar.IsStoring())
        ar.WriteInt32(v);
    else
        v = ar.ReadInt32();
}

// A kind goes to the file as its number and comes back as the number the file holds.
void SerializeKind(CxxArchive& ar, WindowKind& kind) {
    if (ar.IsStoring())
        ar.WriteInt32(StoredWindowKind(kind));
    else
        kind = WindowKindOfStored(ar.ReadInt32());
}

void SerializeSize(CxxArchive& ar, SIZE& s) {
    // The array lets one call serve both directions. When storing, the values just written are put
    // back unchanged.
    int v[2] = {s.cx, s.cy};
    SerializeInts(ar, v, 2);
    s = SIZE{v[0], v[1]};
}

void SerializePoint(CxxArchive& ar, POINT& p) {
    int v[2] = {p.x, p.y};
    SerializeInts(ar, v, 2);
    p = POINT{v[0], v[1]};
}

} // namespace

// --- single records ------------------------------------------------------------------------

CxxDynamic& CaaWin::Creator() {
    return CxxDynamicCreator<CaaWin>::Instance("CaaWin");
}

void CaaWin::Serialize(CxxArchive& ar) {
    // The order of these calls is the file format: moving, adding or dropping one would make
    // stored layouts read wrongly. The same holds for the other records.
    ar.SerializeClass(Creator());
    SerializeBool(ar, m_placed);
    SerializeKind(ar, m_kind);
    SerializeBool(ar, m_visible);
    SerializeBool(ar, m_maximised);
    SerializeBool(ar, m_minimised);
    SerializeRect(ar, m_rectWindow);
    SerializeRect(ar, m_rectClient);
    // The reserved integers keep their place in the record, and their values survive a load and a
    // save.
    SerializeInts(ar, m_reserved, 5);
}

CxxDynamic& CaaBar::Creator() {
    return CxxDynamicCreator<CaaBar>::Instance("CaaBar");
}

void CaaBar::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeKind(ar, m_kind);
    SerializeBool(ar, m_visible);
    SerializeBool(ar, m_floating);
    SerializeInt(ar, m_dockSide);
    SerializeRect(ar, m_rectDock);
    SerializeRect(ar, m_rectFloat);
    SerializeInts(ar, m_reserved, 5);
}

CxxDynamic& CaaSCBBar::Creator() {
    return CxxDynamicCreator<CaaSCBBar>::Instance("CaaSCBBar");
}

void CaaSCBBar::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeKind(ar, m_kind);
    SerializeSize(ar, m_szHorz);
    SerializeSize(ar, m_szVert);
    SerializeSize(ar, m_szFloat);
}

CxxDynamic& CaaMFCBar::Creator() {
    return CxxDynamicCreator<CaaMFCBar>::Instance("CaaMFCBar");
}

void CaaMFCBar::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeInt(ar, m_barId);
    SerializeBool(ar, m_visible);
    SerializeBool(ar, m_floating);
    SerializeBool(ar, m_horz);
    SerializePoint(ar, m_pointPos);
    SerializeInt(ar, m_mruWidth);
    SerializeBool(ar, m_docking);
    // The file does not hold this flag, so it is reset here even when the object being loaded was
    // used before.
    if (ar.IsLoading())
        m_dockBar = false;
    // When loading, m_docking has just been read and tells whether the four fields follow, so it
    // has to be serialised before this test. Writer and reader take the same branch because both
    // go by the same flag.
    if (m_docking) {
        SerializeInt(ar, m_mruDockId);
        SerializeRect(ar, m_rectMRUDockPos);
        SerializeInt(ar, m_mruFloatStyle);
        SerializePoint(ar, m_ptMRUFloatPos);
    }
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(m_barIds.size()));
        for (int id : m_barIds)
            ar.WriteInt32(id);
        return;
    }
    int count = 0;
    // Each id takes four bytes, which is the minimum the count is checked against.
    if (!ReadCount(ar, 4, count))
        return;
    m_barIds.assign(static_cast<std::size_t>(count), 0);
    for (int& id : m_barIds)
        id = ar.ReadInt32();
}

// --- lists ---------------------------------------------------------------------------------

CxxDynamic& CaaMFCBars::Creator() {
    return CxxDynamicCreator<CaaMFCBars>::Instance("CaaMFCBars");
}

void CaaMFCBars::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeBool(ar, m_valid);
    SerializeSize(ar, m_screen);
    SerializeList(ar, m_bars, kMinMFCBarBytes);
}

void CaaMFCBars::FromDockState(const CDockState& state) {
    m_valid = true;
    m_screen = state.GetScreenSize();
    // Sized once before the loop, so the old records are dropped and bar i always matches entry i
    // of the state.
    m_bars.assign(state.m_arrBarInfo.size(), CaaMFCBar{});
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        // The state holds pointers to its entries, and each is dereferenced without a test, so
        // none may be null.
        const CControlBarInfo& info = *state.m_arrBarInfo[i];
        CaaMFCBar& bar = m_bars[i];
        bar.m_barId = static_cast<int>(info.m_nBarID);
        bar.m_visible = info.m_bVisible != FALSE;
        bar.m_floating = info.m_bFloating != FALSE;
        bar.m_horz = info.m_bHorz != FALSE;
        bar.m_dockBar = info.m_bDockBar != FALSE;
        bar.m_pointPos = info.m_pointPos;
        bar.m_mruWidth = info.m_nMRUWidth;
        bar.m_docking = info.m_bDocking != FALSE;
        // The last docked and floating places are copied whatever m_docking says; Serialize is
        // what leaves them out when it is false.
        bar.m_mruDockId = static_cast<int>(info.m_uMRUDockID);
        bar.m_rectMRUDockPos = info.m_rectMRUDockPos;
        bar.m_mruFloatStyle = static_cast<int>(info.m_dwMRUFloatStyle);
        bar.m_ptMRUFloatPos = info.m_ptMRUFloatPos;
        bar.m_barIds = info.m_arrBarID;
    }
}

void CaaMFCBars::MakeDockState(CDockState& state) const {
    // Whatever the state held is replaced. The m_valid flag is not looked at here, so the caller
    // has to test it.
    state.Clear();
    // The stored screen size goes in before any position is scaled, since the scaling calls below
    // are given only the position and must take the screen from the state.
    state.SetScreenSize(m_screen);
    for (const CaaMFCBar& bar : m_bars) {
        CControlBarInfo& info = *state.Add();
        info.m_nBarID = static_cast<UINT>(bar.m_barId);
        info.m_bVisible = bar.m_visible;
        info.m_bFloating = bar.m_floating;
        info.m_bHorz = bar.m_horz;
        info.m_bDockBar = bar.m_dockBar;
        info.m_pointPos = bar.m_pointPos;
        info.m_nMRUWidth = bar.m_mruWidth;
        info.m_bDocking = bar.m_docking;
        state.ScalePoint(info.m_pointPos);
        // Without m_docking the record's own values may be mere defaults, so the new entry keeps
        // what Add gave it.
        if (bar.m_docking) {
            info.m_uMRUDockID = static_cast<UINT>(bar.m_mruDockId);
            info.m_rectMRUDockPos = bar.m_rectMRUDockPos;
            info.m_dwMRUFloatStyle = static_cast<DWORD>(bar.m_mruFloatStyle);
            info.m_ptMRUFloatPos = bar.m_ptMRUFloatPos;
            state.ScaleRectPos(info.m_rectMRUDockPos);
            state.ScalePoint(info.m_ptMRUFloatPos);
        }
        info.m_arrBarID = bar.m_barIds;
    }
}

CxxDynamic& CaaSCBBars::Creator() {
    return CxxDynamicCreator<CaaSCBBars>::Instance("CaaSCBBars");
}

void CaaSCBBars::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    SerializeBool(ar, m_valid);
    SerializeList(ar, m_bars, kMinSCBBarBytes);
}

// --- the whole layout ----------------------------------------------------------------------

CxxDynamic& CaaWins::Creator() {
    return CxxDynamicCreator<CaaWins>::Instance("CaaWins");
}

void CaaWins::Serialize(CxxArchive& ar) {
    // The schema matters only when loading; a store takes every branch for the newest layout
    // whatever number comes back.
    const int schema = ar.SerializeClass(Creator());
    if (ar.IsLoading() && (schema < 1 || schema > 3))
        return; // the class header check has raised the archive's error
    m_dockState.Serialize(ar);
    m_barSizes.Serialize(ar);
    if (ar.IsStoring() || schema >= 3) {
        SerializeBool(ar, m_tiled);
        SerializeKind(ar, m_tiledKind);
        SerializeInt(ar, m_dpiX);
        SerializeInt(ar, m_dpiY);
    } else {
        // Schemas 1 and 2 hold neither tiling nor resolution, so these are set here and do not
        // depend on what the object held.
        m_tiled = false;
        m_tiledKind = WindowKind::None;
        m_dpiX = 96;
        m_dpiY = 96;
    }
    SerializeInt(ar, m_screenWidth);
    SerializeInt(ar, m_screenHeight);
    if (ar.IsStoring() || schema >= 2) {
        SerializeInt(ar, m_workWidth);
        SerializeInt(ar, m_workHeight);
    } else {
        // The oldest layouts kept no work area: derive it from the common screen heights,
        // whose task bar took 28 pixels.
        m_workWidth = m_screenWidth;
        m_workHeight = m_screenHeight;
        // For schema 1 a height of 768 gives a work height of 740, while 900 is not listed and
        // stays 900.
        switch (m_screenHeight) {
        case 480:
        case 600:
        case 768:
        case 1024:
        case 1200:
            m_workHeight = m_screenHeight - 28;
            break;
        default:
            break;
        }
    }
    // The two lists end the layout, each as a count followed by its records.
    SerializeList(ar, m_bars, kMinBarBytes);
    SerializeList(ar, m_wins, kMinWinBytes);
}

bool CaaWins::LoadOrKeep(CxxArchive& ar) {
    // All reading goes into this spare object, so a failure halfway through cannot leave the
    // current layout half replaced.
    CaaWins loaded;
    const int before = ar.GetError();
    try {
        loaded.Serialize(ar);
    } catch (const CException&) {
        return false;
    }
    // A failure may also come without an exception, as when Serialize returns early on a schema
    // outside 1 to 3, so a newly set error code counts as a refusal too.
    if (ar.GetError() != before && ar.GetError() != CxxArchive::kErrorNone)
        return false;
    *this = std::move(loaded);
    return true;
}

int CaaWins::FindById(WindowKind kind) const {
    for (std::size_t i = 0; i < m_wins.size(); ++i)
        if (m_wins[i].m_kind == kind)
            return static_cast<int>(i);
    return -1;
}

void CaaWins::RemoveAll() {
    m_bars.clear();
    m_wins.clear();
    // Only the flags change: the records inside the dock state and bar sizes stay, as do the
    // screen and tiling fields. Readers must therefore test m_valid before using those records.
    m_dockState.m_valid = false;
    m_barSizes.m_valid = false;
}

int GetScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

int GetScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

int GetFullScreenWidth() {
    return GetSystemMetrics(SM_CXFULLSCREEN);
}

int GetFullScreenHeight() {
    // SM_CYFULLSCREEN leaves out the caption, so its height is added back.
    return GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
}

void CaaRegisterLayoutClasses() {
    // The returned creators are dropped; the calls are made for what fetching each one sets up.
    CaaWin::Creator();
    CaaBar::Creator();
    CaaSCBBar::Creator();
    CaaMFCBar::Creator();
    CaaMFCBars::Creator();
    CaaSCBBars::Creator();
    CaaWins::Creator();
}
