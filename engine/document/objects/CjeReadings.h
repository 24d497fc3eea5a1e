// The readings of one moment as the logger holds them: one value per input of the interface,
// in the interface's order. The logger hands the frame down with each sensing item and every
// sensor channel takes its own input's value from it.
#pragma once

#include <cstddef>
#include <vector>

struct CjeReadings {
    std::vector<double> values;

    // False when the frame holds no reading of that input.
    bool ValueOf(int input, double& value) const {
        if (input < 0 || static_cast<std::size_t>(input) >= values.size())
            return false;
        value = values[static_cast<std::size_t>(input)];
        return true;
    }
};
