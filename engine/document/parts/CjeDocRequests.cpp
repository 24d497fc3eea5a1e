/*
 * Breaks seconds down through the reentrant localtime_r; a failure yields a zeroed record.
 */
#include "engine/document/parts/CjeDocRequests.h"

std::tm CjeLocalTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    if (!localtime_r(&t, &out))
        out = std::tm{};
    return out;
}
