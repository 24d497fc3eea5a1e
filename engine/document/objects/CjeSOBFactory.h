// The kind-to-class table of the model-object factory: each class of model object
// registers the kinds it is made for. The variables whose kind changed (stepped and formula
// variables) and numbers that name no kind never get an object.
#pragma once

#include "engine/document/objects/CjeSOBKind.h"

#include <functional>
#include <memory>

class CjeSOB;

// Makes a new object of its kind's class, or null; the caller owns what it makes.
using CjeSOBCreator = std::function<std::unique_ptr<CjeSOB>()>;

// Registers (or with an empty creator removes) the creator of a kind; false for a kind
// that never gets an object. Returns the previous creator through `previous` when given.
bool CjeRegisterSOBKind(CjeSOBKind kind, CjeSOBCreator creator, CjeSOBCreator* previous = nullptr);
// A new object of the kind's class, or null (no class, or the creator failed).
std::unique_ptr<CjeSOB> CjeMakeSOB(CjeSOBKind kind);
