/*
 * Finds the driver libraries below a folder, reads the interface types and ports they offer, and
 * keeps them as one list numbered across all drivers. Discovery loads a library just long enough
 * to read it; later work loads it again through Acquire and gives it back with Release and
 * UnloadIfUnused. The lookups turn a stored choice into interface and port indexes and back.
 * Identification asks one driver per IdentifyStep, over up to three passes; StartIdentify begins
 * it and ReleaseAll ends it, unloading the libraries that it kept loaded between steps.
 */
#include "engine/driver/CjeDrivers.h"

#include "engine/document/settings/CjeGlobal.h"
#include "media/CaaMedia.h"
#include "media/CaaMediaManager.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
// A driver's lists end where its answers do: the first index that it refuses. One that
// answers every index would keep the start asking for ever. The interface boxes that exist
// have a few types and ports at most: a type whose ID the driver already gave, or a port it
// already listed, is the list starting again; and no list is longer than a scan of the
// machine's ports can take.
constexpr int kMaxFaceTypes = 64;
constexpr int kMaxPortsPerType = IdentifyScanRecord::kSlots;

// A driver may fill these arrays to the last element; the forced zero makes reading them as text
// end inside the array.
void TerminateTexts(FaceInfoRecord& record) {
    record.name[std::size(record.name) - 1] = 0;
    record.picturePath[std::size(record.picturePath) - 1] = 0;
}

// The picture a driver names for an interface type, held apart from any document.
std::shared_ptr<CaaMedia> LoadPicture(const FaceInfoRecord& record) {
    const std::u16string_view path = RecordText(record.picturePath);
    if (path.empty())
        return nullptr;
    // The manager serves only to read the file. The item is taken out before the manager ends and
    // loses its owner, so that the shared pointer is its one holder. An empty path or a picture
    // that cannot be added gives null, and the type is listed without one.
    CaaMediaManager temporary;
    CaaMedia* item = temporary.AddPictureFile(CxxFileSpec(path));
    if (!item)
        return nullptr;
    temporary.Remove(item);
    item->m_owner = nullptr;
    item->m_storage = kStorageTransient;
    return std::shared_ptr<CaaMedia>(item);
}

bool SamePort(const PortRecord& a, const PortRecord& b) {
    return a.kind == b.kind && a.number == b.number && RecordText(a.name) == RecordText(b.name);
}

// The type's ports, appended to its list. False when the driver's list did not end: it
// named a port again, or more than a list can hold. The ports before that are kept.
bool ReadPorts(const CjeDriverBase& driver, CjeFaceInfo& face) {
    // Asks for port 0, 1, 2 and so on until the driver refuses, which is the normal end. The limit
    // is tested after an answer, so exactly kMaxPortsPerType ports followed by a refusal still
    // count as a list that ended.
    std::vector<CjdPort>& ports = face.m_ports.m_ports;
    for (int i = 0;; ++i) {
        PortRecord port;
        std::memset(&port, 0, sizeof port);
        InitPortRecord(&port);
        if (!driver.Command(DriverCommand::kDescribePort, &face.m_record,
                            reinterpret_cast<std::intptr_t>(&port), i))
            return true;
        // Has to come before the comparison below, which reads the name as text.
        port.name[std::size(port.name) - 1] = 0;
        if (i == kMaxPortsPerType || std::any_of(ports.begin(), ports.end(), [&](const CjdPort& p) {
                return SamePort(p.m_record, port);
            }))
            return false;
        CjdPort entry;
        entry.m_record = port;
        ports.push_back(entry);
    }
}

// A driver whose lists did not end is told of once for each reading of them; what it
// listed before is kept, so that its interface can still be chosen.
void ReportListsWithoutEnd() {
    CjeGlobal::ReportInterfaceError(DriverResult::kException & DriverResult::kErrorMask);
}

namespace fs = std::filesystem;

// The folder as the walk reached it must be the folder itself: one reached through a link
// (or lying below one) could be anywhere on the machine.
bool IsRealFolder(const fs::path& root, const fs::path& realRoot, const fs::path& folder) {
    // With the root /a/Drivers and the folder /a/Drivers/Box, the relative part is Box and the
    // resolved folder must equal the resolved root plus Box. If Box links to /b, it resolves to /b
    // and is refused. The root itself may be reached through a link, since realRoot is already
    // resolved.
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error)
        return false;
    const fs::path relative = folder.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return false;
    return real == (realRoot / relative).lexically_normal();
}

