// A channel's column in the Table: each channel holds its own by value.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>

class CjeChannel;
class CxxArchive;
class CxxDynamic;

class CjeTableColumn {
public:
    static constexpr std::uint8_t kSelected = 1;

    CjeTableColumn() = default;
    CjeTableColumn(const CjeTableColumn&) = delete;
    CjeTableColumn& operator=(const CjeTableColumn&) = delete;
    virtual ~CjeTableColumn();

    // From version 2 on the column stands in the archive's object table, so that the
    // column list can refer to it.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void SetChannel(CjeChannel* channel) { m_channel = channel; }
    CjeChannel* GetChannel() const { return m_channel; }
    bool IsSelected() const { return (m_flags & kSelected) != 0; }
    void SetSelected(bool on) { m_flags = on ? (m_flags | kSelected) : (m_flags & ~kSelected); }

    const CxxTString& GetReferencedName() const;
    const CxxTString& GetReferencedUnits() const;
    std::int32_t GetReferencedColour() const;
    bool IsTextColumn() const;

    std::uint8_t m_flags = 0;
    // Stored with the column; nothing in the document reads it.
    std::int32_t m_value = 0;

private:
    CjeChannel* m_channel = nullptr;
};
