/*
 * Supplies what the document's objects share: archived state, labels and default answers to run
 * events. The run methods form chains from the special to the general: SensingItemTimed calls
 * SensingItem, which calls StepItem, which does nothing here, so a derived class overrides at the
 * level where its behaviour starts to differ. Searches for the objects this one refers to walk the
 * document's master list and find nothing without it. Deletion is handed to the system part,
 * because the object does not destroy itself.
 */
#include "engine/document/objects/CjeSOB.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"

#include <atomic>

namespace {
// Atomic, so that objects made and destroyed on different threads are still counted correctly.
// FindShownAncestor uses the count as a bound when there is no master list.
std::atomic<int> g_liveCount{0};
}

CjeSOB::CjeSOB() {
    ++g_liveCount;
}

CjeSOB::~CjeSOB() {
    // Never below zero, whatever order the objects of a failed load go in.
    int count = g_liveCount.load();
    // A failed exchange loads the present count into `count`, so the next pass tests the fresh
    // value and the loop stops at zero.
    while (count > 0 && !g_liveCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool CjeSOB::CompleteMergedCopy(CjeDoc&, CjeSOB*, const CjeSobSobMap&) {
    return true;
}

int CjeSOB::GetLabelStyle() const {
    return m_doc ? m_doc->Services().LabelStyle() : CjeDocServices::kDefaultLabelStyle;
}

int CjeSOB::LiveCount() {
    return g_liveCount.load();
}

CxxDynamic& CjeSOB::Creator() {
    return CxxDynamicCreator<CjeSOB>::Instance("CjeSOB");
}

const CxxTString& CjeSOB::EmptyText() {
    static const CxxTString empty;
    return empty;
}

// The object owns its visual: the one held before is destroyed here, and a null pointer just
// clears it.
void CjeSOB::SetVisual(std::unique_ptr<CjeVisualObject> visual) {
    m_visual = std::move(visual);
}

// --- archive ---

void CjeSOB::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // These writes and the reads below must name the same fields in the same order. A further
        // field belongs at the end, behind a version test like those for the group and the
        // automatic flag, or older records would be read out of step.
        ar.WriteInt32(StoredSOBKind(m_kind));
        CjeExchangeDocReference(ar, m_doc, m_doc);
        ArchiveWriteObjectPtr(ar, m_visual.get());
        ar.WriteBool(m_spare);
        ar.WriteBool(m_inUse);
        ar.WriteBool(m_changed);
        ArchiveWriteObjectPtr(ar, m_group);
        ar.WriteBool(m_automatic);
        return;
    }
    CjeSOBKind kind = SOBKindFromStored(ar.ReadInt32());
    // The first layout stored the captions that are now chart captions as groups.
    if (version == 1 && kind == CjeSOBKind::Group)
        kind = CjeSOBKind::ChartCaption;
    // The class being read decides which kinds it may carry: a CjeConstant, for example, fails the
    // archive on any kind but Constant.
    if (!AcceptsKind(kind))
        ar.Fail(CxxArchive::kErrorFormat);
    m_kind = kind;
    // An object that has no document yet falls back to the one being read.
    CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
    // The box belongs to this object alone: a reference to one read before is damage.
    m_visual = ArchiveReadOwnedPtr<CjeVisualObject>(ar);
    m_spare = ar.ReadBool();
    m_inUse = ar.ReadBool();
    m_changed = ar.ReadBool();
    // Version 1 records hold neither field and version 2 records lack the automatic flag, so both
    // get their defaults before the version tests.
    m_group = nullptr;
    m_automatic = false;
    if (version >= 2) {
        CjeSOB* group = nullptr;
        ArchiveReadReference(ar, group);
        m_group = group;
    }
    if (version >= 3)
        m_automatic = ar.ReadBool();
}

void CjeSOB::SerializeLegacy(CxxArchive& ar, int) {
    if (ar.IsLoading())
        ar.SerializeClass(Creator());
}

bool CjeSOB::AcceptsKind(CjeSOBKind kind) const {
    // The base class is made for no kind the system part files.
    return kind == CjeSOBKind::None;
}

