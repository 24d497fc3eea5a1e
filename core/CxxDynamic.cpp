/*
 * Holds the table of stored class names with their version bounds, and the process-wide registry
 * of creators. A creator enters itself through Link() from its derived constructor and takes
 * itself out in its destructor; in between, lookups by class name or type name can return it. The
 * registry keeps raw pointers and owns none of the creators. One mutex guards the list and both
 * indexes, but only for the length of each call, so a returned pointer is good just as long as its
 * creator lives.
 */
#include "core/CxxDynamic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Stored names and version bounds (current, lowest) of the document format. A document
// names these classes with these versions, and reading checks them.
const CxxClassVersion kClasses[] = {
    {"CvModelDataSymbol", 1, 1},
    {"CvModelConstant", 1, 1},
    {"CvModelChannel", 1, 1},
    {"CvModelInput", 1, 1},
    {"CvModelVariable", 1, 1},
    {"CvModelRange", 1, 1},
    {"CvModelFormula", 1, 1},
    {"CvModelCaption", 1, 1},
    {"CvModelGroup", 1, 1},
    {"CvModelRule", 1, 1},
    {"CvModelAction", 1, 1},
    {"CvModelVOB", 1, 1},
    {"CvModelVOBArray", 1, 1},
    {"CvModelVOBList", 1, 1},
    {"CvModelBar", 1, 1},
    {"CjrSceneSource", 1, 1},
    {"CjrSceneGraphScale", 1, 1},
    {"CjrMovieMovement", 1, 1},
    {"CjrMovieFrames", 1, 1},
    {"CjrMovieAnim", 1, 1},
    {"CjrMovieChange", 1, 1},
    {"CjrMovieObjects", 1, 1},
    {"CjrMovieBackdrop", 1, 1},
    {"CjrMovieState", 1, 1},
    {"CjrMovieRange", 1, 1},
    {"CjrMovieInput", 1, 1},
    {"CjrMovieInputDifference", 1, 1},
    {"CjrMovieInputs", 1, 1},
    {"CjrMovieMM", 1, 1},
    {"CjrMovieVOB", 1, 1},
    {"CjrMovieVOBArray", 1, 1},
    {"CjrMovieVOBList", 1, 1},
    {"CjrMovieVOBSelection", 1, 1},
    {"CjrMoviePath", 1, 1},
    {"CjeMedia", 1, 1},
    {"CjeMMovie", 1, 1},
    {"CjeDocFace", 1, 1},
    {"CjeInputs", 1, 1},
    {"CjeChDataByte", 1, 1},
    {"CjeChDataItem", 1, 1},
    {"CjeSpan", 1, 1},
    {"CjeSOBList", 1, 1},
    {"CjeConstant", 1, 1},
    {"CjeDescTokenV", 1, 1},
    {"CjeDesc", 1, 1},
    {"CjeDescText", 1, 1},
    {"CjeDescTextV", 1, 1},
    {"CjeEvalTokenExtra", 1, 1},
    {"CjeMinMaxReal", 1, 1},
    {"CjeMinMaxItem", 1, 1},
    {"CjeMinMaxNum", 1, 1},
    {"CjeScaleFigs", 1, 1},
    {"CjeScale", 1, 1},
    {"CjeChannelList", 1, 1},
    {"CjeAction", 1, 1},
    {"CjeActionDesc", 1, 1},
    {"CjeRuleDesc", 1, 1},
    {"CjeGroup", 1, 1},
    {"CjeOptionDoc", 1, 1},
    {"CjeTable", 1, 1},
    {"CjeSave", 1, 1},
    {"CjeGraph", 1, 1},
    {"CjeTimerParam", 1, 1},
    {"CjeTimerBase", 1, 1},
    {"CjeTimerBases", 1, 1},
    {"CjeTimerSetup", 1, 1},
    {"CjeTimerMuva", 1, 1},
    {"CjeTimerValue", 1, 1},
    {"CjeTimerValues", 1, 1},
    {"CjeTimerDatum", 1, 1},
    {"CjeTimerEventData", 1, 1},
    {"CjeDocRoot", 1, 1},
    {"CjeTableOrder", 1, 1},
    {"CjeTableItem", 1, 1},
    {"CjeTableItems", 1, 1},
    {"CjeItemData", 1, 1},
    {"CjeChartScale", 1, 1},
    {"CjeChartScaleX", 1, 1},
    {"CjeScopeGraphParam", 1, 1},
    {"CjeScopeSpectrumY", 1, 1},
    {"CjeScopeSpectrumR", 1, 1},
    {"CjeScopeSpectrumX", 1, 1},
    {"CjeScopeScaleY", 1, 1},
    {"CjeScopeScaleS", 1, 1},
    {"CjeScopeScaleT", 1, 1},
    {"CjeScopeScaleN", 1, 1},
    {"CjeScopeGraph", 1, 1},
    {"CjePanel", 1, 1},
    {"CjeMDigits", 1, 1},
    {"CjeWUnit", 1, 1},
    {"CjeWUnitV", 1, 1},
    {"CjeWParam", 1, 1},
    {"CjeWParamV", 1, 1},
    {"CjeWRelation", 1, 1},
    {"CjeWRelationPV", 1, 1},
    {"CjeWorldData", 1, 1},
    {"CjeWorldDefault", 1, 1},
    {"CjeWorld", 1, 1},
    {"CjeMBar", 1, 1},
    {"CjeMGraph", 1, 1},
    {"CjeChannelCalc", 1, 1},
    {"CjeChannelText", 1, 1},
    {"CjeChannelRange", 1, 1},
    {"CjeChannelTimerBase", 1, 1},
    {"CjeChannelTimerTime", 1, 1},
    {"CjeChannelAnalog", 1, 1},
    {"CjeBars", 1, 1},
    {"CjeChRoot", 1, 1},
    {"CjrDigits", 1, 1},
    {"CjdTimespan", 1, 1},
    {"CjdItemV", 1, 1},
    {"CjdRealV", 1, 1},
    {"CjdRealVV", 1, 1},
    {"CjdTickV", 1, 1},
    {"CjdTimeBase", 1, 1},
    {"CjdCondition", 1, 1},
    {"CjdControl", 1, 1},
    {"CjdInput", 1, 1},
    {"CjdInputV", 1, 1},
    {"CjdStart", 1, 1},
    {"CjdRemoteInputs", 1, 1},
    {"CjdTimerTime", 1, 1},
    {"CjdTimerEvent", 1, 1},
    {"CjdTimerEventV", 1, 1},
    {"CjdTimerSetup", 1, 1},
    {"CjdDate", 1, 1},
    {"CaaMediaArray", 1, 1},
    {"CaaMediaList", 1, 1},
    {"CaaMediaManager", 1, 1},
    {"CaaLPItem", 1, 1},
    {"CaaLPArray", 1, 1},
    {"CaaLogicalPalette", 1, 1},
    {"CaaPalette", 1, 1},
    {"CaaPicIconArray", 1, 1},
    {"CaaGraphScaleMinMax", 1, 1},
    {"CaaGraphScaleFigs", 1, 1},
    {"CaaGraphScale", 1, 1},
    {"CaaPic", 1, 1},
    {"CaaNotesPage", 1, 1},
    {"CaaNotesPageV", 1, 1},
    {"CaaGraphPanesCurDataPosition", 1, 1},
    {"CaaGraphPanesCurData", 1, 1},
    {"CaaMFCBar", 1, 1},
    {"CaaMFCBars", 1, 1},
    {"CaaSCBBar", 1, 1},
    {"CaaSCBBars", 1, 1},
    {"CaaBar", 1, 1},
    {"CaaWin", 1, 1},
    {"CaaSound", 1, 1},
    {"CaaSoundWAV", 1, 1},
    {"CaaPicDIB", 1, 1},
    {"CaaPicJPG", 1, 1},
    {"CaaPicAFF", 1, 1},
    {"CaaPicGDIP", 1, 1},
    {"CaaGraphCurDataPosition", 1, 1},
    {"CaaGraphCurData", 1, 1},
    {"CaaDirICO", 1, 1},
    {"CxxFileSpec", 1, 1},
    {"CxxSIDTextV", 1, 1},
    {"CxxSIDCol", 1, 1},
    {"CxxSIDColV", 1, 1},
    {"CxxSID", 1, 1},
    {"CxxTStringVector", 1, 1},
    {"CxxEvalTokenExtra", 1, 1},
    {"CxxEvalToken", 1, 1},
    {"CxxEvalTokenV", 1, 1},
    {"CxxEvalPostfixV", 1, 1},
    {"CxxEvalKeyword", 1, 1},
    {"CxxEvalKeywordV", 1, 1},
    {"CxxFontSpec", 1, 1},
    {"CxxMemFile", 1, 1},
    {"CvModelGraph", 2, 1},
    {"CjrSceneVariable", 2, 1},
    {"CjrSceneGraphStd", 2, 1},
    {"CjrMovie", 2, 1},
    {"CjeMovie", 2, 1},
    {"CjeFaceSpec", 2, 1},
    {"CjeCaption", 2, 1},
    {"CjeChDataReal", 2, 1},
    {"CjeChDataTick", 2, 1},
    {"CjeChDataString", 2, 1},
    {"CjeChannelReal", 2, 1},
    {"CjeDialog", 2, 1},
    {"CjeDescToken", 2, 1},
    {"CjeEvalPtr", 2, 1},
    {"CjeOption", 2, 1},
    {"CjeLine", 2, 1},
    {"CjeMonitor", 2, 1},
    {"CjeTimerUnit", 2, 1},
    {"CjeTimerData", 2, 1},
    {"CjeTableColumn", 2, 1},
    {"CjeTableColumns", 2, 1},
    {"CjeChartParam", 2, 1},
    {"CjeChart", 2, 1},
    {"CjeScopeSpectrum", 2, 1},
    {"CjeTimer", 2, 1},
    {"CjeTimeBase", 2, 1},
    {"CjeSceneSource", 2, 1},
    {"CjeMonitorValue", 2, 1},
    {"CjeNotes", 2, 1},
    {"CjdRemote", 2, 1},
    {"CaaNotes", 2, 1},
    {"CaaThumb", 2, 1},
    {"CaaPicWMF", 2, 1},
    {"CxxEval", 2, 1},
    {"CjrMovieEvent", 3, 1},
    {"CjrMovieMedia", 3, 1},
    {"CjeSOB", 3, 1},
    {"CjeSenser", 3, 1},
    {"CjeFormula", 3, 1},
    {"CjeOptionFonts", 3, 1},
    {"CjeScope", 3, 1},
    {"CjeScopeSGFunction", 3, 1},
    {"CjeScopeSG", 3, 1},
    {"CjeDigits", 3, 1},
    {"CjeMonitorSlot", 3, 1},
    {"CjdSensor", 3, 1},
    {"CaaMedia", 3, 1},
    {"CaaPicIcon", 3, 1},
    {"CaaWins", 3, 1},
    {"CjeOrder", 3, 2},
    {"CjeChannelItem", 3, 2},
    {"CvModelData", 4, 1},
    {"CVexloraDoc", 4, 1},
    {"CjeRule", 4, 1},
    {"CjeLogger", 4, 1},
    {"CjeChannelTime", 4, 2},
    {"CjeCursor", 5, 1},
    {"CjeFunction", 5, 1},
    {"CaaGraphParam", 5, 1},
    {"CjeCursorPosition", 5, 2},
    {"CjeSys", 6, 1},
    {"CjeEval", 6, 1},
    {"CjeChannelVariable", 7, 1},
    {"CjeGraphParam", 7, 1},
    {"CjeModeller", 7, 1},
    {"CjeChannel", 10, 4},
    {"CjeDoc", 14, 6},
};

