/*
 * Draws the boxes of a model diagram and works out which of them are joined by lines, with one box
 * class per kind of model object. Drawing turns the label form, the monitor mode and the formula
 * switch into plain text or a painted formula. Link enumeration walks a snapshot of the model's
 * objects, asks who refers to whom, and sends each hit through Report, which swaps in the object
 * that is visible in its place. A closed group runs the same enumeration on its members in its own
 * name and merges the answers.
 */
#include "views/model/CvModelKinds.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeRule.h"
#include "platform/windows/CWnd.h"
#include "views/common/FormulaStyle.h"

#include <algorithm>
#include <vector>

namespace {

// One switch for the whole process, not per view or document. Rule and action boxes read it each
// time they draw.
bool g_formulaDisplay = false;

// A null object gives false, because dynamic_cast of a null pointer yields null.
bool IsChannel(CjeSOB* object) {
    return dynamic_cast<CjeChannel*>(object) != nullptr;
}

// How `from` refers to `to`: 0 not at all, else the reference's flags with bit 0x1000 set.
int RefersTo(CjeSOB* from, CjeSOB* to) {
    // A reference of an object to itself counts as none, so no box gets a line to itself from
    // here.
    if (!from || !to || from == to)
        return 0;
    int flags = 0;
    // The extra bit keeps a found reference nonzero even when References leaves flags at 0.
    // Callers can therefore test the result as a truth value and still mask out 0x20: flags 0
    // becomes 0x1000, flags 0x20 becomes 0x1020.
    return from->References(to, 0, flags) ? (flags | 0x1000) : 0;
}

// Reports one relation with the related object replaced by what the window shows of it.
void Report(const CvModelLinkFn& report, CjeSOB* from, CjeSOB* related, bool solid, bool out, bool in) {
    if (!report || !from || !related)
        return;
    // Without a shown ancestor the related object itself is reported.
    CjeSOB* shown = related->FindShownAncestor();
    if (!shown)
        shown = related;
    // Both ends have come down to the same box, so there is no line to draw. This drops relations
    // between two members of a closed group when the group reports for them and is also the
    // ancestor found.
    if (shown == from)
        return;
    report(from, shown, solid, out, in);
}

// Gives null for a null object and for one without a document, so callers need only one test.
CjeSys* SysOf(CjeSOB* object) {
    return object && object->GetDoc() ? object->GetDoc()->GetSys() : nullptr;
}

// The objects of the model as they stood when asked: a report may change the lists, and the
// list's snapshot of its members stays as it was meanwhile, without a copy for every box.
class ModelObjects {
public:
    explicit ModelObjects(CjeSOB* object) : m_view(MembersOf(object)) {}
    class Iterator {
    public:
        // The iterator keeps a reference to the view inside ModelObjects and must not outlive it.
        // In a range-based for over a temporary ModelObjects, the temporary lives until the loop
        // ends.
        Iterator(const CjeSOBMembers::View& view, std::size_t at) : m_view(view), m_at(at) {}
        CjeSOB* operator*() const { return m_view[m_at]; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        // Only positions are compared, so both iterators must come from the same ModelObjects.
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const CjeSOBMembers::View& m_view;
        std::size_t m_at;
    };
    Iterator begin() const { return Iterator(m_view, 0); }
    Iterator end() const { return Iterator(m_view, m_view.size()); }

private:
    static const CjeSOBMembers& MembersOf(CjeSOB* object) {
        // MembersOf returns a reference, so the case without a system object needs a list that
        // outlives the call. Loops over it simply run zero times.
        static const CjeSOBMembers none;
        CjeSys* sys = SysOf(object);
        return sys ? sys->GetAll().GetMembers() : none;
    }
    const CjeSOBMembers::View m_view;
};

// Asks whether a rule or action has its links switched on, not whether it is firing. Other kinds,
// and null, give false.
bool RuleActive(CjeSOB* object) {
    if (auto* rule = dynamic_cast<CjeRule*>(object))
        return rule->m_showLinks;
    if (auto* action = dynamic_cast<CjeAction*>(object))
        return action->m_showLinks;
    return false;
}

// The enclosing group first, unless the box lies over the group's box.
void ReportGroup(const CvModelLinkFn& report, CvModelVOB& box, CjeSOB* as) {
    // A group whose visual is not a model box leaves groupBox null. The overlap test is then
    // skipped and the group is still reported.
    CjeSOB* group = box.GetObject() ? box.GetObject()->GetGroup() : nullptr;
    auto* groupBox = group ? dynamic_cast<CvModelVOB*>(group->GetVisual()) : nullptr;
    if (!group || (groupBox && groupBox->Intersects(box.Rect())))
        return;
    // Membership is a solid line with neither direction set, since nothing is read or written
    // along it.
    Report(report, as, group, true, false, false);
}

// What channels and constants report: who refers to them.
void ReportReferrers(const CvModelLinkFn& report, CjeSOB* self, CjeSOB* as, bool alwaysSolid) {
    // The question is put to the other object: does it refer to self? Each hit is reported with
    // out set, because self is the one being read.
    for (CjeSOB* other : ModelObjects(self)) {
        if (other == self)
            continue;
        const int flags = RefersTo(other, self);
        if (!flags)
            continue;
        // For a channel, bit 0x20 of the reference decides whether the line is solid: 0x1020 gives
        // a solid one, 0x1000 does not. Constants pass alwaysSolid and skip that choice.
        if (IsChannel(other))
            Report(report, as, other, alwaysSolid || (flags & 0x20), true, false);
        else if ((other->IsRule() || other->IsAction()) && RuleActive(other))
            Report(report, as, other, false, true, false);
    }
}

// An object that is not a channel gets form 0, which ValueText and GetName treat like any form
// other than 1.
std::int32_t DisplayFormOf(CjeSOB* object) {
    auto* channel = dynamic_cast<CjeChannel*>(object);
    return channel ? channel->m_style : 0;
}

template <class T>
void SerializeKind(CxxArchive& ar, CvModelVOB& vob, CxxDynamic& creator) {
    // The class goes through the archive before the box's fields, in the same order for every kind
    // that uses this helper.
    ar.SerializeClass(creator);
    // The qualified name switches off virtual dispatch. A plain vob.Serialize(ar) would land in
    // the kind's own override, which calls this helper again, without end.
    vob.CvModelVOB::Serialize(ar);
}

} // namespace

// Only stores the switch and repaints nothing. Boxes pick up the new value the next time they are
// drawn.
void CvSetModelFormulaDisplay(bool formulas) {
    g_formulaDisplay = formulas;
}

bool CvModelFormulaDisplay() {
    return g_formulaDisplay;
}

// ---- channel kinds ------------------------------------------------------------------------

CxxDynamic& CvModelChannel::Creator() {
    return CxxDynamicCreator<CvModelChannel>::Instance("CvModelChannel");
}

void CvModelChannel::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelChannel>(ar, *this, Creator());
}