bool CjeSOB::IsOpenGroup() const {
    return true;
}

CjeSOB* CjeSOB::GetRuleTarget() {
    return nullptr;
}

void CjeSOB::ApplyEvalMode(bool) {}
void CjeSOB::ApplyAngleMode(bool) {}
void CjeSOB::ConvertTimeUnit(int, int) {}

int CjeSOB::GetInputIndex() const {
    return -1;
}

void CjeSOB::PrepareJoinLines(CjeChannel*, CjeChannel*, bool) {}
void CjeSOB::ResetScaleToAutomatic() {}

bool CjeSOB::FitScaleIfFlagged() {
    return false;
}

void CjeSOB::SetScaleLimitsFromItems(CjeChannel*, CjeChannel*, int, double, int, double) {}
void CjeSOB::ClearZoneMark() {}
void CjeSOB::SetTexts(const CxxTString&, const CxxTString&, const CxxTString&) {}

double CjeSOB::GetConstantValue() {
    return kMissingValue;
}

void CjeSOB::SetConstantValue(double, const CxxTString&) {}
void CjeSOB::SetText(int, const CxxTString&) {}

int CjeSOB::GetRangeMark(int) {
    return 0;
}

void CjeSOB::SetRangeMark(int, int) {}
void CjeSOB::TakeRangeSetup(CjeSOB*, CjeSOB*) {}

// --- simple answers ---

void CjeSOB::SetDoc(CjeDoc* doc) {
    m_doc = doc;
}
bool CjeSOB::CanRemove() {
    return true;
}
bool CjeSOB::IsChanged() {
    return m_changed;
}
bool CjeSOB::IsBusy() {
    return m_busy;
}
bool CjeSOB::IsMarked() {
    return m_marked;
}
const CxxTString& CjeSOB::GetName() {
    return EmptyText();
}
const CxxTString& CjeSOB::GetUnits() {
    return EmptyText();
}
const CxxTString& CjeSOB::GetSymbol() {
    return EmptyText();
}
CxxTString& CjeSOB::CopySymbol(CxxTString& text) {
    text = GetSymbol();
    return text;
}
int CjeSOB::GetBitmapId() {
    return 0;
}
int CjeSOB::GetBitmapIdFor(int) {
    return GetBitmapId();
}
// A namer decides the label alone; useName counts only when there is none.
CxxTString CjeSOB::GetLabel(CjeSOBNamer* namer, bool useName) {
    if (namer)
        return namer->GetLabel(this);
    return GetNameOrSymbol(useName);
}
const CxxTString& CjeSOB::GetNameOrSymbol(bool useName) {
    return useName ? GetName() : GetSymbol();
}
const CxxTString& CjeSOB::GetFourthText() {
    return EmptyText();
}
bool CjeSOB::TestArgument(void*) {
    return false;
}
int CjeSOB::References(CjeSOB*, int, int&) {
    return 0;
}
void CjeSOB::MarkReferences() {}
void CjeSOB::UnmarkReferences() {}
bool CjeSOB::UsesObject(CjeSOB* object) {
    return object && object == m_group;
}
void CjeSOB::DropReference(CjeSOB* object) {
    if (object && object == m_group)
        m_group = nullptr;
}

// --- labels ---

void CjeSOB::ComposeLabel(CxxTString& out, const CxxTString& prefix, const CxxTString& name,
                          const CxxTString& qualifier, int style) {
    // An empty part takes its separator with it. With prefix "g", name "Gravity" and qualifier
    // "m/s", style 0 gives "g : Gravity  m/s", style 2 gives "g : Gravity / m/s" and any other
    // style gives "g : Gravity (m/s)". Without a name the last is "g : m/s", and with the prefix
    // alone it is "g".
    CxxTString joined;
    if (name.IsEmpty())
        joined = qualifier;
    else if (qualifier.IsEmpty())
        joined = name;
    else if (style == 0)
        joined.Format(u"%s  %s", name, qualifier);
    else if (style == 2)
        joined.Format(u"%s / %s", name, qualifier);
    else
        joined.Format(u"%s (%s)", name, qualifier);
    if (prefix.IsEmpty())
        out = std::move(joined);
    else if (joined.IsEmpty())
        out = prefix;
    else
        out = prefix + u" : " + joined;
}

