/*
 * Sets up the document that dialog tests work on and fills it with objects. Both constructors
 * register the channel kinds before a test can ask for an object by kind. AddChannel and AddObject
 * create through the document and return plain pointers, while Stranger bypasses it and hands
 * ownership to the caller.
 */
#include "tests/app/dialogs/DocumentFixture.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeEngine.h"

#include <utility>

DialogDocument::DialogDocument() {
    RegisterEngineChannelKinds();
}

// `seams` is declared before `doc`, so the given parts are in place when the document is built
// from it.
DialogDocument::DialogDocument(CjeDocPartCreators parts) : seams(std::move(parts)) {
    RegisterEngineChannelKinds();
}

CjeChannel* DialogDocument::AddChannel(CjeSOBKind kind, const char16_t* name, const char16_t* units,
                                       double lower, double upper) {
    // The cast gives null both when nothing was created and when the kind is no channel.
    auto* channel = dynamic_cast<CjeChannel*>(sys().CreateSOB(kind));
    EXPECT_NE(channel, nullptr) << StoredSOBKind(kind);
    if (!channel)
        return nullptr;
    channel->SetName(name);
    channel->SetUnits(units);
    channel->GetScale().SetDefaultRange(CjeMinMaxReal(lower, upper));
    channel->GetScale().SetNormalRange(CjeMinMaxReal(lower, upper));
    return channel;
}

CjeSOB* DialogDocument::AddObject(CjeSOBKind kind) {
    CjeSOB* object = sys().CreateSOB(kind);
    EXPECT_NE(object, nullptr) << StoredSOBKind(kind);
    return object;
}

std::unique_ptr<CjeChannel> DialogDocument::Stranger() {
    std::unique_ptr<CjeSOB> made = CjeMakeSOB(CjeSOBKind::AnalogChannel);
    // `made` keeps ownership until the cast is known to work, so an object of another type is
    // still deleted.
    if (!dynamic_cast<CjeChannel*>(made.get()))
        return nullptr;
    return std::unique_ptr<CjeChannel>(static_cast<CjeChannel*>(made.release()));
}