// Null when the box has no object or its object is not a channel; callers test for both at once.
CjeChannel* CvModelChannel::Channel() const {
    return dynamic_cast<CjeChannel*>(m_object);
}

int CvModelChannel::DisplayForm() const {
    return DisplayFormOf(m_object);
}

int CvModelChannel::MonitorMode() const {
    CjeDoc* doc = Doc();
    // With the data flag off the monitor's source is not even asked, so a source that is still set
    // cannot make the boxes show values.
    if (!doc || !doc->GetModelData().GetDataFlag())
        return 0;
    return doc->GetMonitor().GetSource();
}

// The monitor comes before the label: mode 1 gives the channel's current reading, mode 2 its value
// at the cursor's item, and any other mode falls through to the label chosen by the display form.
CxxTString CvModelChannel::ValueText() {
    CjeChannel* channel = Channel();
    if (!channel)
        return {};
    const int mode = MonitorMode();
    if (mode == 1)
        return channel->GetMonitorSlot().reading.Text();
    if (mode == 2) {
        CxxTString text;
        // MonitorMode gives 2 only when there is a document, so the -1 is a fallback for the
        // pointer test and not a normal case.
        const int item = Doc() ? Doc()->GetCursor().GetCursorItem() : -1;
        channel->GetValueText(item, text);
        return text;
    }
    if (DisplayForm() == 1)
        return channel->GetName();
    return channel->GetSymbol();
}

// The counterpart of the label in ValueText, so that title and value area show different texts.
// With form 1 the title is the symbol and the value area the name; with any other form it is the
// other way round.
CxxTString CvModelChannel::GetName() {
    CjeChannel* channel = Channel();
    if (!channel)
        return CvModelVOB::GetName();
    return DisplayForm() == 1 ? channel->GetSymbol() : channel->GetName();
}

// Both the box and its channel must be willing to show. A box without a channel goes by the base
// test alone.
bool CvModelChannel::IsShown() {
    CjeChannel* channel = Channel();
    return CvModelVOB::IsShown() && (!channel || channel->m_shown);
}

