// What a merge of another document's model objects keeps while it runs: which object of
// this document stands for each object of the other, and the hooks through which the
// formula language completes the formulas and rules it copies.
#pragma once

#include <functional>
#include <map>

class CjeDoc;
class CjeSOB;

// Source object to the object that stands for it in the open document; a source object
// copied into nothing maps to null. Lives for one merge and owns no object.
class CjeSobSobMap : public std::map<CjeSOB*, CjeSOB*> {
public:
    virtual ~CjeSobSobMap() = default;
    // The target of a source object; null when it has none or is not in the map.
    CjeSOB* TargetOf(CjeSOB* source) const {
        const auto found = find(source);
        return found == end() ? nullptr : found->second;
    }
};

// The formula language's share of a merge. Each completes the empty target made for a
// source formula or rule: binds it to the target of the source's variable, gives it copies
// of the source's evaluators with every reference moved through the map, and answers false
// when that fails (an allocation failure may also throw). A source whose variable has no
// target leaves the target empty and answers true. Without hooks the targets stay empty.
struct CjeMergeHooks {
    using Complete =
        std::function<bool(CjeDoc& doc, CjeSOB* source, CjeSOB* target, const CjeSobSobMap& map)>;
    Complete formula;
    Complete rule;
};
// Installs the hooks for every merge; returns the previous ones.
CjeMergeHooks CjeSetMergeHooks(CjeMergeHooks hooks);
