// The system part of the engine document: every model object in sixteen lists, the
// factory that makes objects by kind and files them, the evaluation order, the start
// date, the item and time channels, the zone and the duplication of channels.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/objects/CjeSOBList.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class CjeChannel;
class CjeSOB;

class CjeSys : public CjeDocRoot {
public:
    CjeSys();
    // The lists go in the reverse order of their making; the master list, made first,
    // destroys what it still holds when it goes last.
    ~CjeSys() override;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    // The system part's share of the legacy trailer of old documents.
    void LoadTrailer(CxxArchive& ar, int kind) override;
    static CxxDynamic& Creator();

    static bool IsChannelKind(CjeSOBKind kind);

    // --- factory and filing ---
    // A new object of the kind, set up for this document and filed: the master list owns it.
    // Null for a kind without a class.
    CjeSOB* CreateSOB(CjeSOBKind kind);
    // The same object, filed nowhere: the caller owns it until AddSOB files it.
    std::unique_ptr<CjeSOB> MakeSOB(CjeSOBKind kind);
    CjeChannel* CreateItemChannel();
    CjeChannel* CreateTimeChannel();
    // Files an object new to the system: the master list takes it; the object, or null.
    CjeSOB* AddSOB(std::unique_ptr<CjeSOB> object);
    // Takes the object out of the lists. With refile false it leaves the master list too,
    // and its owner comes back to the caller (null when the master list did not hold it).
    std::unique_ptr<CjeSOB> RemoveSOB(CjeSOB* object, bool refile);
    // What CjeSOB::Delete does for an object of this system: announces the deletion
    // (ObjectDeleted), whose handling takes the object out of every list, and destroys it
    // once every part has heard. An object the master list does not hold is announced
    // only; its owner destroys it.
    void DeleteSOB(CjeSOB* object);
    void OnSOBDeleted(CjeSOB* object);
    void Refile();
    void RebuildSortedLists();
    void RebuildEvalLists();
    bool HasItemAndTime();
    // The analog channel bound to an interface input, or null.
    CjeChannel* FindAnalogByInput(int input) const;
    int FindReferenceTarget(CjeSOB* target, int mode, int& flags);

    // --- edits ---
    void EditConstants();
    void EditChannels();
    void ToggleShown(CjeSOB* object);
    bool SetTimeUnit(int unit);
    void SetEvalMode(bool useNames);
    void SetAngleMode(bool angleMode);
    // The zone between two channels; every channel's scale takes its limits from it.
    void SetZone(CjeChannel* first, CjeChannel* second, int itemA, double valueA, int itemB, double valueB);
    // The zone of a rectangle drawn on a pane, between its x channel and the pane's y
    // channels (either may be null): those take their limits from it and every other channel
    // keeps none, so that what is shown, ticked and saved is the rectangle drawn.
    void SetDrawnZone(CjeChannel* x, CjeChannel* left, CjeChannel* right, int itemA, double valueA, int itemB,
                      double valueB);
    void ClearZone();
    // The Zone command that switches the zone off: ClearZone, and every channel's limits go
    // too (a document opened keeps its channels' limits with the zone off).
    void GiveUpZone();
    void SetStartDateNow();
    void SetStartDate(int year, int month, int day, int hour, int minute, int second, int daylight);
    void UpdateItemChannel();
    void DeleteAllObjects();
    void ResetChannelStates();
    void RemoveAllCaptions();

    // --- duplication ---
    // Each makes its copy through the factory and files it; when anything fails the copy is
    // deleted again and the result is null.
    // A constant with the object's texts and value.
    CjeSOB* DuplicateAsConstant(CjeSOB* source);
    // A range channel of the source's kind working on `data`, with the source's time base
    // and range marks.
    CjeChannel* DuplicateAsRange(CjeChannel* source, CjeChannel* data);
    // A text channel holding each item's value as text.
    CjeChannel* DuplicateAsText(CjeChannel* source);
    // A variable (kind 10) with the channel's values; null when anything fails.
    CjeChannel* DuplicateAsVariable(CjeChannel* source, bool copyName, bool copyColour, bool uniqueName);
    // Automatic variable copies of every channel of the list that holds data, placed in
    // front of the first variable; false (and none kept) when one cannot be made.
    bool DuplicateChannels(const CjeChannelList& list, bool copyName, bool copyColour, bool uniqueName);