void CvModelChannel::Draw(CDC* dc) {
    if (IsShown())
        DrawStandardBox(dc, GetName(), ValueText(), 0x805, 1, 1);
}

void CvModelChannel::RefreshValue() {
    const CxxTString text = ValueText();
    // Raises m_changed only when the text differs from the last one seen, and neither clears the
    // flag nor repaints. The stored text starts empty, so the first non-empty text counts as a
    // change.
    if (text != m_valueText) {
        m_valueText = text;
        m_changed = true;
    }
}

bool CvModelChannel::IsMarked() {
    CjeChannel* channel = Channel();
    // The m_changed read here belongs to the channel, not to the box, whose own flag of that name
    // is set by RefreshValue.
    return channel && (channel->m_marked || channel->m_changed);
}

void CvModelChannel::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    // The parameter as is the object the lines start from. Null means the box speaks for itself; a
    // closed group passes itself here so that its members' lines start at the group.
    if (!as)
        as = m_object;
    ReportGroup(report, *this, as);
    ReportReferrers(report, m_object, as, false);
}

void CvModelChannel::CloseValueSetter(CvModelViewSite* view) {
    if (view)
        view->CloseValueSetter();
}

void CvModelChannel::OnRunLeftDown(CvModelViewSite* view) {
    if (!view)
        return;
    // A click on a box whose value cannot be set closes the setter, so one opened for another box
    // does not stay up.
    if (m_object && m_object->CanSetValue())
        view->OpenValueSetter(this, 0);
    else
        view->CloseValueSetter();
}

void CvModelChannel::OnRunRightDown(CvModelViewSite* view) {
    if (!view)
        return;
    // Same path as the left button, but with the guarded test and 1 instead of 0 handed to the
    // setter.
    if (m_object && m_object->CanSetValueGuarded())
        view->OpenValueSetter(this, 1);
    else
        view->CloseValueSetter();
}

bool CvModelChannel::OnLeftDoubleClick(CvModelViewSite*) {
    if (m_object)
        m_object->CanSetValue();
    return false;
}

void CvModelChannel::Edit() {
    // Only variables have a wizard here; for other channel kinds the call does nothing.
    if (auto* variable = dynamic_cast<CjeChannelVariable*>(m_object))
        variable->EditInWizard(false, false);
}

CvModelInput::CvModelInput() {
    m_bodyColour = kModelInputColour;
    m_titleColour = kModelInputColour;
}

CxxDynamic& CvModelInput::Creator() {
    return CxxDynamicCreator<CvModelInput>::Instance("CvModelInput");
}

void CvModelInput::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelInput>(ar, *this, Creator());
}

// ---- variable -----------------------------------------------------------------------------

CvModelVariable::CvModelVariable() {
    // GetBodyColour and GetTitleColour below work out their answer without reading these fields,
    // so a change of colour for this kind has to be made there too.
    m_bodyColour = kModelVariableColour;
    m_titleColour = kModelVariableColour;
}

CxxDynamic& CvModelVariable::Creator() {
    return CxxDynamicCreator<CvModelVariable>::Instance("CvModelVariable");
}

void CvModelVariable::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelVariable>(ar, *this, Creator());
}

// Bound is read from the object's kind. IsBoundTo asks something else: whether a given object is
// the variable's definition.
bool CvModelVariable::IsBound() const {
    return m_object && m_object->GetKind() == CjeSOBKind::SteppedVariable;
}

bool CvModelVariable::DefinitionInUse() const {
    auto* variable = dynamic_cast<CjeChannelVariable*>(m_object);
    return variable && variable->HasEvalTokens();
}

// The colour that marks a bound or formula variable goes on the area where the definition appears.
// Forms 2 and 3 write it in the body, so the body is marked and the title keeps the plain colour;
// other forms mark the title instead. Bound is tested first and wins over formula.
std::int32_t CvModelVariable::GetBodyColour() {
    const int form = DisplayForm();
    const bool wordy = form == 2 || form == 3;
    if (IsBound() && wordy)
        return kModelBoundColour;
    if (DefinitionInUse() && wordy)
        return kModelFormulaColour;
    return kModelVariableColour;
}

// Mirror of GetBodyColour with the form test reversed. For a formula variable, form 0 gives a
// formula-coloured title over a plain body, and form 2 a plain title over a formula-coloured body.
// Keep the two in step, or both areas or neither would be marked.
std::int32_t CvModelVariable::GetTitleColour() {
    const int form = DisplayForm();
    const bool wordy = form == 2 || form == 3;
    if (IsBound() && !wordy)
        return kModelBoundColour;
    if (DefinitionInUse() && !wordy)
        return kModelFormulaColour;
    return kModelVariableColour;
}

