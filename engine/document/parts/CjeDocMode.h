// What a document is set up for: the mode chooses the active logger and is stored in the
// document and in the profile as its number, so the values never change.
#pragma once

#include <cstdint>

enum class CjeDocMode : std::int32_t {
    Sensing = 0,
    Timing = 1,
    Modelling = 2,
    // Modelling over stored documents: the modeller runs as in Modelling, but a model run
    // asks no question before it recalculates.
    ModellingStored = 3,
};

// Both modelling modes make the modeller the active logger.
constexpr bool IsModellingDocMode(CjeDocMode mode) {
    return mode == CjeDocMode::Modelling || mode == CjeDocMode::ModellingStored;
}

// The mode of a stored or remembered number, or false when no mode has that number.
constexpr bool DocModeFromNumber(std::int32_t number, CjeDocMode& mode) {
    if (number < 0 || number > 3)
        return false;
    mode = static_cast<CjeDocMode>(number);
    return true;
}

constexpr std::int32_t DocModeNumber(CjeDocMode mode) {
    return static_cast<std::int32_t>(mode);
}
