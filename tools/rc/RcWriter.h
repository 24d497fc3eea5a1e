#pragma once

#include "RcParser.h"

#include <string>

// The C++ source of the tables of a script; `function` names the function that
// returns the module.
std::string WriteResourceSource(const RcScript& script, const std::string& function);