    // --- colours ---
    static std::uint32_t GetColour(int index);
    std::uint32_t LeastUsedColour(const CjeChannel* channel) const;
    std::uint32_t LeastUsedColourExcept(const CjeChannel* channel, std::uint32_t colour) const;

    // --- lists and fields ---
    CjeSOBMasterList& GetAll() { return m_all; }
    CjeChannelList& GetChannels() { return m_channels; }
    CjeSOBList& GetConstants() { return m_constants; }
    CjeSOBList& GetFormulae() { return m_formulae; }
    CjeSOBList& GetGroups() { return m_groups; }
    CjeSOBList& GetRules() { return m_rules; }
    CjeSOBList& GetActions() { return m_actions; }
    CjeChannelList& GetColumns() { return m_columns; }
    CjeChannelList& GetNumeric() { return m_numeric; }
    CjeChannelList& GetValues() { return m_values; }
    CjeChannelList& GetVariables() { return m_variables; }
    CjeChannelList& GetAnalog() { return m_analog; }
    CjeChannelList& GetTiming() { return m_timing; }
    CjeSOBList& GetEvaluation() { return m_evaluation; }
    CjeSOBList& GetOrder() { return m_order; }
    CjeChannel* GetItemChannel() const { return m_itemChannel; }
    CjeChannel* GetTimeChannel() const { return m_timeChannel; }
    const std::tm& GetStartDate() const { return m_startDate; }
    const CxxTString& GetStartText() const { return m_startText; }

    bool m_zoneActive = false;
    CjeChannel* m_zoneChannelA = nullptr;
    CjeChannel* m_zoneChannelB = nullptr;
    std::int32_t m_storedValue = 1;
    bool m_useNames = false;
    bool m_angleMode = true;

private:
    // The deletion hint's share of the system part: the object leaves every list and waits
    // among the leaving until its deletion has been heard everywhere.
    void TakeOut(CjeSOB* object);
    std::unique_ptr<CjeSOB> TakeLeaving(const CjeSOB* object);
    void FileSOB(CjeSOB* object, bool refile);
    void PlaceInEvaluation(CjeSOB* object);
    // Takes a half-made duplicate out again, telling the parts that already know of it.
    void Discard(CjeSOB* copy);
    void AnnounceCopy(CjeSOB* copy, CjeHint hint);
    void DropOrphans(CxxArchive& ar);
    void FileByKind(CjeSOB* object, bool refile);
    void ForgetChannelPointers(const CjeSOB* object);
    std::uint32_t LeastUsed(const CjeChannel* channel, bool skip, std::uint32_t skipped) const;
    bool ShareLoggerList(const CjeChannel* a, const CjeChannel* b) const;

    CjeSOBMasterList m_all;
    // Objects out of every list whose deletion is still being announced.
    std::vector<std::unique_ptr<CjeSOB>> m_leaving;
    CjeChannelList m_channels;
    CjeSOBList m_constants;
    CjeSOBList m_formulae;
    CjeSOBList m_groups;
    CjeSOBList m_rules;
    CjeSOBList m_actions;
    CjeChannelList m_columns;
    CjeChannelList m_numeric;
    CjeChannelList m_values;
    CjeChannelList m_variables;
    CjeChannelList m_analog;
    CjeChannelList m_timing;
    CjeChannelList m_legacyList;
    CjeSOBList m_evaluation;
    CjeSOBList m_order;
    CjeChannel* m_itemChannel = nullptr;
    CjeChannel* m_timeChannel = nullptr;
    std::tm m_startDate{};
    CxxTString m_startText;
};
