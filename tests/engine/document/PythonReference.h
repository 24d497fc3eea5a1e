// Expected numbers from an independent computation in Debian's python3 (numpy, scipy,
// fractions): the script prints one number a line, repr-exact.
#pragma once

#include "tests/common/TestSupport.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

inline std::string NumberArg(double v) {
    // Shortest round-trip form, free of the process locale.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

inline std::string NumbersArg(const std::vector<double>& values) {
    std::string text;
    for (double v : values) {
        if (!text.empty())
            text += ',';
        text += NumberArg(v);
    }
    return text;
}

// Runs the script with the arguments; false when it fails. Lines that are no number
// ("nan") come back as NaN.
inline bool RunPythonNumbers(const std::string& python, const std::string& script,
                             const std::vector<std::string>& args, std::vector<double>& out) {
    std::vector<std::string> argv{python, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string text;
    if (RunProgram(argv, &text) != 0)
        return false;
    out.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        double v = std::nan("");
        std::from_chars(line.data(), line.data() + line.size(), v);
        out.push_back(v);
    }
    return true;
}
