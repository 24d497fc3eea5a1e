/*
 * Keeps track of the one open face and answers the commands that concern the driver itself.
 * Construction registers the object with the library's global state, and derived drivers hand
 * their face to SetOpenFace. The base opens no face and finds none.
 */
#include "drivers/example/CjdxDriver.h"

#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdLink.h"
#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxGlobal.h"
#include "drivers/example/CjdxPorts.h"

CjdxDriver::CjdxDriver() {
    CjdxGlobal::Get().SetDriver(this);
}

CjdxDriver::~CjdxDriver() {
    // Another driver may have registered since; its entry must stay.
    if (CjdxGlobal::Get().GetDriver() == this)
        CjdxGlobal::Get().SetDriver(nullptr);
}

bool CjdxDriver::Init() {
    if (m_openFace)
        m_openFace->ResetInputs();
    return true;
}

bool CjdxDriver::Handshake(DriverHandshakeRecord* record) {
    if (record) {
        record->status = 0;
        record->reserved = 0;
        record->flags = 0;
    }
    return true;
}

bool CjdxDriver::GetFaceInfo(FaceInfoRecord* info, int type) {
    // -1 asks for the interface that is open.
    if (type == -1 && m_openFace && info)
        return m_openFace->Describe(info);
    return false;
}

bool CjdxDriver::GetPort(const FaceInfoRecord* info, PortRecord* port, int index) {
    if (!info || !port)
        return false;
    // Index 0 starts a new enumeration; later indexes read the same list, so positions stay stable
    // unless the port kind changes.
    if (index == 0 || info->portKind != m_ports.m_kind)
        RebuildPortList(m_ports, info->portKind);
    if (index < 0 || static_cast<std::size_t>(index) >= m_ports.Count())
        return false;
    *port = m_ports.At(static_cast<std::size_t>(index)).m_record;
    return true;
}

bool CjdxDriver::OpenFace(FaceInfoRecord*, PortRecord*) {
    return false;
}

bool CjdxDriver::Shutdown() {
    CloseFace();
    ReleaseSampleRing();
    LinkShutdown();
    return true;
}

bool CjdxDriver::CloseFace() {
    if (CjdFace* face = m_openFace) {
        // Workers call into the face, so they stop before the hook and the disconnection. The face
        // is forgotten, not deleted.
        face->StopWorkers();
        face->CloseHook();
        face->Disconnect();
        m_openFace = nullptr;
    }
    return true;
}

bool CjdxDriver::Identify(void*) {
    return true;
}

void CjdxDriver::SetOpenFace(CjdFace* face) {
    // Setting the same face again must not close it.
    if (m_openFace && m_openFace != face)
        CloseFace();
    m_openFace = face;
}
