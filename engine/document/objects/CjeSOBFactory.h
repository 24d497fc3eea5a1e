// The kind-to-class table of the model-object factory: each class of model object
// registers the kind codes it is made for. Kinds 21 and 22 (variables whose kind changed)
// and codes outside 2 to 27 never get an object.
#pragma once

#include <functional>
#include <memory>

class CjeSOB;

using CjeSOBCreator = std::function<CjeSOB*()>;

// Registers (or with an empty creator removes) the creator of a kind; false for a kind
// that never gets an object. Returns the previous creator through `previous` when given.
bool CjeRegisterSOBKind(int kind, CjeSOBCreator creator, CjeSOBCreator* previous = nullptr);
// A new object of the kind's class, or null (no class, or the creator failed).
std::unique_ptr<CjeSOB> CjeMakeSOB(int kind);