// Here links are followed and the target is what counts: a library may be a link as long as it
// ends below the real root. A relative path starting with ".." lies outside, and "." is the root
// itself.
bool LiesInside(const fs::path& realRoot, const fs::path& file) {
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error)
        return false;
    const fs::path relative = real.lexically_relative(realRoot);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}
} // namespace

// --- CjeFaceInfo -------------------------------------------------------------------------------

CjeFaceInfo::CjeFaceInfo() {
    std::memset(&m_record, 0, sizeof m_record);
    InitFaceInfoRecord(&m_record);
}

CjeFaceInfo::~CjeFaceInfo() = default;

// With presentOnly the index counts present ports alone. For A absent, B and C present, index 1
// gives C; without presentOnly it gives B. out is left alone when there is no such port.
bool CjeFaceInfo::CopyPort(int index, PortRecord& out, bool presentOnly) const {
    if (index < 0)
        return false;
    int seen = 0;
    for (const CjdPort& port : m_ports.m_ports) {
        if (presentOnly && port.m_record.present == 0)
            continue;
        if (seen++ == index) {
            out = port.m_record;
            return true;
        }
    }
    return false;
}

// Gives the index that CopyPort takes with the same presentOnly: for A absent, B and C present, C
// is 1 among the present ports and 2 in the full list.
int CjeFaceInfo::FindPortIndex(std::u16string_view name, bool presentOnly) const {
    if (!presentOnly)
        return m_ports.FindByName(name);
    int seen = 0;
    for (const CjdPort& port : m_ports.m_ports) {
        if (port.m_record.present == 0)
            continue;
        if (port.GetName().EqualsNoCase(name))
            return seen;
        ++seen;
    }
    return -1;
}

// --- CjeFaceInfoVector --------------------------------------------------------------------------

bool CjeFaceInfoVector::ReadFromDriver(const CjeDriverBase& driver) {
    // Asks for type 0, 1, 2 and so on until the driver refuses. n counts answers and not kept
    // types, so types dropped by an exception use up the limit too. False means that a list had no
    // end; the types kept so far stay.
    for (int n = 0;; ++n) {
        FaceInfoRecord record;
        std::memset(&record, 0, sizeof record);
        InitFaceInfoRecord(&record);
        if (!driver.Command(DriverCommand::kDescribeFace, &record, 0, n))
            return true;
        const bool again = std::any_of(begin(), end(), [&](const CjeFaceInfo& face) {
            return face.m_record.interfaceId == record.interfaceId;
        });
        if (n == kMaxFaceTypes || again)
            return false;
        TerminateTexts(record);
        CjeFaceInfo face;
        face.m_record = record;
        face.m_picture = LoadPicture(record);
        // Stays true when an exception is caught, so that the loop goes on with the next type. A
        // port list without end stops the reading, but by then its type has been added with the
        // ports read so far.
        bool ended = true;
        try {
            ended = ReadPorts(driver, face);
            push_back(face);
        } catch (...) {
            // The type is left out; the ones after it are still read.
        }
        if (!ended)
            return false;
    }
}

bool CjeFaceInfoVector::RefreshPorts(const CjeDriverBase& driver) {
    // The lists are emptied and refilled in place. The remembered port goes back to 0 because an
    // index into the old list may mean another port in the new one. When a list does not end, the
    // types after it keep their old ports.
    for (CjeFaceInfo& face : *this) {
        face.m_ports.m_ports.clear();
        face.m_rememberedPort = 0;
        try {
            if (!ReadPorts(driver, face))
                return false;
        } catch (...) {
        }
    }
    return true;
}

// --- CjeDriverInfo ------------------------------------------------------------------------------

CjeDriverInfo::CjeDriverInfo() {
    std::memset(&m_handshake, 0, sizeof m_handshake);
}

CjeDriverInfo::~CjeDriverInfo() {
    m_driver.Unload();
}

// Uses a binding of its own, so m_driver stays unloaded and its count untouched until the first
// Acquire. The file is stored only once the library has answered its handshake; true says just
// that, even if the driver lists no types.
bool CjeDriverInfo::ReadFromFile(const CxxFileSpec& file) {
    CjeDriverBase binding;
    if (!binding.Load(file, m_handshake))
        return false;
    m_file = file;
    const bool ended = m_faces.ReadFromDriver(binding);
    binding.Unload();
    if (!ended)
        ReportListsWithoutEnd();
    return true;
}

