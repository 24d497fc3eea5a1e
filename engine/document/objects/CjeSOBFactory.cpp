/*
 * Keeps one creator function per kind in a table that is built on first use: registering swaps an
 * entry, and making an object looks the entry up and runs it, both only after HasClass has
 * accepted the kind, which also keeps the index inside the table.
 */
#include "engine/document/objects/CjeSOBFactory.h"

#include "engine/document/objects/CjeSOB.h"

#include <array>
#include <new>

namespace {

bool HasClass(CjeSOBKind kind) {
    return kind >= CjeSOBKind::ItemChannel && kind <= CjeSOBKind::ChartCaption &&
           kind != CjeSOBKind::SteppedVariable && kind != CjeSOBKind::FormulaVariable;
}

// The table is indexed by the stored number of a kind.
constexpr std::size_t Slot(CjeSOBKind kind) {
    return static_cast<std::size_t>(StoredSOBKind(kind));
}

std::array<CjeSOBCreator, Slot(CjeSOBKind::ChartCaption) + 1>& Table() {
    static std::array<CjeSOBCreator, Slot(CjeSOBKind::ChartCaption) + 1> table;
    return table;
}

} // namespace

bool CjeRegisterSOBKind(CjeSOBKind kind, CjeSOBCreator creator, CjeSOBCreator* previous) {
    if (!HasClass(kind))
        return false;
    if (previous)
        *previous = Table()[Slot(kind)];
    Table()[Slot(kind)] = std::move(creator);
    return true;
}

std::unique_ptr<CjeSOB> CjeMakeSOB(CjeSOBKind kind) {
    if (!HasClass(kind))
        return nullptr;
    const CjeSOBCreator& creator = Table()[Slot(kind)];
    if (!creator)
        return nullptr;
    // Only running out of memory turns into null here; another exception of the creator reaches
    // the caller.
    try {
        return creator();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
