// The base of every model object of the engine document (channels, constants, formulae,
// rules, actions, groups, captions, model graphs and bars): its kind code and document,
// the visual object the Model window draws for it, a few state bytes, its group, and the
// one large virtual interface through which the document, the lists, the loggers and the
// views talk to any model object. The base answers neutrally (false, 0, -999999, empty).
#pragma once

#include "core/CxxTString.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSOBKind.h"

#include <cstdint>
#include <memory>

class CaaMedia;
class CjeChannel;
class CjeDoc;
class CjeSOBList;
struct CjeReadings;
class CjeReadingsBlock;
class CjeSOBNamer;
class CjeSobSobMap;
class CjeVisualObject;
class CxxArchive;
class CxxDynamic;

class CjeSOB {
public:
    CjeSOB();
    CjeSOB(const CjeSOB&) = delete;
    CjeSOB& operator=(const CjeSOB&) = delete;

    // --- slots 0-17 ---
    virtual ~CjeSOB();
    virtual void Serialize(CxxArchive& ar);
    virtual void SerializeLegacy(CxxArchive& ar, int subversion);
    virtual void SetDoc(CjeDoc* doc);
    virtual bool CanRemove();
    virtual bool IsChanged();
    virtual bool IsBusy();
    virtual bool IsMarked();
    virtual const CxxTString& GetName();
    virtual const CxxTString& GetUnits();
    virtual const CxxTString& GetSymbol();
    virtual CxxTString& CopySymbol(CxxTString& text);
    virtual int GetBitmapId();
    virtual int GetBitmapIdFor(int variant);
    // The text that stands for the object in formulae and sentences.
    virtual CxxTString GetLabel(CjeSOBNamer* namer, bool useName);
    virtual const CxxTString& GetNameOrSymbol(bool useName);
    virtual const CxxTString& GetFourthText();
    virtual bool TestArgument(void* argument);