// Loads the library at the first use and counts the users. Each pointer handed out needs one
// Release; null means that nothing was counted.
CjeDriver* CjeDriverInfo::Acquire() {
    if (!m_driver.IsLoaded()) {
        // Loading fills in a handshake again. It goes into a copy, so that the one read at
        // discovery, whose flags steer refresh and identification, stays as it was.
        DriverHandshakeRecord handshake = m_handshake;
        if (!m_driver.Load(m_file, handshake))
            return nullptr;
    }
    ++m_loadCount;
    return &m_driver;
}

// Only lowers the count and never unloads, so that a library can stay loaded between uses.
// UnloadIfUnused does the unloading.
int CjeDriverInfo::Release() {
    if (m_loadCount > 0)
        --m_loadCount;
    return m_loadCount;
}

void CjeDriverInfo::UnloadIfUnused() {
    // Without a loaded library no use can be outstanding, so a leftover count is dropped;
    // otherwise it would keep the next load from being unloaded.
    if (!m_driver.IsLoaded()) {
        m_loadCount = 0;
        return;
    }
    if (m_loadCount == 0)
        m_driver.Unload();
}

bool CjeDriverInfo::RefreshPorts() {
    CjeDriver* driver = Acquire();
    if (!driver)
        return false;
    // The type list itself keeps its size and order here, so interface indexes held elsewhere
    // still fit; port indexes may not.
    const bool ended = m_faces.RefreshPorts(*driver);
    Release();
    UnloadIfUnused();
    if (!ended)
        ReportListsWithoutEnd();
    return true;
}

int CjeDriverInfo::FindFaceById(const FaceInfoRecord& faceInfo) const {
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i].m_record.interfaceId == faceInfo.interfaceId)
            return static_cast<int>(i);
    return -1;
}

// --- CjeDrivers: the list -----------------------------------------------------------------------

CjeDrivers::CjeDrivers() = default;

CjeDrivers::~CjeDrivers() = default;

void CjeDrivers::Clear() {
    // Points into m_drivers, so it is cleared before the drivers are destroyed. Pass -1 means that
    // no scan is running.
    m_scanDriver = nullptr;
    m_pass.store(-1, std::memory_order_release);
    m_position.store(0, std::memory_order_release);
    m_drivers.clear();
    m_exampleDriver.reset();
}

bool CjeDrivers::Discover() {
    CxxFileSpec folder;
    folder.SetFromMessage(IDS_DRIVERS_FOLDER);
    return DiscoverIn(folder);
}

bool CjeDrivers::DiscoverIn(const CxxFileSpec& folder) {
    Clear();
    try {
        const fs::path root = fs::path(folder.GetNativePath()).lexically_normal();
        std::error_code error;
        const fs::path realRoot = fs::canonical(root, error);
        if (!error) {
            // Only the sub-folders: a library lying in the Drivers folder itself is not one.
            CxxFileSpecVector folders;
            folders.FindFiles(folder, true, false, true);
            for (const CxxFileSpec& sub : folders) {
                const fs::path path = fs::path(sub.GetNativePath()).lexically_normal();
                if (!IsRealFolder(root, realRoot, path))
                    continue;
                CxxFileSpecVector libraries;
                libraries.AddMatchingFiles(sub, u"*.so");
                for (const CxxFileSpec& library : libraries)
                    if (LiesInside(realRoot, fs::path(library.GetNativePath())))
                        AddDriverFile(library);
            }
        }
    } catch (...) {
        // What was found so far stays.
    }
    // Appended after all other drivers, so its types take the highest interface indexes and index
    // 0 falls to another driver whenever one lists a type. If the append throws, the reset below
    // frees it.
    if (m_exampleDriver && m_exampleDriver->FaceCount() > 0) {
        try {
            m_drivers.push_back(std::move(m_exampleDriver));
        } catch (...) {
        }
    }
    m_exampleDriver.reset();
    return true;
}

bool CjeDrivers::AddDriverFile(const CxxFileSpec& file) {
    auto info = std::make_unique<CjeDriverInfo>();
    if (!info->ReadFromFile(file))
        return false;
    try {
        // The count is tested first because a driver may list no types; such a driver is still
        // kept in the list. A second library whose first type has this ID replaces the one held so
        // far.
        if (info->FaceCount() > 0 && info->m_faces[0].m_record.interfaceId == 7)
            m_exampleDriver = std::move(info);
        else
            m_drivers.push_back(std::move(info));
    } catch (...) {
    }
    return true;
}

