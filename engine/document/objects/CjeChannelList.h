// The list type of the system part's channel lists: a model-object list that holds only
// channels, with the operations that run over all of its channels at once.
#pragma once

#include "engine/document/objects/CjeSOBList.h"

#include <vector>

class CjeChannel;
class CjeOrder;
class CjeScale;

// What the graph's settings tell the operations over all channels: the channels on the
// active x axes, the y slot of the active pane (the first pane's when none is active) and
// the first pane's y slot.
struct CjeGraphAxes {
    std::vector<CjeChannel*> xChannels;
    CjeChannel* referenceY = nullptr;
    CjeChannel* firstY = nullptr;
    bool IsXChannel(const CjeChannel* channel) const;
};

class CjeChannelList : public CjeSOBList {
public:
    CjeChannelList() = default;
    ~CjeChannelList() override;
    // Its own class version, then the model-object list unchanged.
    void Serialize(CxxArchive& ar) override;
    bool Accepts(const CjeSOB* object) const override;
    static CxxDynamic& Creator();

    CjeChannel* ChannelAt(int position) const;

    // --- graph hit tests; the point is given as fractions 0..1 of the x and y axes ---
    // The shown channel nearest the point, judged at the point's position first (when
    // atPointOnly), then over the shown stretch of the x axis; without any, the graph's first
    // y channel. The item is that of the position found, -1 outside the order.
    CjeChannel* FindNearestChannel(CjeOrder& order, double xFraction, double yFraction, int* item,
                                   bool atPointOnly);
    // The same judged only at the point's position and its two neighbours; null when no
    // shown channel has a value there.
    CjeChannel* FindNearestChannelAround(CjeOrder& order, double xFraction, double yFraction);

    // --- scales of all channels ---
    // Every y axis moves (or zooms) with the given scale, converted through its shown range
    // as it was before the move; true when any scale changed.
    bool ShiftAll(CjeScale& scale, double from, double to);
    bool ZoomAll(CjeScale& scale, double a, double b, double c);
    // The automatic zoom: every shown y channel's data in one range, expressed in each y
    // channel's units, and each x axis spanning the items that hold data. With keepItemAxes
    // an item or time axis moves only once data leave it.
    void ScaleToFit(const CjeGraphAxes& graph, bool keepItemAxes);
    // While items arrive: widens the axes that the new items leave; true when any widened.
    bool ExtendScalesToItems(const CjeGraphAxes& graph, int firstItem, int lastItem);
    // Every channel shows its zoom range (zoom view) or its user range.
    void ApplyRanges(bool zoomView);
    // Normal view shows every channel's automatic range.
    void ResetToAutomatic();
    // The zoom ranges between two analysis points: every channel but A and B, then B, then A.
    void SetRangesFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA, int itemB,
                            double valueB);
    // The zoom between two points of the graph: the channels not on its three axes keep what
    // they show; C, B and A take their ranges from the points.
    void ZoomToItems(CjeChannel* channelA, CjeChannel* channelB, CjeChannel* channelC, int itemA,
                     double valueA, int itemB, double valueB);
    // Every channel other than A and B, then B, then A take their scale limits from the
    // pair between the two items: A and B derive theirs last, from the pair as it stands.
    void SetLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA, int itemB,
                            double valueB);
    void SetLimitsFromItems3(CjeChannel* channelA, CjeChannel* channelB, CjeChannel* channelC, int itemA,
                             double valueA, int itemB, double valueB);
    // Fits the scales whose refit mark is set; true when any was fitted.
    bool FitFlaggedScales();

    // --- join lines ---
    void SetSimpleJoin();
    void SetSmoothJoin();
    // Every channel's join lines prepared again against the graph's two x channels.
    void PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth);

    // --- item forwarding ---
    void ClearAllItems();
    void ReserveAll(int count);
    void DeleteItemAll(int item);
    void TruncateAll(int count);
    // After a recorded block: with grow, every channel is sized to `count` items as
    // TruncateAll does, except the ones whose block left them so; without, only what the
    // channels took is forgotten.
    void SizeAfterSensedBlock(int count, bool grow);

    // --- flags ---
    // toSecond: the displayed flags take the user's shown flags; otherwise the other way.
    // The monitor slots follow the copied flag.
    void SaveOrRestoreShown(bool toSecond = false);
    // 0 when no channel holds stored data; else 3 when some channel's values can be made
    // again, 4 when none can.
    int GetReplayKind();
    // Whether some channel holds a recorded or typed reading (CjeChannel::HoldsReadings).
    bool HoldsReadings();
    bool AnyUsesRateOfChange();

    // --- order ---
    // Inserts in front of the first channel that sorts after it; a member stays where it is.
    void InsertSorted(CjeChannel* channel);
    // Takes the order of the system part's display-ordered channel list (stable).
    void SortByDisplayList();

private:
    // The graph's axes as the document's graph part gives them.
    CjeGraphAxes DocumentAxes() const;
};