void CvModelVariable::Draw(CDC* dc) {
    if (!IsShown())
        return;
    const int form = DisplayForm();
    const int mode = MonitorMode();
    // In these two modes the value area belongs to the measured value, so the sentence and formula
    // forms below give way to the standard box.
    const bool monitoring = mode == 1 || mode == 2;
    auto* variable = dynamic_cast<CjeChannelVariable*>(m_object);
    if (variable && DefinitionInUse() && !monitoring && form == 2) {
        CjeSys* sys = SysOf(m_object);
        const bool useNames = sys && sys->m_useNames;
        CxxTString sentence;
        variable->DependsUponText(sentence, nullptr, useNames);
        // When the sentence uses names, the title is ValueText, which in form 2 without monitoring
        // is the symbol. Otherwise the title is the name.
        DrawStandardBox(dc, useNames ? ValueText() : variable->GetName(), sentence, 0x815, 1, 1);
        return;
    }
    if (variable && DefinitionInUse() && !monitoring && form == 3) {
        auto* formula = dynamic_cast<CjeFormula*>(variable->GetDefinition());
        // The object below keeps a pointer to this local reader, so the reader has to stay in
        // scope until DrawFormulaBox returns. A definition that is not a formula leaves eval null,
        // and only the variable's name is handed over.
        CvEvalReader reader(formula ? formula->GetEvaluator() : nullptr);
        FormulaObject object;
        object.name = formula ? formula->GetOutputText(nullptr) : variable->GetName();
        object.eval = formula ? &reader : nullptr;
        DrawFormulaBox(dc, variable->GetName(), object, 1);
        return;
    }
    DrawStandardBox(dc, GetName(), ValueText(), 0x805, 1, 1);
}

bool CvModelVariable::IsBoundTo(CjeSOB* object) const {
    auto* variable = dynamic_cast<CjeChannelVariable*>(m_object);
    // The test of object matters: without it, a variable whose definition is null would count as
    // bound to null.
    return variable && object && variable->GetDefinition() == object;
}

void CvModelVariable::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    if (!as)
        as = m_object;
    ReportGroup(report, *this, as);
    for (CjeSOB* other : ModelObjects(m_object)) {
        if (other == m_object)
            continue;
        // Here a variable looks both ways. What refers to it becomes out, and what it refers to or
        // is set by becomes in.
        const int theirs = RefersTo(other, m_object);
        if (other->IsRule()) {
            // A rule can read the variable and also set it. Both facts go into one report: a rule
            // that does both gives out and in true, one that only sets the variable gives in
            // alone.
            const bool target = other->GetRuleTarget() == m_object;
            if (RuleActive(other) && (theirs || target))
                Report(report, as, other, false, theirs != 0, target);
        } else if (other->IsAction()) {
            // Actions are not asked for a target, so only their reading of the variable counts.
            if (RuleActive(other) && theirs)
                Report(report, as, other, false, true, false);
        } else {
            // Channels and constants are reported only where one refers to the other: asked
            // first, that spares the type test of every other object of the model.
            const int mine = RefersTo(m_object, other);
            if (!theirs && !mine)
                continue;
            // Two channels may refer to each other; one report carries both directions, and bit
            // 0x20 on either side makes it solid. With theirs 0x1000 and mine 0x1020 the union is
            // 0x1020: solid, out and in.
            if (IsChannel(other))
                Report(report, as, other, ((theirs | mine) & 0x20) != 0, theirs != 0, mine != 0);
            else if (other->GetKind() == CjeSOBKind::Constant && mine)
                Report(report, as, other, true, false, true);
        }
    }
}

// ---- range --------------------------------------------------------------------------------

CvModelRange::CvModelRange() {
    m_bodyColour = kModelVariableColour;
    m_titleColour = kModelVariableColour;
}

CxxDynamic& CvModelRange::Creator() {
    return CxxDynamicCreator<CvModelRange>::Instance("CvModelRange");
}

void CvModelRange::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelRange>(ar, *this, Creator());
}

bool CvModelRange::IsBoundTo(CjeSOB* object) const {
    auto* range = dynamic_cast<CjeChannelRange*>(m_object);
    // As for variables, a null object must not match a range whose source is null.
    return range && object && range->GetSource() == object;
}