int CjeDrivers::GetFaceCount() const {
    int count = 0;
    for (const auto& driver : m_drivers)
        count += driver->FaceCount();
    return count;
}

// Walks the drivers, first being the index of each one's first type. With drivers of 2 and 3
// types, index 3 is past the first (0 to 1) and falls in the second (2 to 4), giving driver 1,
// type 1. An index out of range sets both outputs to 0.
bool CjeDrivers::Locate(int index, int& driverIndex, int& faceIndex) const {
    if (index >= 0) {
        int first = 0;
        for (std::size_t d = 0; d < m_drivers.size(); ++d) {
            const int count = m_drivers[d]->FaceCount();
            if (index < first + count) {
                driverIndex = static_cast<int>(d);
                faceIndex = index - first;
                return true;
            }
            first += count;
        }
    }
    driverIndex = 0;
    faceIndex = 0;
    return false;
}

// An index out of range ends up at the first type of the first driver, because Locate answers 0
// and 0. With no drivers, or no types in the first, at() throws, so callers check GetFaceCount
// first.
CjeFaceInfo& CjeDrivers::GetFaceInfoAt(int index) {
    int d = 0;
    int f = 0;
    Locate(index, d, f);
    return m_drivers.at(static_cast<std::size_t>(d))->m_faces.at(static_cast<std::size_t>(f));
}

CjeDriverInfo& CjeDrivers::GetDriverInfoForFace(int index) {
    int d = 0;
    int f = 0;
    Locate(index, d, f);
    return *m_drivers.at(static_cast<std::size_t>(d));
}

// The reverse of Locate: types of earlier drivers plus the place within the driver. Only the
// interface ID is compared, and the first match wins.
int CjeDrivers::FindFaceIndex(const FaceInfoRecord& faceInfo) const {
    int first = 0;
    for (const auto& driver : m_drivers) {
        const int i = driver->FindFaceById(faceInfo);
        if (i >= 0)
            return first + i;
        first += driver->FaceCount();
    }
    return -1;
}

// A bad interface index touches nothing. Otherwise the interface fields and outPorts are set
// before the port is tried, so false can leave a new interface beside the old port. outPorts
// points into the driver list and is good until the next Clear.
bool CjeDrivers::GetFaceSpecWithPort(CjeFaceSpec& spec, CjdPortVector** outPorts, int faceIndex,
                                     int portIndex, bool presentOnly) {
    if (faceIndex < 0 || faceIndex >= GetFaceCount())
        return false;
    CjeFaceInfo& face = GetFaceInfoAt(faceIndex);
    CjeDriverInfo& driver = GetDriverInfoForFace(faceIndex);
    spec.m_faceInfo = face.m_record;
    spec.m_driverFile = driver.m_file;
    spec.m_handshake = driver.m_handshake;
    if (outPorts)
        *outPorts = &face.m_ports;
    return face.CopyPort(portIndex, spec.m_port, presentOnly);
}

bool CjeDrivers::GetFaceSpecAt(CjeFaceSpec& spec, CjdPortVector** outPorts, int faceIndex) {
    if (faceIndex < 0 || faceIndex >= GetFaceCount())
        return false;
    CjeFaceInfo& face = GetFaceInfoAt(faceIndex);
    const int count = static_cast<int>(face.m_ports.Count());
    // The port is chosen by the name already in spec, then by the remembered index if it fits the
    // list, then as 0. With two ports and a remembered index of 3, the choice is 0. The name has
    // to be read before the call below overwrites spec's port.
    int port = face.m_ports.FindByName(RecordText(spec.m_port.name));
    if (port < 0)
        port = face.m_rememberedPort >= 0 && face.m_rememberedPort < count ? face.m_rememberedPort : 0;
    // The call fails for want of a port, but it fills in the interface, driver file and handshake;
    // the port is then set to its initial state so that no port of another interface lingers.
    if (count == 0) {
        GetFaceSpecWithPort(spec, outPorts, faceIndex, 0, false);
        InitPortRecord(&spec.m_port);
        return false;
    }
    return GetFaceSpecWithPort(spec, outPorts, faceIndex, port, false);
}

bool CjeDrivers::SelectFaceSpec(CjeFaceSpec& spec) {
    if (GetFaceCount() == 0) {
        std::memset(&spec.m_handshake, 0, sizeof spec.m_handshake);
        InitFaceInfoRecord(&spec.m_faceInfo);
        InitPortRecord(&spec.m_port);
        return false;
    }
    // A choice whose interface no driver offers any more falls back on the first one in the list.
    int index = FindFaceIndex(spec.m_faceInfo);
    if (index < 0)
        index = 0;
    return GetFaceSpecAt(spec, nullptr, index);
}

