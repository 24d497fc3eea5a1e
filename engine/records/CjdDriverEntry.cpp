#include "engine/records/CjdDriverEntry.h"

#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdHostCallback.h"

void StoreDriverResult(std::int32_t result) {
    if (CjdGlobal* global = CjdGlobal::Get())
        global->SetLastResult(result);
}

std::int32_t CjdDriverEntry::Call(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    if (!m_entry)
        return DriverResult::kNotBound;
    return m_entry(code, p, a, b);
}

bool CjdDriverEntry::Command(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    const std::int32_t result = Call(code, p, a, b);
    StoreDriverResult(result);
    return result == DriverResult::kSuccess;
}

bool CjdDriverEntry::Open(FaceInfoRecord& face, PortRecord& port) const {
    const std::int32_t result =
        Call(DriverCommand::kOpenFace, &face, reinterpret_cast<std::intptr_t>(&port), 0);
    StoreDriverResult(result);
    return !DriverResult::IsFailure(result);
}

void CjdDriverEntry::Idle() const {
    Call(DriverCommand::kIdle);
}

bool CjdDriverEntry::PollLink(FaceSessionRecord& session) const {
    return Call(DriverCommand::kPollLink, &session) == DriverResult::kSuccess;
}

bool CjdDriverEntry::SetHostCallback() const {
    return Command(DriverCommand::kSetHostCallback, reinterpret_cast<void*>(&HostCallback));
}