CxxTString& CjeSOB::GetFullLabel(CxxTString& text) {
    ComposeLabel(text, GetSymbol(), GetName(), GetUnits(), GetLabelStyle());
    return text;
}

void CjeSOB::GetLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units) {
    GetFullLabel(label);
    GetLabelWithoutUnits(labelWithoutUnits);
    units = GetUnits();
}

CxxTString& CjeSOB::GetLabelWithoutUnits(CxxTString& text) {
    // With an empty qualifier no style separator is used, so the style makes no difference here.
    ComposeLabel(text, GetSymbol(), GetName(), CxxTString(), GetLabelStyle());
    return text;
}

CxxTString& CjeSOB::GetValueLabel(CxxTString& text) {
    return GetFullLabel(text);
}
CxxTString& CjeSOB::GetValueText(CxxTString& text) {
    text.clear();
    return text;
}
bool CjeSOB::IsOfKindFamily() {
    return false;
}
bool CjeSOB::HasValue() {
    return false;
}
bool CjeSOB::IsVariable() {
    return false;
}
bool CjeSOB::IsRule() {
    return false;
}
bool CjeSOB::IsAction() {
    return false;
}

void CjeSOB::Delete() {
    // The system part owns the object: it announces the deletion, whose handlers take the
    // object out of every list and drop the references to it, then destroys it. An object
    // of no document is in no system's lists; whoever holds it destroys it.
    if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
        sys->DeleteSOB(this);
}

// The object may be destroyed when this returns, so a caller must not go on using it.
void CjeSOB::Remove() {
    Delete();
}
void CjeSOB::InitNew() {}
bool CjeSOB::CanEditInPlace() {
    return false;
}
bool CjeSOB::HasEditor() {
    return false;
}
bool CjeSOB::EditAt(int) {
    return false;
}
bool CjeSOB::CanStepModel() {
    return false;
}
bool CjeSOB::CanSetValue() {
    return false;
}
double CjeSOB::StepValue(int, int, bool) {
    return kMissingValue;
}
bool CjeSOB::CanSetValueGuarded() {
    return false;
}
double CjeSOB::SetValueFromSlider(int, int, int) {
    return kMissingValue;
}
int CjeSOB::GetSliderRange(int& low, int& high, int& position) {
    low = 0;
    high = 100;
    position = 0;
    return 0;
}
bool CjeSOB::CanStepDecimals() {
    return false;
}
bool CjeSOB::StepDecimals(bool) {
    return false;
}

bool CjeSOB::RefreshActive() {
    // The logger of the document's mode judges its channels (a sensing document, for one, has
    // no use for an empty timing channel that nothing refers to); every logger uses the rest.
    if (m_doc && m_doc->GetActiveLogger()) {
        // An object that is not a channel counts as in use whichever logger is active.
        auto* channel = dynamic_cast<CjeChannel*>(this);
        m_inUse = !channel || m_doc->GetActiveLogger()->IsChannelUsable(channel);
    }
    // Without a document or an active logger the flag keeps its last value, which for a loaded
    // object is the archived one.
    return m_inUse;
}

void CjeSOB::ResetOrder() {}
bool CjeSOB::UsesMedia(CaaMedia*) {
    return false;
}
void CjeSOB::DropMedia(CaaMedia*) {}

void CjeSOB::CollectReferences(CjeSOBList& list, int mode) {
    // Emptied before the master list is looked up, so a caller without one gets an empty list and
    // not the entries of an earlier call.
    list.RemoveAll();
    CjeSOBList* all = CjeMasterList(m_doc);
    if (!all)
        return;
    for (CjeSOB* object : *all) {
        int flags = 0;
        // References asks whether this object refers to the other one, so the list receives what
        // this object depends on, not what depends on it. The flags are needed for the call alone.
        if (object != this && References(object, mode, flags) != 0)
            list.Append(object);
    }
}