void CvModelRange::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    if (!as)
        as = m_object;
    // The base call reports the group and the objects that refer to the range; the source is added
    // afterwards as a solid incoming line.
    CvModelChannel::EnumerateLinks(report, as);
    if (auto* range = dynamic_cast<CjeChannelRange*>(m_object))
        if (range->GetSource())
            Report(report, as, range->GetSource(), true, false, true);
}

// ---- constant -----------------------------------------------------------------------------

CvModelConstant::CvModelConstant() {
    m_bodyColour = kModelConstantColour;
    m_titleColour = kModelConstantColour;
}

CxxDynamic& CvModelConstant::Creator() {
    return CxxDynamicCreator<CvModelConstant>::Instance("CvModelConstant");
}

void CvModelConstant::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelConstant>(ar, *this, Creator());
}

void CvModelConstant::Draw(CDC* dc) {
    if (!IsShown() || !m_object)
        return;
    CjeDoc* doc = Doc();
    // Constants are not channel boxes and have no MonitorMode to call, so the same rule is applied
    // here: the source counts only while the data flag is set.
    const int mode = doc && doc->GetModelData().GetDataFlag() ? doc->GetMonitor().GetSource() : 0;
    CxxTString value;
    // Both modes show the same text, because a constant's value is fetched without an item index.
    if (mode == 1 || mode == 2)
        m_object->GetValueText(value);
    else
        value = m_object->GetSymbol();
    DrawStandardBox(dc, m_object->GetName(), value, 0x805, 1, 1);
}

void CvModelConstant::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    if (!as)
        as = m_object;
    ReportGroup(report, *this, as);
    // Passing true makes lines to the channels that use the constant solid, whatever their
    // reference flags say.
    ReportReferrers(report, m_object, as, true);
}

void CvModelConstant::Edit() {
    if (auto* constant = dynamic_cast<CjeConstant*>(m_object))
        constant->Edit();
}

// ---- formula ------------------------------------------------------------------------------

CvModelFormula::CvModelFormula() {
    m_bodyColour = kModelFormulaColour;
    m_titleColour = kModelFormulaColour;
}

CxxDynamic& CvModelFormula::Creator() {
    return CxxDynamicCreator<CvModelFormula>::Instance("CvModelFormula");
}

void CvModelFormula::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelFormula>(ar, *this, Creator());
}

bool CvModelFormula::IsShown() {
    // A formula that defines a channel is shown through that channel's box.
    auto* formula = dynamic_cast<CjeFormula*>(m_object);
    // The base test still applies to a formula without an output. The result also reaches the
    // links, because IsShownForLinks returns it.
    return CvModelVOB::IsShown() && !(formula && formula->GetOutput());
}

CxxTString CvModelFormula::GetName() {
    auto* formula = dynamic_cast<CjeFormula*>(m_object);
    return formula ? formula->GetOutputText(nullptr) : CvModelVOB::GetName();
}

void CvModelFormula::Draw(CDC* dc) {
    if (!IsShown() || !dc)
        return;
    // Ground first, then text, then the frame last, so the frame's edge is not painted over.
    FillArea(dc, m_rect, GetBodyColour());
    auto* formula = dynamic_cast<CjeFormula*>(m_object);
    CvEvalReader reader(formula ? formula->GetEvaluator() : nullptr);
    FormulaObject object;
    object.name = GetName();
    object.eval = formula ? &reader : nullptr;
    const SIZE px = Pixels(dc, 3);
    // The text area is the box less the inset on each side: with an inset of 3, a box from 100 to
    // 200 leaves 103 to 197.
    const RECT inner{m_rect.left + px.cx, m_rect.top + px.cy, m_rect.right - px.cx, m_rect.bottom - px.cy};
    DrawFormulaText(dc, inner, object);
    DrawFrame(dc, m_rect, 2, m_frameColour);
}

void CvModelFormula::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    // A formula with an output stops here, since the box of that channel stands for it in the
    // diagram.
    if (!IsShownForLinks())
        return;
    if (!as)
        as = m_object;
    auto* formula = dynamic_cast<CjeFormula*>(m_object);
    CjeSOB* target = formula ? formula->GetOutput() : nullptr;
    for (CjeSOB* other : ModelObjects(m_object)) {
        if (other == m_object || other == target)
            continue;
        // The question runs from the formula to the other object, so each hit is something the
        // formula reads and is reported as incoming.
        const int flags = RefersTo(m_object, other);
        if (!flags)
            continue;
        if (IsChannel(other))
            Report(report, as, other, (flags & 0x20) != 0, false, true);
        else if (other->GetKind() == CjeSOBKind::Constant)
            Report(report, as, other, true, false, true);
    }
    if (target)
        Report(report, as, target, true, true, false);
}

