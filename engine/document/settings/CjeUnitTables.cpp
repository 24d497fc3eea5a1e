/*
 * Answers look-ups of sensor classes and units from two text tables shared by the whole program.
 * Both are empty until their load functions have run and again once freed; searches then find
 * nothing and leave their fallback results. Each search walks the rows from the top with a new
 * Reader, so its cost grows with the table. Translating a name takes two steps, from the name to a
 * code and from the code to the text to show. The overloads that take a buffer wrap the string
 * ones.
 */
#include "engine/document/settings/CjeUnitTables.h"

#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/document/settings/CjeTextTable.h"
#include "resources/resource.h"

namespace {

constexpr int kClassFields = 2; // code, name
constexpr int kUnitFields = 4;  // code, unit, class, language

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (CxxToLower(a[i]) != CxxToLower(b[i]))
            return false;
    return true;
}

bool LoadTable(CjeTextTable& table, UINT fileNameId) {
    CxxFileSpec file;
    file.SetFromMessage(fileNameId);
    return table.Load(file);
}

std::u16string_view Text(const char16_t* text) {
    // A null pointer counts as empty text, because a string view must not be built from null.
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool CopyOut(bool result, const CxxTString& text, char16_t* out, std::size_t size) {
    // Without a buffer or with size 0 nothing is copied, which also keeps size - 1 from wrapping
    // round. The caller still learns whether the look-up succeeded.
    if (out && size > 0)
        CopyTextN(out, text.c_str(), size - 1);
    return result;
}

} // namespace

CjeTextTable& SensorClassTable() {
    // Built at the first call, so the table exists whenever it is asked for.
    static CjeTextTable table;
    return table;
}

CjeTextTable& UnitTable() {
    static CjeTextTable table;
    return table;
}

bool LoadSensorClassTable() {
    return LoadTable(SensorClassTable(), IDS_SENSOR_CLASS_FILE);
}

bool LoadUnitTable() {
    return LoadTable(UnitTable(), IDS_UNIT_FILE);
}

void FreeSensorClassTable() {
    SensorClassTable().Free();
}

void FreeUnitTable() {
    UnitTable().Free();
}

bool SensorClassIndex(std::u16string_view name, std::int32_t& code) {
    // Cleared before the search, so a caller that ignores the answer, as UnitTableLookup does,
    // gets 0 for an unknown name.
    code = 0;
    CjeTextTable::Reader row(SensorClassTable(), kClassFields);
    while (row.Next()) {
        if (EqualNoCase(row.Field(1), name)) {
            code = row.Code();
            return true;
        }
    }
    return false;
}

bool IsSensorClass(std::u16string_view name) {
    std::int32_t code;
    return SensorClassIndex(name, code);
}

// An unknown name comes back as it was given. A known one comes back as the first row with its
// code spells it: with the rows "5,Voltage" and "5,Tension", "tension" finds 5 and gives
// "Voltage".
bool SensorClassText(std::u16string_view name, CxxTString& out) {
    out = CxxTString(name);
    std::int32_t code;
    if (!SensorClassIndex(name, code))
        return false;
    GetSensorClassName(code, out);
    return true;
}

bool GetSensorClassName(std::int32_t code, CxxTString& out) {
    out = CxxMessages().GetText(IDS_UNKNOWN_SENSOR_CLASS);
    CjeTextTable::Reader row(SensorClassTable(), kClassFields);
    while (row.Next()) {
        if (row.Code() == code) {
            out = CxxTString(row.Field(1));
            return true;
        }
    }
    return false;
}

// Finds the first row whose unit and class both fit. The unit must match exactly, case included,
// since mV and MV are different units. An empty class, asked for or in the row, fits whatever the
// other side says; otherwise the classes are compared by code, so two names of one class agree.
bool UnitTableLookup(std::int32_t& code, std::u16string_view unit, std::u16string_view className) {
    code = 0;
    std::int32_t wantedClass = 0;
    if (!className.empty())
        SensorClassIndex(className, wantedClass);
    CjeTextTable::Reader row(UnitTable(), kUnitFields);
    while (row.Next()) {
        if (row.Field(1) != unit)
            continue;
        std::u16string_view rowClass = row.Field(2);
        bool matches = className.empty() || rowClass.empty();
        if (!matches) {
            std::int32_t rowCode = 0;
            SensorClassIndex(rowClass, rowCode);
            matches = rowCode == wantedClass;
        }
        if (matches) {
            code = row.Code();
            return true;
        }
    }
    return false;
}

bool IsKnownUnitInClass(std::u16string_view unit, std::u16string_view className) {
    std::int32_t code;
    return UnitTableLookup(code, unit, className);
}

// The percent text stands when no row has the code. A row in the program's language ends the
// search, and for English a row without a language does too. With the rows "4,s,,DEU" and
// "4,sec,", an English program passes the first and gives "sec"; one in a third language keeps "s"
// and still answers true.
bool GetUnitText(std::int32_t code, CxxTString& out) {
    out = CxxMessages().GetText(IDS_DRV_PERCENT);
    const CxxTString language = CxxMessages().GetText(IDS_PROGRAM_LANGUAGE);
    const bool english = language == u"ENG";
    bool found = false;
    CjeTextTable::Reader row(UnitTable(), kUnitFields);
    while (row.Next()) {
        if (row.Code() != code)
            continue;
        std::u16string_view rowLanguage = row.Field(3);
        if (rowLanguage == language || (english && rowLanguage.empty())) {
            out = CxxTString(row.Field(1));
            return true;
        }
        if (!found) {
            // Another language's text serves until a row of ours turns up.
            out = CxxTString(row.Field(1));
            found = true;
        }
    }
    return found;
}

bool TranslateUnit(std::u16string_view unit, std::u16string_view className, CxxTString& out) {
    out = CxxTString(unit);
    std::int32_t code;
    if (!UnitTableLookup(code, unit, className))
        return false;
    // The answer can be ignored, as the code has just come from a row of this same table.
    GetUnitText(code, out);
    return true;
}

bool SensorClassText(const char16_t* name, char16_t* out, std::size_t size) {
    CxxTString text;
    bool known = SensorClassText(Text(name), text);
    return CopyOut(known, text, out, size);
}

bool GetSensorClassName(std::int32_t code, char16_t* out, std::size_t size) {
    CxxTString text;
    bool found = GetSensorClassName(code, text);
    return CopyOut(found, text, out, size);
}

bool GetUnitText(std::int32_t code, char16_t* out, std::size_t size) {
    CxxTString text;
    bool found = GetUnitText(code, text);
    return CopyOut(found, text, out, size);
}

bool TranslateUnit(const char16_t* unit, const char16_t* className, char16_t* out, std::size_t size) {
    CxxTString text;
    bool known = TranslateUnit(Text(unit), Text(className), text);
    return CopyOut(known, text, out, size);
}

// Null pointers count as empty here, so a null class accepts the unit in whichever class it is
// listed.
int GraphUnitFormat(const char16_t* unit, const char16_t* className) {
    return IsKnownUnitInClass(Text(unit), Text(className)) ? 1 : 0;
}
