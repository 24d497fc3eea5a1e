// The framework's views keep the system's shape of an update: a number and an object
// pointer. A hint crosses to them as its number, with its whole note wrapped in a
// CjeViewHint as the object; a view takes the note back with NoteOf, the one place where
// the two shapes meet.
#pragma once

#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/base/CObject.h"
#include "platform/base/WinDef.h"

class CjeViewHint : public CObject {
public:
    explicit CjeViewHint(const CjeHintNote& note) : m_note(note) {}

    // The note of a view's update. The framework's own updates (the first update's 0) and
    // any object that is not a wrapped note give a note with the number alone.
    static CjeHintNote NoteOf(LPARAM hint, const CObject* object);

private:
    const CjeHintNote& m_note;
};
