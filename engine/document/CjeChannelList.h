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
    // Inserts in front of the first channel that sorts after it; a member stays where it is.
    void InsertSorted(CjeChannel* channel);
    // Takes the order of the system part's display-ordered channel list (stable).
    void SortByDisplayList();
};