// The list runs from newest to oldest through each creator's own m_next, so linking allocates no
// list node. The two maps hold at most one creator per name, while the list can hold several with
// the same name; the destructor relies on this to find a replacement.
struct Registry {
    std::mutex lock;
    CxxDynamic* head = nullptr;
    std::unordered_map<std::string, CxxDynamic*> byClass;
    std::unordered_map<std::string, CxxDynamic*> byType;
};

// A local static is built on first use, so a creator constructed during static initialisation
// already finds a registry. As Link() runs inside the creator's constructor, the registry is
// complete before a static creator is, and C++ then destroys it after that creator, whose
// destructor still needs it.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

// The count comes from the array itself, so a new row needs no second edit. The returned rows have
// static storage and stay valid for the whole run.
const CxxClassVersion* CxxClassTable(std::size_t& count) {
    count = sizeof kClasses / sizeof kClasses[0];
    return kClasses;
}

// Gives null for an unknown name, where CxxRequireClassVersion() stops the program instead. The
// result points into kClasses and must not be freed.
const CxxClassVersion* CxxFindClassVersion(const char* name) {
    // Built once by the first caller; the language makes other threads wait until that is
    // finished. Afterwards the map is only read, so it needs no lock.
    static const std::unordered_map<std::string, const CxxClassVersion*> index = [] {
        std::unordered_map<std::string, const CxxClassVersion*> m;
        // emplace() does not overwrite, so if a name stood in the table twice the earlier row
        // would count.
        for (const auto& c : kClasses)
            m.emplace(c.name, &c);
        return m;
    }();
    // A std::string must not be built from a null pointer, so a null name is looked up as an empty
    // one.
    auto it = index.find(name ? name : "");
    return it == index.end() ? nullptr : it->second;
}

