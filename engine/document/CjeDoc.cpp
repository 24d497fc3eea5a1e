/*
 * Keeps a per-thread pointer to the document being read; a ReadingScope sets it and puts the
 * previous one back on exit, so scopes nest.
 */
#include "engine/document/CjeDoc.h"

#include "core/CxxArchive.h"

namespace {
thread_local CjeDoc* t_beingRead = nullptr;
}

CjeDoc::CjeDoc() = default;
CjeDoc::~CjeDoc() = default;

void CjeDoc::Serialize(CxxArchive&) {}

CjeDoc* CjeDoc::BeingRead() {
    return t_beingRead;
}

CjeDoc::ReadingScope::ReadingScope(CjeDoc* doc) : m_previous(t_beingRead) {
    t_beingRead = doc;
}

CjeDoc::ReadingScope::~ReadingScope() {
    t_beingRead = m_previous;
}
