// A document for the dialogs that work on channels: the engine's own document with the
// recording double for its services and dialogs, and its channel kinds registered.
#pragma once

#include "engine/document/objects/CjeSOB.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <memory>

class CjeChannel;
class CjeSys;

class DialogDocument : public testing::Test {
protected:
    DialogDocument();
    // A document made of the given parts, where the real one of a part is needed.
    explicit DialogDocument(CjeDocPartCreators parts);
    CjeSys& sys() { return *doc.GetSys(); }
    // A channel of the kind filed in the document, with its name, units and (normal and
    // default) axis limits.
    CjeChannel* AddChannel(CjeSOBKind kind, const char16_t* name, const char16_t* units, double lower,
                           double upper);
    // Any object of the kind filed in the document.
    CjeSOB* AddObject(CjeSOBKind kind);
    // A channel no list of the document holds.
    std::unique_ptr<CjeChannel> Stranger();

    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
};