CxxTString& CjeSOB::DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useName) {
    std::vector<CjeSOB*> referenced;
    if (CjeSOBList* all = CjeMasterList(m_doc)) {
        for (CjeSOB* object : *all) {
            int flags = 0;
            // Mode 0 sets none of the bits ReferenceThrough tests, so an operand checked through
            // it counts when it is the object itself, not when it merely leads there.
            if (References(object, 0, flags) != 0)
                referenced.push_back(object);
        }
    }
    CxxMsg& messages = CxxMessages();
    const CxxTString head = GetLabel(namer, useName);
    text.Format(messages.GetText(IDS_DEPENDS_UPON).c_str(), head);
    const std::size_t n = referenced.size();
    // For three objects A, B and C this adds " A", then ", B" without the blank doubled, then a
    // blank, the joining word from the resources and " C". Two objects get the joining word and no
    // comma. Without any, the text stays the bare heading and gets no full stop.
    for (std::size_t k = 1; k <= n; ++k) {
        if (k > 1) {
            if (k < n)
                text += u",";
            else
                text += u" " + messages.GetText(IDS_DEPENDS_AND);
        }
        text += u" " + referenced[k - 1]->GetLabel(namer, useName);
    }
    if (n > 0)
        text += u".";
    return text;
}

// --- run events ---

void CjeSOB::PrepareItem(int) {}
void CjeSOB::SaveMonitorValues() {}
void CjeSOB::RestoreMonitorValues() {}
void CjeSOB::BeginSample() {}
int CjeSOB::EndSample() {
    return 0;
}
void CjeSOB::EndLogging(int) {}
void CjeSOB::RecomputeAll(int) {}
// Recalculation starts its run at item 0 whatever item it is given, while the timing, sensing,
// model and replay starts pass theirs on.
void CjeSOB::BeginRecalculate(int) {
    BeginRun(0);
}
void CjeSOB::RecalculateItem(int item) {
    StepItem(item);
}
// BeginRun and StepItem are where the default chains end, so overriding these two serves timing,
// sensing, model, replay and recalculation alike.
void CjeSOB::BeginRun(int) {}
void CjeSOB::StepItem(int) {}
void CjeSOB::BeginTiming(int item) {
    BeginRun(item);
}
void CjeSOB::TimingItem(int item) {
    StepItem(item);
}
void CjeSOB::BeginSensing(int item) {
    BeginRun(item);
}
// The readings stop here because StepItem takes none; a class that needs them has to override a
// sensing method.
void CjeSOB::SensingItem(int item, const CjeReadings&) {
    StepItem(item);
}
void CjeSOB::BeginSensingTimed(int item) {
    BeginSensing(item);
}
void CjeSOB::BeginSensingSnapshot(int item) {
    BeginSensing(item);
}
void CjeSOB::BeginSensingLive(int item) {
    BeginSensing(item);
}
void CjeSOB::SensingItemTimed(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}
// Makes one item a complete sample of its own, with the begin and end calls around it. The result
// of EndSample is dropped.
void CjeSOB::SenseSampleAlone(int item, const CjeReadings& readings) {
    BeginSample();
    SensingItemTimed(item, readings);
    EndSample();
}
void CjeSOB::SensingItemSnapshot(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}
void CjeSOB::SensingItemLive(int item, const CjeReadings& readings) {
    SensingItem(item, readings);
}
void CjeSOB::BeginModel(int item) {
    BeginRun(item);
}
void CjeSOB::ModelItem(int item) {
    StepItem(item);
}
void CjeSOB::BeginModel1(int item) {
    BeginModel(item);
}
void CjeSOB::BeginModel2(int item) {
    BeginModel(item);
}
void CjeSOB::BeginModel3(int item) {
    BeginModel(item);
}
// The numbers 1 to 3 make no difference by default; a class that must tell them apart overrides
// the numbered forms.
void CjeSOB::ModelItem1(int item) {
    ModelItem(item);
}
void CjeSOB::ModelItem2(int item) {
    ModelItem(item);
}
void CjeSOB::ModelItem3(int item) {
    ModelItem(item);
}
// Agrees to the replay and leaves the caller's second argument untouched.
bool CjeSOB::PrepareReplay(int, int&) {
    return true;
}
void CjeSOB::BeginReplay(int item) {
    BeginRun(item);
}
void CjeSOB::ReplayItem(int item) {
    StepItem(item);
}

