/*
 * Gives the fixed answers that stand for having no source: the missing mark as value, a range of 0
 * to 100, one decimal, an empty name and empty units, while the setters discard what they are
 * given.
 */
#include "engine/document/channels/CjrSceneSource.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeMinMax.h"

CjrSceneSource::~CjrSceneSource() = default;

CxxDynamic& CjrSceneSource::Creator() {
    return CxxDynamicCreator<CjrSceneSource>::Instance("CjrSceneSource");
}

void CjrSceneSource::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

double CjrSceneSource::GetValue() {
    return kMissingValue;
}

double CjrSceneSource::GetUpper() {
    return 100.0;
}

double CjrSceneSource::GetLower() {
    return 0.0;
}

std::int32_t CjrSceneSource::GetColour() {
    return kNoColour;
}

std::int32_t CjrSceneSource::GetDecimals() {
    return 1;
}

void CjrSceneSource::GetName(CxxTString& text) {
    text.clear();
}

void CjrSceneSource::GetUnits(CxxTString& text) {
    text.clear();
}

double CjrSceneSource::AdjustValue(int, int, bool, bool) {
    return kMissingValue;
}

void CjrSceneSource::SetValue(double) {}

void CjrSceneSource::SetValueLive(double) {}

// Unlike GetName and GetUnits, this leaves both strings as the caller passed them.
void CjrSceneSource::GetTexts(CxxTString&, CxxTString&) {}