// Changes only the outputs, never spec. With presentOnly the port index counts present ports alone
// and must not be used on the full list in outPorts; GetFaceSpecWithPort takes it with the same
// flag.
bool CjeDrivers::FindFaceSpec(const CjeFaceSpec& spec, CjdPortVector** outPorts, int& outFaceIndex,
                              int& outPortIndex, bool presentOnly) {
    outFaceIndex = FindFaceIndex(spec.m_faceInfo);
    if (outFaceIndex < 0) {
        if (outPorts)
            *outPorts = nullptr;
        outPortIndex = -1;
        return false;
    }
    CjeFaceInfo& face = GetFaceInfoAt(outFaceIndex);
    if (outPorts)
        *outPorts = &face.m_ports;
    outPortIndex = face.FindPortIndex(RecordText(spec.m_port.name), presentOnly);
    return outPortIndex >= 0;
}

// The index is stored for every type that has a port of this name, in all drivers, so that
// switching to another interface can keep the port. Types without such a port keep what they
// remembered.
bool CjeDrivers::RememberPort(const CjeFaceSpec& spec) {
    const std::u16string_view name = RecordText(spec.m_port.name);
    for (auto& driver : m_drivers)
        for (CjeFaceInfo& face : driver->m_faces) {
            const int index = face.m_ports.FindByName(name);
            if (index >= 0)
                face.m_rememberedPort = index;
        }
    return true;
}

bool CjeDrivers::RefreshPorts() {
    // Drivers without this bit in their handshake flags keep the ports they have. One that cannot
    // be loaded is passed over and does not change the answer.
    for (auto& driver : m_drivers)
        if (driver->m_handshake.flags & 2)
            driver->RefreshPorts();
    return true;
}

// --- CjeDrivers: identification -----------------------------------------------------------------

CjeDriverInfo* CjeDrivers::GetByKindPriority(int position) {
    // Positions go first to the drivers offering an ID of kIdentifyOrder, in that order, then to
    // drivers with none of them, in list order. An ID that no driver offers takes up no position,
    // so there are no gaps.
    if (position < 0 || position >= kIdentifyOrderCount)
        return nullptr;
    int count = 0;
    for (std::int32_t id : kIdentifyOrder) {
        FaceInfoRecord wanted;
        // Only the ID is filled in, as FindFaceById reads nothing else of the record.
        wanted.interfaceId = id;
        for (auto& driver : m_drivers) {
            if (driver->FindFaceById(wanted) < 0)
                continue;
            if (count == position)
                return driver.get();
            ++count;
            break;
        }
    }
    for (auto& driver : m_drivers) {
        bool listed = false;
        for (const CjeFaceInfo& face : driver->m_faces)
            for (std::int32_t id : kIdentifyOrder)
                listed = listed || face.m_record.interfaceId == id;
        if (listed)
            continue;
        if (count == position)
            return driver.get();
        ++count;
    }
    return nullptr;
}

// Passes 0 to 2 are a running scan; -1 is none, and 3 is one that has ended.
bool CjeDrivers::IsScanning() const {
    const std::int32_t pass = GetPass();
    return pass >= 0 && pass <= 2;
}

bool CjeDrivers::StartIdentify() {
    if (m_drivers.empty()) {
        m_pass.store(-1, std::memory_order_release);
        return false;
    }
    for (auto& driver : m_drivers)
        for (CjeFaceInfo& face : driver->m_faces)
            for (CjdPort& port : face.m_ports.m_ports)
                port.m_identified = false;
    // The scan's record is two thirds of a megabyte that only a running scan reads: it is made
    // here and given back with the drivers, instead of weighing on every start.
    if (!m_scan)
        m_scan = std::make_unique<IdentifyScanRecord>();
    IdentifyScanRecord& scan = *m_scan;
    InitIdentifyScanRecord(&scan);
    CjdPortVector machine;
    machine.EnumerateAll();
    // The record has room for kSlots ports; further ports of the machine are left out of the scan.
    const std::size_t count = std::min<std::size_t>(machine.Count(), IdentifyScanRecord::kSlots);
    for (std::size_t i = 0; i < count; ++i) {
        scan.ports[i] = machine.At(i).m_record;
        scan.taken[i] = 0;
    }
    m_position.store(0, std::memory_order_release);
    // Has to be set before IdentifyNext, which searches only while a pass is running. If no driver
    // can take part, the search runs on to pass 3 and the answer is false.
    m_pass.store(0, std::memory_order_release);
    m_scanDriver = nullptr;
    IdentifyNext();
    return IsScanning();
}

