/*
 * Holds the shared table of part creators, which the setter swaps while returning the old one, and
 * empties a media list by detaching it first, then deleting its items.
 */
#include "engine/document/CjeDocParts.h"

#include "engine/document/CjeSys.h"

namespace {
CjeDocPartCreators& Creators() {
    static CjeDocPartCreators creators;
    return creators;
}
} // namespace

void CjeMediaPart::Empty() {
    CaaMediaList items;
    items.swap(m_list);
    for (CaaMedia* item : items)
        delete item;
}

CjeDocPartCreators CjeSetDocPartCreators(CjeDocPartCreators creators) {
    CjeDocPartCreators previous = std::move(Creators());
    Creators() = std::move(creators);
    return previous;
}

const CjeDocPartCreators& CjeGetDocPartCreators() {
    return Creators();
}
