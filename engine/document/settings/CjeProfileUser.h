// The user's own choices in the profile: window fonts, the default timespan, the label
// style, the tool-bar size and the scope's sweep limit.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>

class CjeProfileUser {
public:
    static constexpr std::int32_t kDefaultLabel = 1;
    static constexpr std::int32_t kDefaultToolbarSize = 1;
    static constexpr std::int32_t kDefaultScopeMaxItems = 1001;
    static constexpr std::int32_t kMaxScopeMaxItems = 10001;

    CjeProfileUser();
    virtual ~CjeProfileUser();

    // Values missing from the profile keep what is set now. Tool-bar sizes 6 and 7, which
    // older versions stored, become 0 and 4; a sweep limit above the scope's maximum becomes
    // that maximum. Anything else is taken as stored.
    void Load();
    void Save() const;
    void Reset();

    CjeProfileFonts m_fonts;
    CjdTimespan m_timespan;
    // How names and units join in labels: 0 two blanks, 1 parentheses, 2 a slash.
    std::int32_t m_label = kDefaultLabel;
    std::int32_t m_scopeMaxItems = kDefaultScopeMaxItems;
    std::int32_t m_toolbarSize = kDefaultToolbarSize;
};
