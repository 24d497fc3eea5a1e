// The driver list: the driver libraries found in the sub-folders of the program's "Drivers"
// folder, what each said about itself and its interface types and ports, loading on demand,
// and the interface identification that asks the drivers in a fixed order to look for their
// interfaces on the machine's ports.
#pragma once

#include "core/CxxFileSpec.h"
#include "engine/driver/CjeDriver.h"
#include "engine/driver/CjeFaceSpec.h"
#include "engine/records/CjdPort.h"
#include "engine/records/CjdRecords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CaaMedia;

// One interface type that a driver offers.
class CjeFaceInfo {
public:
    CjeFaceInfo();
    virtual ~CjeFaceInfo();
    CjeFaceInfo(const CjeFaceInfo&) = default;
    CjeFaceInfo& operator=(const CjeFaceInfo&) = default;

    // The port at index (counting present ports only when asked); false when none.
    bool CopyPort(int index, PortRecord& out, bool presentOnly) const;
    // The port of that name in any case; -1 when none.
    int FindPortIndex(std::u16string_view name, bool presentOnly) const;

    FaceInfoRecord m_record;
    CjdPortVector m_ports;
    std::int32_t m_rememberedPort = 0;
    // Shared by the copies; deleted with the last of them.
    std::shared_ptr<CaaMedia> m_picture;
};

class CjeFaceInfoVector : public std::vector<CjeFaceInfo> {
public:
    // The types (104 from 0 until the first failure) and each type's ports (105). False
    // when the driver's lists did not end: a type or a port given again, or more of them
    // than an interface has; what came before is kept.
    bool ReadFromDriver(const CjeDriverBase& driver);
    bool RefreshPorts(const CjeDriverBase& driver);
};

// One driver library.
class CjeDriverInfo {
public:
    CjeDriverInfo();
    CjeDriverInfo(const CjeDriverInfo&) = delete;
    CjeDriverInfo& operator=(const CjeDriverInfo&) = delete;
    // Unloads the library when it is loaded.
    virtual ~CjeDriverInfo();

    bool ReadFromFile(const CxxFileSpec& file);
    CjeDriver* Acquire();
    int Release();
    void UnloadIfUnused();
    bool RefreshPorts();
    int FaceCount() const { return static_cast<int>(m_faces.size()); }
    CjeFaceInfo& FaceAt(int index) { return m_faces.at(static_cast<std::size_t>(index)); }
    int FindFaceById(const FaceInfoRecord& faceInfo) const;
    bool IsLoaded() const { return m_driver.IsLoaded(); }

    CxxFileSpec m_file;
    DriverHandshakeRecord m_handshake;
    CjeFaceInfoVector m_faces;
    std::int32_t m_loadCount = 0;
    CjeDriver m_driver;
};

class CjeDrivers {
public:
    // The interface IDs whose drivers the identification tries first, in this order.
    static constexpr std::int32_t kIdentifyOrder[] = {21, 32, 2, 13, 36, 12, 23, 54, 63, 64, 67, 69, 7};
    static constexpr int kIdentifyOrderCount = 13;

    CjeDrivers();
    CjeDrivers(const CjeDrivers&) = delete;
    CjeDrivers& operator=(const CjeDrivers&) = delete;
    virtual ~CjeDrivers();

    // Empties the list and searches the program's "Drivers" folder again; always true.
    bool Discover();
    // The same over another folder (the tests' fixture trees).
    bool DiscoverIn(const CxxFileSpec& folder);
    bool AddDriverFile(const CxxFileSpec& file);
    void Clear();

    int GetDriverCount() const { return static_cast<int>(m_drivers.size()); }
    CjeDriverInfo& GetDriverAt(int index) { return *m_drivers.at(static_cast<std::size_t>(index)); }
    int GetFaceCount() const;
    // Beyond the last type: the first driver's first type. An empty list throws
    // std::out_of_range.
    CjeFaceInfo& GetFaceInfoAt(int index);
    CjeDriverInfo& GetDriverInfoForFace(int index);
    int FindFaceIndex(const FaceInfoRecord& faceInfo) const;

    bool GetFaceSpecWithPort(CjeFaceSpec& spec, CjdPortVector** outPorts, int faceIndex, int portIndex,
                             bool presentOnly);
    bool GetFaceSpecAt(CjeFaceSpec& spec, CjdPortVector** outPorts, int faceIndex);
    bool SelectFaceSpec(CjeFaceSpec& spec);
    bool FindFaceSpec(const CjeFaceSpec& spec, CjdPortVector** outPorts, int& outFaceIndex, int& outPortIndex,
                      bool presentOnly);
    bool RememberPort(const CjeFaceSpec& spec);
    bool RefreshPorts();

    // Identification, run on the identification worker's thread. pass and position are
    // read by the dialog's timer on the user-interface thread meanwhile.
    bool StartIdentify();
    bool IdentifyStep();
    void ReleaseAll();
    bool IsScanning() const;
    bool FindFirstIdentified(int& faceIndex, int& portIndex);
    CjeDriverInfo* GetByKindPriority(int position);

    std::int32_t GetPass() const { return m_pass.load(std::memory_order_acquire); }
    std::int32_t GetPosition() const { return m_position.load(std::memory_order_acquire); }

    // The most a scan takes from a driver's found entries.
    static constexpr int kMaxFound = IdentifyScanRecord::kSlots;

private:
    void IdentifyNext();
    void Advance();
    void CollectFound(CjeDriverInfo& driver);
    bool Locate(int index, int& driverIndex, int& faceIndex) const;

    std::vector<std::unique_ptr<CjeDriverInfo>> m_drivers;
    // Where the example-data driver waits during discovery; it ends the list.
    std::unique_ptr<CjeDriverInfo> m_exampleDriver;
    std::atomic<std::int32_t> m_position{0};
    std::atomic<std::int32_t> m_pass{-1};
    // Only while a scan runs (StartIdentify to ReleaseAll).
    std::unique_ptr<IdentifyScanRecord> m_scan;
    CjeDriverInfo* m_scanDriver = nullptr;
};