// ---- caption ------------------------------------------------------------------------------

CvModelCaption::CvModelCaption() {
    // White ground with black text and frame, in the same palette-relative form as the kind
    // colours.
    m_backColour = 0x02FFFFFF;
    m_textColour = 0x02000000;
    m_frameColour = 0x02000000;
}

CxxDynamic& CvModelCaption::Creator() {
    return CxxDynamicCreator<CvModelCaption>::Instance("CvModelCaption");
}

void CvModelCaption::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelCaption>(ar, *this, Creator());
}

void CvModelCaption::Draw(CDC* dc) {
    if (!IsShown() || !dc)
        return;
    FillArea(dc, m_rect, m_backColour);
    auto* caption = dynamic_cast<CjeCaption*>(m_object);
    const SIZE px = Pixels(dc, 2);
    const RECT inner{m_rect.left + px.cx, m_rect.top + px.cy, m_rect.right - px.cx, m_rect.bottom - px.cy};
    // A very small box can have nothing left inside the inset: from 10 to 14 with an inset of 2,
    // both inner edges are 12. The text is then left out, while ground and frame are still drawn.
    if (caption && !caption->m_text.empty() && inner.right > inner.left && inner.bottom > inner.top)
        DrawValueText(dc, caption->m_text, inner, 0x811, 0);
    DrawFrame(dc, m_rect, 1, m_frameColour);
}

void CvModelCaption::EndMove(CvModelViewSite* view, CjeDoc* doc) {
    // The base finishes the move first, so what is invalidated below is the box after the move.
    CvModelVOB::EndMove(view, doc);
    if (view)
        view->InvalidateBoxAndLines(this);
    else
        Invalidate(nullptr);
}

void CvModelCaption::Edit() {
    if (auto* caption = dynamic_cast<CjeCaption*>(m_object))
        caption->Edit();
}

// ---- group --------------------------------------------------------------------------------

CvModelGroup::CvModelGroup() {
    // The stronger yellow marks a group made while Shift is held.
    m_bodyColour = (GetKeyState(VK_SHIFT) & 0x8000) ? kModelGroupStrongColour : kModelGroupColour;
}

CxxDynamic& CvModelGroup::Creator() {
    return CxxDynamicCreator<CvModelGroup>::Instance("CvModelGroup");
}

void CvModelGroup::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelGroup>(ar, *this, Creator());
}

void CvModelGroup::Draw(CDC* dc) {
    if (!IsShown())
        return;
    auto* group = dynamic_cast<CjeGroup*>(m_object);
    // An open group stays transparent so that its members show through.
    const bool closed = group && !group->m_open;
    // Without a group object the box counts as not closed and takes its title from the base name.
    // The value text is always empty.
    DrawStandardBox(dc, group ? group->GetName() : GetName(), CxxTString(), 0x805, 1, 1, closed);
}

void CvModelGroup::Offset(int dx, int dy, CvModelViewSite* view, CjeDoc* doc) {
    CvModelVOB::Offset(dx, dy, view, doc);
    auto* group = dynamic_cast<CjeGroup*>(m_object);
    // A zero step has nothing to pass on, so the members are not walked.
    if (!group || (dx == 0 && dy == 0))
        return;
    // Members follow their group; selected members move by themselves.
    const std::vector<CjeSOB*> members(group->GetMembers().begin(), group->GetMembers().end());
    // Walks a copy of the member list, so a change to the list during a move cannot upset the
    // loop. A member that is itself a group passes the step on to its own members. Moving a
    // selected member here as well would shift it twice: a step of 10 would become 20.
    for (CjeSOB* member : members)
        if (auto* box = dynamic_cast<CvModelVOB*>(member->GetVisual());
            box && box != this && !box->IsSelected())
            box->Offset(dx, dy, view, doc);
}

