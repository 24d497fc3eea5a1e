/*
 * Keeps one interface layer current and routes the globals' hooks and GetInterfaceLink to it.
 * Layers nest: each remembers the one it replaced and puts it back when destroyed, so they must be
 * destroyed in reverse order of construction.
 */
#include "engine/driver/CjeInterface.h"

#include "engine/records/CjdHostCallback.h"

namespace {
CjeInterface* g_current = nullptr;

void Install(CjeInterface* layer) {
    g_current = layer;
    // Host frames switch together with the layer, so they do not go on to the face of a layer
    // being destroyed.
    SetHostFrames(layer ? &layer->m_face.GetFrameReceiver() : nullptr);
}
} // namespace

void CjeInterfaceParts::PollLink() {
    if (g_current)
        g_current->m_face.PollLink();
}

void CjeInterfaceParts::DiscoverDrivers() {
    if (g_current)
        g_current->m_drivers.Discover();
}

void CjeInterfaceParts::InterfaceProfile(bool storing) {
    if (!g_current)
        return;
    if (storing)
        g_current->m_defaultSpec.WriteToProfile();
    else
        g_current->m_defaultSpec.LoadFromProfile();
}

CjeInterface::CjeInterface() : m_previous(g_current) {
    SetApp(nullptr, nullptr);
    // Follows SetApp, so that the face has its context before the layer can be reached through
    // g_current.
    Install(this);
}

CjeInterface::~CjeInterface() {
    Install(m_previous);
}

void CjeInterface::SetApp(CjeFaceApp* app, CjeFaceDialogs* dialogs) {
    CjeFaceContext context;
    context.drivers = &m_drivers;
    context.defaultSpec = &m_defaultSpec;
    // The user's default timespan lives in the engine globals' profile; without them (tests,
    // a driver probe) the interface keeps one of its own.
    CjeGlobal* global = CjeGlobal::Get();
    context.defaultTimespan = global ? &global->GetProfile()->m_user.m_timespan : &m_defaultTimespan;
    context.app = app;
    context.dialogs = dialogs;
    m_face.SetContext(context);
}

CjeInterface* CjeInterface::Get() {
    return g_current;
}

CjeFace* GetInterfaceLink() {
    return g_current ? &g_current->m_face : nullptr;
}
