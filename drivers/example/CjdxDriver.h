// The driver object of a driver library: the commands that address the driver itself
// (handshake, interface types, ports, open, close, shut down, identify) and the one face it
// has open. A library holds exactly one driver, which registers itself when constructed.
#pragma once

#include "engine/records/CjdPort.h"
#include "engine/records/CjdRecords.h"
#include "platform/base/WinDef.h"

class CjdFace;

class CjdxDriver {
public:
    CjdxDriver();
    virtual ~CjdxDriver();
    CjdxDriver(const CjdxDriver&) = delete;
    CjdxDriver& operator=(const CjdxDriver&) = delete;

    // Start-up of the library: the open face's inputs are reset; true.
    virtual bool Init();
    // String-table id of the data folder's name beside the library; 0 for none.
    virtual UINT GetDataFolderId() const { return 0; }

    // 103: all three fields 0; true.
    virtual bool Handshake(DriverHandshakeRecord* record);
    // 104: interface type `type` (-1: the open face); false past the last type.
    virtual bool GetFaceInfo(FaceInfoRecord* info, int type);
    // 105: port `index` of the type `info` describes (see RebuildPortList).
    virtual bool GetPort(const FaceInfoRecord* info, PortRecord* port, int index);
    // 106: opens the interface on the port and describes it; false in the base.
    virtual bool OpenFace(FaceInfoRecord* info, PortRecord* port);
    // 134: closes the face, releases the sample ring and the link; true.
    virtual bool Shutdown();
    // 135: the face's close hook and disconnection; true.
    virtual bool CloseFace();
    // 140: finds nothing; true.
    virtual bool Identify(void* scan);

    // The face commands go to this face; null while none is open.
    CjdFace* GetOpenFace() const { return m_openFace; }

    CjdPortVector m_ports;

protected:
    // Makes `face` the open one, closing an earlier different one first.
    void SetOpenFace(CjdFace* face);

    CjdFace* m_openFace = nullptr;
};
