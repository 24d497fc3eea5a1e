// A private copy of the built Krevane.so in a temporary folder with a data folder the test
// fills, loaded as the program loads a driver. Each copy is a file of its own, so every
// fixture gets a freshly started library whose base folder is its own "NULDEX".
#pragma once

#include "engine/records/CjdRecords.h"
#include "platform/system/SharedLibrary.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class KrevaneCopy {
public:
    KrevaneCopy() {
        std::filesystem::create_directories(Data());
        std::filesystem::copy_file(UPEX_KREVANE_PATH, m_dir.file("Krevane/Krevane.so"));
    }
    ~KrevaneCopy() { Unload(); }

    // The base folder of the copy.
    std::string Data() const { return m_dir.file("Krevane/NULDEX"); }
    // Writes a file below the base folder, making its folders.
    void Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = std::filesystem::path(Data()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    bool Load() {
        if (!m_library.Open(m_dir.file("Krevane/Krevane.so"))) {
            ADD_FAILURE() << m_library.LastError();
            return false;
        }
        m_entry = reinterpret_cast<DriverEntryFunction>(m_library.Symbol(kDriverEntryName));
        return m_entry != nullptr;
    }
    void Unload() {
        if (m_entry)
            m_entry(DriverCommand::kShutDown, nullptr, 0, 0);
        m_entry = nullptr;
        m_library.Close();
    }
    std::int32_t Call(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) const {
        return m_entry(code, p, a, b);
    }
    // Command 105 for port `index`; the name in `name`.
    std::int32_t PortName(int index, std::u16string& name) const {
        FaceInfoRecord info;
        InitFaceInfoRecord(&info);
        PortRecord port;
        InitPortRecord(&port);
        const std::int32_t result =
            Call(DriverCommand::kDescribePort, &info, reinterpret_cast<std::intptr_t>(&port), index);
        name = RecordText(port.name);
        return result;
    }
    // Command 106 on a port of that name.
    std::int32_t Open(const std::u16string& portName, FaceInfoRecord* info = nullptr) const {
        FaceInfoRecord own;
        InitFaceInfoRecord(&own);
        PortRecord port;
        InitPortRecord(&port);
        SetRecordText(port.name, portName);
        return Call(DriverCommand::kOpenFace, info ? info : &own, reinterpret_cast<std::intptr_t>(&port), 0);
    }

private:
    TempDir m_dir;
    SharedLibrary m_library;
    DriverEntryFunction m_entry = nullptr;
};
