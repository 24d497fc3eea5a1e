// Enhanced metafiles put together record by record with libuemf's record builders, an
// implementation independent of our own writer: the files stand for what other programs
// write, including records our writer never emits.
#pragma once

#include <uemf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

class EmfBuilder {
public:
    // The reference device is a 96-dpi screen of 960 x 960 pixels.
    explicit EmfBuilder(U_RECTL bounds = {0, 0, 99, 99}, U_RECTL frame = {0, 0, 2646, 2646}) {
        U_SIZEL device{960, 960}, mm{254, 254};
        Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, device, mm, 0));
    }
    // Takes the record built by a U_EMR..._set function (and frees it).
    EmfBuilder& Add(char* record) {
        if (record) {
            std::uint32_t size;
            std::memcpy(&size, record + 4, 4);
            m_bytes.insert(m_bytes.end(), record, record + size);
            std::free(record);
            ++m_records;
        }
        return *this;
    }
    // Raw bytes of a record made by hand (for damaged ones).
    EmfBuilder& AddRaw(const std::vector<std::uint8_t>& record) {
        m_bytes.insert(m_bytes.end(), record.begin(), record.end());
        ++m_records;
        return *this;
    }
    std::vector<std::uint8_t> Finish(std::uint16_t handles = 8) {
        const std::uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
        const auto* p = reinterpret_cast<const std::uint8_t*>(eof);
        std::vector<std::uint8_t> out = m_bytes;
        out.insert(out.end(), p, p + sizeof eof);
        const std::uint32_t bytes = static_cast<std::uint32_t>(out.size()), records = m_records + 1;
        std::memcpy(out.data() + 48, &bytes, 4);
        std::memcpy(out.data() + 52, &records, 4);
        std::memcpy(out.data() + 56, &handles, 2);
        return out;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_records = 0;
};