void CvModelGroup::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    auto* group = dynamic_cast<CjeGroup*>(m_object);
    if (!group)
        return;
    if (!as)
        as = m_object;
    // Taken as a copy because the callbacks below run while the members are walked.
    const std::vector<CjeSOB*> members(group->GetMembers().begin(), group->GetMembers().end());
    if (group->m_open) {
        for (CjeSOB* member : members) {
            auto* box = dynamic_cast<CvModelVOB*>(member->GetVisual());
            // Same rule as ReportGroup, seen from the group's side: a member whose box touches the
            // group's needs no line, and one lying apart gets a solid line without direction.
            if (box && !box->Intersects(m_rect))
                Report(report, as, member, true, false, false);
        }
        return;
    }
    // Closed: each related object once, with the flags of every member's relation to it.
    struct Collected {
        CjeSOB* object;
        bool solid, out, in;
    };
    std::vector<Collected> collected;
    // The first argument is ignored, since the members are told to report in the name of as.
    const CvModelLinkFn collect = [&](CjeSOB*, CjeSOB* related, bool solid, bool out, bool in) {
        if (related == as)
            return;
        // Each related object keeps a single entry, and flags are only ever added. If one member
        // reports a solid out to a channel and another a non-solid in, the group ends up with one
        // line that is solid, out and in.
        for (Collected& c : collected)
            if (c.object == related) {
                c.solid = c.solid || solid;
                c.out = c.out || out;
                c.in = c.in || in;
                return;
            }
        collected.push_back({related, solid, out, in});
    };
    // Handing on as makes the lines start at this group, or at an outer closed group that passed
    // itself in. A nested group runs this same method and feeds the same collector.
    for (CjeSOB* member : members)
        if (auto* box = dynamic_cast<CvModelVOB*>(member->GetVisual()); box && box != this)
            box->EnumerateLinks(collect, as);
    // The caller hears of the links only after the walk over the members is complete, when the
    // flags of each entry are final.
    for (const Collected& c : collected)
        report(as, c.object, c.solid, c.out, c.in);
}

void CvModelGroup::OnRunLeftDown(CvModelViewSite*) {
    auto* group = dynamic_cast<CjeGroup*>(m_object);
    if (!group)
        return;
    // A click during a run opens or closes the group, and the right button does the same. It
    // counts as an edit of the document: m_modified is set and the views are notified, since what
    // the box draws and which lines it reports depend on m_open.
    group->m_open = !group->m_open;
    if (CjeDoc* doc = Doc()) {
        doc->m_modified = true;
        doc->UpdateAllViews(this, CjeHint::GroupEdited, nullptr);
    }
}

void CvModelGroup::Edit() {
    if (CjeDoc* doc = Doc())
        doc->GetDialog().OpenGroup(m_object);
}

// ---- rule and action ----------------------------------------------------------------------

CvModelRule::CvModelRule() {
    m_bodyColour = kModelFormulaColour;
    m_titleColour = kModelFormulaColour;
}

CxxDynamic& CvModelRule::Creator() {
    return CxxDynamicCreator<CvModelRule>::Instance("CvModelRule");
}

void CvModelRule::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelRule>(ar, *this, Creator());
}

void CvModelRule::Draw(CDC* dc) {
    if (!IsShown() || !dc)
        return;
    FillArea(dc, m_rect, GetBodyColour());
    const SIZE px = Pixels(dc, 3);
    const RECT inner{m_rect.left + px.cx, m_rect.top + px.cy, m_rect.right - px.cx, m_rect.bottom - px.cy};
    auto* rule = dynamic_cast<CjeRule*>(m_object);
    if (rule && CvModelFormulaDisplay()) {
        // The record holds pointers to these two readers and the lambda below holds a reference to
        // the record, so all of them must stay in scope until DrawPainted returns.
        CvEvalReader condition(rule->m_condition.GetEval());
        CvEvalReader action(rule->m_action.GetEval());
        FormulaRule record;
        record.trigger = rule->m_becomes;
        record.condition = &condition;
        record.action = &action;
        record.actionName = rule->m_action.GetTargetText(nullptr);
        FormulaStyle style;
        style.SetFromRule(record);
        // Set after SetFromRule so that the 0 holds whatever that call chose.
        style.keywordMode = 0;
        // Spells out in one string what the lambda paints: 1 or 0 for the trigger, the action's
        // name, a separator, then condition and action. The separator marks where the name ends,
        // so name and formula text cannot run together.
        CxxTString content(1, record.trigger ? u'1' : u'0');
        content += record.actionName;
        content += u'\x1f';
        CvAddPaintedContent(content, record.condition);
        CvAddPaintedContent(content, record.action);
        DrawPainted(dc, inner, content,
                    [&](CDC* on, RECT& r, bool draw) { style.DrawRuleText(on, r, draw, record, nullptr); });
    } else if (rule) {
        CxxTString sentence;
        rule->GetDescription(sentence);
        DrawValueText(dc, sentence, inner, 0x814, 0);
    }
    // Drawn in every case, even when the object is not a rule and the inside stays empty.
    DrawFrame(dc, m_rect, 2, m_frameColour);
}

