// The sensor icons: 26 small grey-level shapes (ten generic ones chosen by input number,
// then one per sensor quantity keyword) that the dialogs draw alpha-blended beside
// sensors and inputs. Loaded once per process from the bitmap resources; user-interface
// thread only.
#pragma once

#include "core/CxxTString.h"
#include "platform/gdi/CDC.h"

constexpr int kSensorIconCount = 26;
constexpr int kSensorGenericIcons = 10;

// The icon of a quantity keyword (any letter case); an unknown keyword gives the fallback
// when that is a generic icon (0 to 9), else 0.
int SensorIconFromQuantity(int fallback, const CxxTString& keyword);
// Loads the icons on the first call; later calls do nothing.
void LoadSensorIcons();
// The largest icon's size, never less than 20 x 20; loads the icons first.
CSize GetSensorIconSize();
// The icon centred in the rectangle at its own size; false for an index outside 0 to 25 or
// an icon that did not load.
bool DrawSensorIcon(CDC* dc, const RECT& rect, int index);
// The same, tinted by the button-shadow colour: the form buttons and disabled places use.
bool DrawSensorIconEx(CDC* dc, const RECT& rect, int index);