// --- item events and operations ---

void CjeSOB::NotifyItem(int) {}
void CjeSOB::ClearItems() {}
void CjeSOB::Reserve(int) {}
void CjeSOB::AddItem(int) {}
void CjeSOB::AddItemAlways(int) {}
void CjeSOB::DeleteItem(int) {}
void CjeSOB::ClearItemValue(int) {}
void CjeSOB::Truncate(int) {}
void CjeSOB::Compact() {}
void CjeSOB::DeleteFirst(int) {}

bool CjeSOB::CanRecalculateBlock() {
    return false;
}
bool CjeSOB::PrepareRecalculateBlock(int, int) {
    return false;
}
// Covers first up to but not including end: 5 and 8 give items 5, 6 and 7, and equal bounds do
// nothing. An item is computed, added and its monitor values saved before the next one starts, so
// a later item can build on the earlier ones.
void CjeSOB::RecalculateBlock(int first, int end) {
    for (int i = first; i < end; ++i) {
        RecalculateItem(i);
        AddItem(i);
        SaveMonitorValues();
    }
}
bool CjeSOB::PrepareSenseBlock(int, int) {
    return false;
}
void CjeSOB::SenseBlock(int first, int end, const CjeReadingsBlock& readings) {
    CjeReadings frame;
    for (int i = first; i < end; ++i) {
        // Frames count from the start of the block, items from the start of the recording: with
        // first at 10, item 12 takes frame 2. FrameAt clears the frame before filling it, so an
        // item beyond the block's frames gets no readings instead of those of the item before.
        readings.FrameAt(i - first, frame);
        SenseSampleAlone(i, frame);
        AddItem(i);
        SaveMonitorValues();
    }
}

// --- helpers ---

CjeSOB* CjeSOB::FindShownAncestor() {
    // A damaged file can make groups contain one another; no real chain is longer than the
    // document has objects.
    CjeSOBList* all = CjeMasterList(m_doc);
    // The bound is read once, before the climb; without a master list the number of live objects
    // stands in for it.
    int steps = all ? all->Count() : LiveCount();
    CjeSOB* current = this;
    // Climbs while the enclosing group is closed and stops below the first open one. An object in
    // a closed group that lies in another closed group yields the outer group; an object in an
    // open group yields itself. The step count is tested last, so it goes down only for a real
    // climb.
    while (current->m_group && !current->m_group->IsOpenGroup() && steps-- > 0)
        current = current->m_group;
    return current;
}

int CjeSOB::ReferenceThrough(CjeSOB* operand, bool first, int roleFlags, CjeSOB* target, int mode,
                             int& result) {
    // Mode bit 4 leaves out the first operand and bit 8 the second; 0x10 and 0x20 record in the
    // result which of the two led to the target.
    const int ignoreBit = first ? 4 : 8;
    const int role = first ? 0x10 : 0x20;
    if (mode & ignoreBit)
        return 0;
    // Tested before mode bit 1, so a direct reference is found even when deeper search is off. It
    // counts as distance 1.
    if (operand && operand == target) {
        result |= roleFlags | role;
        return 1;
    }
    // Bit 1 allows the search to go on inside the operand; with bit 2 set as well, a marked
    // operand is not entered.
    if (!(mode & 1) || !operand || ((mode & 2) && operand->IsMarked()))
        return 0;
    // The operand adds its own bits to the same result, so flags from deeper levels gather there
    // too.
    const int r = operand->References(target, mode, result);
    // Without the test for -1, the role bits would be set although the sum below comes to 0, the
    // answer for no reference.
    if (r == 0 || r == -1)
        return 0;
    result |= roleFlags | role;
    // One step is added per level: when the operand refers to the target directly it returns 1,
    // and this call returns 2.
    return r + 1;
}