// Looks from the current position for a driver that has the scan bit and can be loaded, and leaves
// it acquired for IdentifyStep. The scan ends early once something is found and findAll is 0, or
// when the found list is full. m_scan must exist.
void CjeDrivers::IdentifyNext() {
    const IdentifyScanRecord& scan = *m_scan;
    if ((scan.findAll == 0 && scan.foundCount > 0) || scan.foundCount >= IdentifyScanRecord::kSlots) {
        m_pass.store(3, std::memory_order_release);
        return;
    }
    while (IsScanning()) {
        CjeDriverInfo* driver = GetByKindPriority(GetPosition());
        if (driver && (driver->m_handshake.flags & 1) && driver->Acquire()) {
            m_scanDriver = driver;
            return;
        }
        Advance();
    }
}

// With three drivers the positions run 0, 1, 2, and then the pass goes up by one and the position
// back to 0. After pass 2 this gives 3, which ends the scan.
void CjeDrivers::Advance() {
    m_scanDriver = nullptr;
    std::int32_t position = GetPosition() + 1;
    if (position >= GetDriverCount()) {
        m_pass.store(GetPass() + 1, std::memory_order_release);
        position = 0;
    }
    m_position.store(position, std::memory_order_release);
}

// One call makes at most one driver's scan, so the caller can stop between steps. The answer tells
// whether to call again; after ReleaseAll it is false before the freed record is touched.
bool CjeDrivers::IdentifyStep() {
    if (!IsScanning())
        return false;
    if (m_scanDriver && GetByKindPriority(GetPosition())) {
        CjeDriverInfo& driver = *m_scanDriver;
        m_scan->pass = GetPass();
        driver.m_driver.Identify(*m_scan);
        CollectFound(driver);
        // Gives back the use taken by IdentifyNext. The library stays loaded, so the next pass
        // need not load it again.
        driver.Release();
        m_scanDriver = nullptr;
    }
    Advance();
    if (IsScanning())
        IdentifyNext();
    return IsScanning();
}

void CjeDrivers::CollectFound(CjeDriverInfo& driver) {
    IdentifyScanRecord& scan = *m_scan;
    // The count comes back from the driver, so it is clamped before it serves as a limit for the
    // arrays. Results of earlier steps are gone through again; those of other drivers' types are
    // skipped, and marking a port twice changes nothing.
    const int found = std::clamp(scan.foundCount, 0, kMaxFound);
    for (int i = 0; i < found; ++i) {
        const int face = driver.FindFaceById(scan.found[i]);
        if (face < 0)
            continue;
        CjdPortVector& ports = driver.m_faces[static_cast<std::size_t>(face)].m_ports;
        const int port = ports.FindByName(RecordText(scan.foundPorts[i].name));
        if (port < 0)
            continue;
        ports.At(static_cast<std::size_t>(port)).m_identified = true;
        MarkPortTaken(scan, scan.foundPorts[i]);
    }
}

// Must not run during a step, since it frees the record that the step works on. Libraries still
// acquired by others stay loaded, while the identified marks remain for FindFirstIdentified.
void CjeDrivers::ReleaseAll() {
    m_pass.store(-1, std::memory_order_release);
    // A worker told to stop between steps leaves the driver of the next step acquired; it
    // is given back here, or its library would stay loaded for the rest of the run.
    if (m_scanDriver)
        m_scanDriver->Release();
    m_scanDriver = nullptr;
    m_scan.reset();
    for (auto& driver : m_drivers)
        driver->UnloadIfUnused();
}

bool CjeDrivers::FindFirstIdentified(int& faceIndex, int& portIndex) {
    // Both arguments are also where the search starts, negative values counting as 0, and they
    // change only when a port is found.
    const int count = GetFaceCount();
    for (int f = std::max(faceIndex, 0); f < count; ++f) {
        const CjeFaceInfo& face = GetFaceInfoAt(f);
        for (int p = std::max(portIndex, 0); p < static_cast<int>(face.m_ports.Count()); ++p)
            if (face.m_ports.At(static_cast<std::size_t>(p)).m_identified) {
                faceIndex = f;
                portIndex = p;
                return true;
            }
    }
    return false;
}
