// The list type of the system part's channel lists: a model-object list that holds only
// channels, with the operations that run over all of its channels at once.
#pragma once

#include "engine/document/CjeSOBList.h"

class CjeChannel;

class CjeChannelList : public CjeSOBList {
public:
    CjeChannelList() = default;
    ~CjeChannelList() override;
    // Its own class version, then the model-object list unchanged.
    void Serialize(CxxArchive& ar) override;
    bool Accepts(const CjeSOB* object) const override;
    static CxxDynamic& Creator();

    CjeChannel* ChannelAt(int position) const;

    void ClearAllItems();
    void ReserveAll(int count);
    void DeleteItemAll(int item);
    void TruncateAll(int count);

    // Every channel's join lines prepared again against the graph's two x channels.
    void PrepareJoinLines(CjeChannel* xChannel1, CjeChannel* xChannel2, bool smooth);
    // Normal view shows every channel's automatic range.
    void ResetToAutomatic();
    // Every channel other than A and B, then B, then A take their scale limits from the
    // pair between the two items: A and B derive theirs last, from the pair as it stands.
    void SetLimitsFromItems(CjeChannel* channelA, CjeChannel* channelB, int itemA, double valueA, int itemB,
                            double valueB);
    // Fits the scales whose refit mark is set; true when any was fitted.
    bool FitFlaggedScales();
    // Inserts in front of the first channel that sorts after it; a member stays where it is.
    void InsertSorted(CjeChannel* channel);
    // Takes the order of the system part's display-ordered channel list (stable).
    void SortByDisplayList();
};
