#include "engine/document/objects/CjeSOBFactory.h"

#include "engine/document/objects/CjeSOB.h"

#include <array>
#include <new>

namespace {

bool HasClass(int kind) {
    return kind >= 2 && kind <= 27 && kind != 21 && kind != 22;
}

std::array<CjeSOBCreator, 28>& Table() {
    static std::array<CjeSOBCreator, 28> table;
    return table;
}

} // namespace

bool CjeRegisterSOBKind(int kind, CjeSOBCreator creator, CjeSOBCreator* previous) {
    if (!HasClass(kind))
        return false;
    if (previous)
        *previous = Table()[static_cast<std::size_t>(kind)];
    Table()[static_cast<std::size_t>(kind)] = std::move(creator);
    return true;
}

std::unique_ptr<CjeSOB> CjeMakeSOB(int kind) {
    if (!HasClass(kind))
        return nullptr;
    const CjeSOBCreator& creator = Table()[static_cast<std::size_t>(kind)];
    if (!creator)
        return nullptr;
    try {
        return std::unique_ptr<CjeSOB>(creator());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