// Returns a reference because it does not come back without an entry, so callers need no null
// check. For "CjeDoc" the entry has current version 14 and lowest version 6.
const CxxClassVersion& CxxRequireClassVersion(const char* className) {
    const CxxClassVersion* v = CxxFindClassVersion(className);
    if (!v) {
        std::fprintf(stderr, "persistent class %s is not part of the document format\n", className);
        std::abort();
    }
    return *v;
}

// Call this once for each object. A second call while the creator is still at the head would set
// m_next to the object itself, and walks of the list would never end.
void CxxDynamic::Link() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    m_next = r.head;
    r.head = this;
    m_linked = true;
    // Kept here because the destructor of this base can no longer ask the derived class.
    m_linkedClass = GetClassName();
    m_linkedType = GetTypeName();
    // Assignment replaces an earlier creator of the same name, so lookups find the newest one. The
    // older one stays in the list.
    r.byClass[m_linkedClass] = this;
    r.byType[m_linkedType] = this;
}

// A creator that never reached Link() is in neither the list nor the maps, so there is nothing to
// undo.
CxxDynamic::~CxxDynamic() {
    if (!m_linked)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The walk holds the address of the link rather than the creator, so removing the head works
    // the same way as removing one further down.
    for (CxxDynamic** p = &r.head; *p; p = &(*p)->m_next) {
        if (*p == this) {
            *p = m_next;
            break;
        }
    }
    // The indexes point at the newest creator of a name; fall back to an older one.
    auto refresh = [&](std::unordered_map<std::string, CxxDynamic*>& map, const std::string& key,
                       bool byClass) {
        // If A and then B registered under one name, the map holds B. Destroying A leaves the
        // entry alone; destroying B replaces it with A.
        auto it = map.find(key);
        if (it == map.end() || it->second != this)
            return;
        map.erase(it);
        // This object was unlinked above, so the search cannot find it again. The list is newest
        // first, so the first match is the newest creator left; with no match the name stays out
        // of the map.
        for (CxxDynamic* c = r.head; c; c = c->m_next) {
            if ((byClass ? c->m_linkedClass : c->m_linkedType) == key) {
                map.emplace(key, c);
                break;
            }
        }
    };
    refresh(r.byClass, m_linkedClass, true);
    refresh(r.byType, m_linkedType, false);
}

// The lock is released on return, so the caller depends on the creator not being destroyed while
// it uses the pointer.
CxxDynamic* CxxDynamic::FindByClassName(const char* name) {
    if (!name)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byClass.find(name);
    return it == r.byClass.end() ? nullptr : it->second;
}

// The name is compared as text with what GetTypeName() returned at linking; for CxxDynamicCreator
// that is typeid(T).name(), whose spelling depends on the compiler.
CxxDynamic* CxxDynamic::FindByTypeName(const char* name) {
    if (!name)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byType.find(name);
    return it == r.byType.end() ? nullptr : it->second;
}

// The lock covers only the reading of the head. Next() takes no lock, so a walk needs the creators
// to stay alive until it ends.
CxxDynamic* CxxDynamic::First() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.head;
}
