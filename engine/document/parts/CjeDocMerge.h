// What a merge of another document's model objects keeps while it runs: which object of
// this document stands for each object of the other. The formulas and rules complete their
// own copies (CjeSOB::CompleteMergedCopy) through it.
#pragma once

#include <map>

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
