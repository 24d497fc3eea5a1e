// The sensor-class table (GCLASS.CSV: class code, class name) and the unit table (GUNIT.CSV:
// unit code, unit text, sensor class, language), one copy per process, and the look-ups
// that label sensors and draw units. The engine globals load them at start and free them at
// exit; the driver host services answer drivers' questions through the same look-ups, on
// the user-interface thread.
//
// Class names compare without regard to case (they are the keywords of sensor definitions,
// typed by hand in drivers' tables); unit texts compare exactly, since "mm" and "Mm" differ.
// Every look-up walks its table from the start and answers false when the table is empty.
#pragma once

#include "core/CxxTString.h"

#include <cstddef>
#include <cstdint>

class CjeTextTable;

CjeTextTable& SensorClassTable();
CjeTextTable& UnitTable();

// Read the table files of the program data folder, named by the string table; a failure
// has shown the read error.
bool LoadSensorClassTable();
bool LoadUnitTable();
void FreeSensorClassTable();
void FreeUnitTable();

// The code of the first class row of that name; false with code 0 when there is none.
bool SensorClassIndex(std::u16string_view name, std::int32_t& code);
bool IsSensorClass(std::u16string_view name);
// out = the name as the table spells it (its first row with the same code); the name
// itself when unknown, then false.
bool SensorClassText(std::u16string_view name, CxxTString& out);
// out = the first name of the code, or "Unknown" and false.
bool GetSensorClassName(std::int32_t code, CxxTString& out);

// The code of the first unit row with that text whose class is empty or shares the class
// code of `className` (two classes missing from the class table share code 0); any class
// when `className` is empty. False with code 0 when none matches.
bool UnitTableLookup(std::int32_t& code, std::u16string_view unit, std::u16string_view className);
bool IsKnownUnitInClass(std::u16string_view unit, std::u16string_view className);
// The unit text of a code in the program's language: a row of that language, or of no
// language when the program's language is "ENG", else the code's first row; "%" and false
// without a row.
bool GetUnitText(std::int32_t code, CxxTString& out);
// out = the unit in the program's language when the table knows it, else the unit as given.
bool TranslateUnit(std::u16string_view unit, std::u16string_view className, CxxTString& out);

// The same look-ups for the driver boundary: null texts read as empty, `out` holds `size`
// characters with its terminator (nothing is written when size is 0).
bool SensorClassText(const char16_t* name, char16_t* out, std::size_t size);
bool GetSensorClassName(std::int32_t code, char16_t* out, std::size_t size);
bool GetUnitText(std::int32_t code, char16_t* out, std::size_t size);
bool TranslateUnit(const char16_t* unit, const char16_t* className, char16_t* out, std::size_t size);

// The graph drawing context's unit hook: non-zero when the unit table knows the text (the
// context then raises its digits as exponents); the second text is a class name or null.
int GraphUnitFormat(const char16_t* unit, const char16_t* className);