void CvModelRule::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    if (!as)
        as = m_object;
    ReportGroup(report, *this, as);
    // The group line above does not depend on this switch. The test also stops a null object, for
    // which RuleActive is false, before GetRuleTarget is called on it.
    if (!RuleActive(m_object))
        return;
    CjeSOB* target = m_object->GetRuleTarget();
    for (CjeSOB* other : ModelObjects(m_object)) {
        if (other == m_object)
            continue;
        const int flags = RefersTo(m_object, other);
        // What the rule reads is incoming and what it sets is outgoing; a channel that is both
        // gets one line with both flags. A target the rule does not refer to is still reported,
        // with out alone.
        if (IsChannel(other) && (flags || other == target))
            Report(report, as, other, false, other == target, flags != 0);
        else if (other->GetKind() == CjeSOBKind::Constant && flags)
            Report(report, as, other, true, false, true);
    }
}

void CvModelRule::Edit() {
    if (auto* rule = dynamic_cast<CjeRule*>(m_object))
        rule->Edit();
}

CvModelAction::CvModelAction() {
    m_bodyColour = kModelFormulaColour;
    m_titleColour = kModelFormulaColour;
}

CxxDynamic& CvModelAction::Creator() {
    return CxxDynamicCreator<CvModelAction>::Instance("CvModelAction");
}

void CvModelAction::Serialize(CxxArchive& ar) {
    SerializeKind<CvModelAction>(ar, *this, Creator());
}

void CvModelAction::Draw(CDC* dc) {
    if (!IsShown() || !dc)
        return;
    FillArea(dc, m_rect, GetBodyColour());
    const SIZE px = Pixels(dc, 3);
    const RECT inner{m_rect.left + px.cx, m_rect.top + px.cy, m_rect.right - px.cx, m_rect.bottom - px.cy};
    auto* action = dynamic_cast<CjeAction*>(m_object);
    if (action && CvModelFormulaDisplay()) {
        // Has to outlive DrawPainted, which reaches it through the record.
        CvEvalReader condition(action->m_condition.GetEval());
        FormulaAction record;
        record.trigger = action->m_becomes;
        record.condition = &condition;
        // An action is described in words, so only its condition goes through an evaluator reader;
        // a rule needs two.
        action->GetActionWords(record.description);
        FormulaStyle style;
        style.SetFromAction(record);
        style.keywordMode = 0;
        // Built as for rules: trigger digit, words, separator, then the condition alone.
        CxxTString content(1, record.trigger ? u'1' : u'0');
        content += record.description;
        content += u'\x1f';
        CvAddPaintedContent(content, record.condition);
        DrawPainted(dc, inner, content,
                    [&](CDC* on, RECT& r, bool draw) { style.DrawActionText(on, r, draw, record, nullptr); });
    } else if (action) {
        CxxTString sentence;
        action->GetDescription(sentence);
        DrawValueText(dc, sentence, inner, 0x814, 0);
    }
    DrawFrame(dc, m_rect, 2, m_frameColour);
}

void CvModelAction::EnumerateLinks(const CvModelLinkFn& report, CjeSOB* as) {
    if (!as)
        as = m_object;
    ReportGroup(report, *this, as);
    // As for rules, this also ends the call for a null object before the walk.
    if (!RuleActive(m_object))
        return;
    for (CjeSOB* other : ModelObjects(m_object)) {
        if (other == m_object)
            continue;
        const int flags = RefersTo(m_object, other);
        if (!flags)
            continue;
        // An action has no target to compare with, so its channels are incoming only.
        if (IsChannel(other))
            Report(report, as, other, false, false, true);
        else if (other->GetKind() == CjeSOBKind::Constant)
            Report(report, as, other, true, false, true);
    }
}

const CxxEvalTokenV& CvEvalReader::GetTokens() const {
    // The result is a reference, so the case without an evaluator needs the member m_none to refer
    // to. It stays valid only as long as this reader does.
    return m_eval ? m_eval->GetTokens() : m_none;
}
bool CvEvalReader::IsChangeFormula() const {
    return m_eval && m_eval->m_changeMode;
}
void CvEvalReader::GetFlags(BYTE& prefix, BYTE& becomes, BYTE& suffix) const {
    // The reader reports none of the three flags. Rule and action boxes hand their becomes setting
    // over as the record's trigger instead.
    prefix = becomes = suffix = 0;
}
CxxTString CvEvalReader::GetNameText(const CxxEvalToken& token, const CDocument*) const {
    // The document argument is ignored and null is passed on. Without an evaluator the name is
    // empty.
    return m_eval ? m_eval->GetReferenceText(token, nullptr) : CxxTString();
}
