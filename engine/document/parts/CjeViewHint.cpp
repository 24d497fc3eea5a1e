/*
 * Returns the note by copy, since the wrapper holds only a reference.
 */
#include "engine/document/parts/CjeViewHint.h"

CjeHintNote CjeViewHint::NoteOf(LPARAM hint, const CObject* object) {
    if (const auto* wrapped = dynamic_cast<const CjeViewHint*>(object))
        return wrapped->m_note;
    return CjeHintNote{static_cast<CjeHint>(hint)};
}