    // --- slots 18-52 ---
    // 0 when this object does not refer to the target, else the length of the reference
    // chain; role bits are ORed into flags. Mode bits: 1 follow indirect references, 2 stop
    // at marked objects, 4 ignore the first operand, 8 ignore the second.
    virtual int References(CjeSOB* target, int mode, int& flags);
    virtual void MarkReferences();
    virtual void UnmarkReferences();
    virtual bool UsesObject(CjeSOB* object);
    virtual void DropReference(CjeSOB* object);
    virtual CxxTString& GetFullLabel(CxxTString& text);
    virtual void GetLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units);
    virtual CxxTString& GetLabelWithoutUnits(CxxTString& text);
    virtual CxxTString& GetValueLabel(CxxTString& text);
    virtual CxxTString& GetValueText(CxxTString& text);
    virtual bool IsOfKindFamily();
    virtual bool HasValue();
    virtual bool IsVariable();
    virtual bool IsRule();
    virtual bool IsAction();
    // Announces the deletion (ObjectDeleted) through the document, then the system part,
    // which owns the object, destroys it (CjeSys::DeleteSOB).
    virtual void Delete();
    virtual void Remove();
    virtual void InitNew();
    virtual bool CanEditInPlace();
    virtual bool HasEditor();
    virtual bool EditAt(int item);
    virtual bool CanStepModel();
    virtual bool CanSetValue();
    virtual double StepValue(int direction, int decimals, bool scaled);
    virtual bool CanSetValueGuarded();
    virtual double SetValueFromSlider(int position, int low, int high);
    virtual int GetSliderRange(int& low, int& high, int& position);
    virtual bool CanStepDecimals();
    virtual bool StepDecimals(bool up);
    virtual bool RefreshActive();
    virtual void ResetOrder();
    virtual bool UsesMedia(CaaMedia* media);
    virtual void DropMedia(CaaMedia* media);
    virtual void CollectReferences(CjeSOBList& list, int mode);
    virtual CxxTString& DependsUponText(CxxTString& text, CjeSOBNamer* namer, bool useName);
    // A merge made `target` in `doc` as the empty copy of this object: the object fills it in
    // (the formulas and rules of the model language), referring only to objects of `doc`
    // through the map; false when that fails. The base leaves the copy as it is.
    virtual bool CompleteMergedCopy(CjeDoc& doc, CjeSOB* target, const CjeSobSobMap& map);

    // --- slots 53-84: run events ---
    virtual void PrepareItem(int item);
    virtual void SaveMonitorValues();
    virtual void RestoreMonitorValues();
    virtual void BeginSample();
    virtual int EndSample();
    virtual void EndLogging(int count);
    virtual void RecomputeAll(int count);
    virtual void BeginRecalculate(int count);
    virtual void RecalculateItem(int item);
    virtual void BeginRun(int item);
    virtual void StepItem(int item);
    virtual void BeginTiming(int item);
    virtual void TimingItem(int item);
    virtual void BeginSensing(int item);
    // A sensing item with the readings of its moment.
    virtual void SensingItem(int item, const CjeReadings& readings);
    virtual void BeginSensingTimed(int item);
    virtual void BeginSensingSnapshot(int item);
    virtual void BeginSensingLive(int item);
    virtual void SensingItemTimed(int item, const CjeReadings& readings);
    virtual void SensingItemSnapshot(int item, const CjeReadings& readings);
    virtual void SensingItemLive(int item, const CjeReadings& readings);
    virtual void BeginModel(int item);
    virtual void ModelItem(int item);
    virtual void BeginModel1(int item);
    virtual void BeginModel2(int item);
    virtual void BeginModel3(int item);
    virtual void ModelItem1(int item);
    virtual void ModelItem2(int item);
    virtual void ModelItem3(int item);
    virtual bool PrepareReplay(int argument, int& length);
    virtual void BeginReplay(int item);
    virtual void ReplayItem(int item);

    // --- slots 85-94: item events and operations ---
    virtual void NotifyItem(int item);
    virtual void ClearItems();
    virtual void Reserve(int count);
    virtual void AddItem(int item);
    virtual void AddItemAlways(int item);
    virtual void DeleteItem(int item);
    virtual void ClearItemValue(int item);
    virtual void Truncate(int count);
    virtual void Compact();
    virtual void DeleteFirst(int count);

    // --- beyond the shared slots ---
    // A recalculation goes by blocks of items where every object of the evaluation list
    // can: an object that answers true here has, for items first to end - 1, no per-item
    // work but storing values it can give for the whole block at once, and reads no other
    // object's live value. Asked once per block; Prepare may compute the block's values.
    virtual bool CanRecalculateBlock();
    virtual bool PrepareRecalculateBlock(int first, int end);
    // Leaves the object as the item loop (RecalculateItem, AddItem, SaveMonitorValues for
    // each item) would. Called only after Prepare answered true for the same block.
    virtual void RecalculateBlock(int first, int end);
    // A timed recording takes the items one tick read as a block where every object of the
    // evaluation list can: an object that answers true here depends, for items first to
    // end - 1, on nothing but itself and the readings, so that it can take all of them at
    // once. Asked once per block, before any object takes it.
    virtual bool PrepareSenseBlock(int first, int end);
    // Leaves the object as the item loop (the sample's parts, AddItem, SaveMonitorValues
    // for each item) would; frame i of the readings is item first + i. Called only after
    // Prepare answered true for the same block.
    virtual void SenseBlock(int first, int end, const CjeReadingsBlock& readings);
    // Whether a kind code read from a file fits the class; a kind its class cannot be
    // would file the object into another kind's lists.
    virtual bool AcceptsKind(CjeSOBKind kind) const;
    // A group's open flag; objects that are no group count as open.
    virtual bool IsOpenGroup() const;
    // The object a rule acts on; null for every other object and for rules without one.
    virtual CjeSOB* GetRuleTarget();
    // The system part's names-or-symbols and degrees-or-radians modes, which formulae pass
    // to their evaluator and rules and actions keep; other objects ignore them.
    virtual void ApplyEvalMode(bool useNames);
    virtual void ApplyAngleMode(bool angleMode);
    // A caption placed on a time axis moves its position from one time unit to another.
    virtual void ConvertTimeUnit(int from, int to);
    // The interface input an analog channel reads; -1 for every other object.
    virtual int GetInputIndex() const;

    // A channel's share of the operations the channel lists run over all their channels.
    // The answers here are neutral; each channel class gives its own from its scale and lines.
    // Prepares the join lines against the graph's two x channels.
    virtual void PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth);
    // Normal view shows the automatic range again.
    virtual void ResetScaleToAutomatic();
    // Fits the scale to the data when the refit mark is set and clears the mark; true when
    // it fitted.
    virtual bool FitScaleIfFlagged();
    // The scale's item and value limits from a pair of channels between two items.
    virtual void SetScaleLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA,
                                         int itemB, double valueB);
    virtual void ClearZoneMark();

    // What the duplicates of the system part take over beyond the common texts and looks.
    // The texts of an object that is no channel (a constant).
    virtual void SetTexts(const CxxTString& name, const CxxTString& units, const CxxTString& symbol);
    // The value a constant made from this object holds; missing for objects without one.
    virtual double GetConstantValue();
    // A constant takes its value and the text it shows for it.
    virtual void SetConstantValue(double value, const CxxTString& text);
    // A text channel stores the text of one item.
    virtual void SetText(int item, const CxxTString& text);
    // A range channel: its range marks by item (0 outside), the channel its ranges work on
    // and its time base, which a copy takes over from another range channel.
    virtual int GetRangeMark(int item);
    virtual void SetRangeMark(int item, int mark);
    virtual void TakeRangeSetup(CjeSOB* from, CjeSOB* data);

    // Whether the object's parts of a sensing sample (BeginSample, SensingItemTimed and
    // EndSample) read and change nothing but the object itself and the readings, and its
    // live value changes otherwise only through its own SetLiveValue. Such an object takes the
    // three at once, at its place in the readings' pass (SenseSampleAlone): what it and every
    // other member see is the same as in three passes. Asked once for each list it is in.
    virtual bool SensesAlone() const { return false; }
    virtual void SenseSampleAlone(int item, const CjeReadings& readings);

    // --- non-virtual operations ---
    // The object the Model window shows for this one: the outermost closed group around it.
    CjeSOB* FindShownAncestor();
    // Joins a name and a qualifier by the label style (0 "%s  %s", 2 "%s / %s", any other
    // "%s (%s)"), then puts the prefix in front with " : ". Empty parts are left out.
    static void ComposeLabel(CxxTString& out, const CxxTString& prefix, const CxxTString& name,
                             const CxxTString& qualifier, int style);
    // One operand's part of References for rules, actions and range channels.
    static int ReferenceThrough(CjeSOB* operand, bool first, int roleFlags, CjeSOB* target, int mode,
                                int& result);
    static int LiveCount();
    static CxxDynamic& Creator();

    CjeSOBKind GetKind() const { return m_kind; }
    void SetKind(CjeSOBKind kind) { m_kind = kind; }
    CjeDoc* GetDoc() const { return m_doc; }
    // How the user wants labels composed (the profile's "Label"): the document's, or the
    // profile's default for an object of no document.
    int GetLabelStyle() const;
    CjeSOB* GetGroup() const { return m_group; }
    void SetGroup(CjeSOB* group) { m_group = group; }
    CjeVisualObject* GetVisual() const { return m_visual.get(); }
    void SetVisual(std::unique_ptr<CjeVisualObject> visual);
    bool IsItemOrTimeChannel() const { return IsItemOrTimeKind(m_kind); }
    bool IsTimeChannel() const { return IsTimeKind(m_kind); }
    bool IsItemChannel() const { return m_kind == CjeSOBKind::ItemChannel; }

    // The state bytes, public as the lists and the system part set them.
    bool m_spare = true;
    bool m_inUse = true;
    bool m_changed = false;
    bool m_busy = false;
    bool m_marked = false;
    bool m_automatic = false;

protected:
    // The shared empty text of the base's text operations.
    static const CxxTString& EmptyText();

    CjeSOBKind m_kind = CjeSOBKind::None;
    CjeDoc* m_doc = nullptr;
    std::unique_ptr<CjeVisualObject> m_visual;
    CjeSOB* m_group = nullptr;
};
