// The library's sensor definitions, read from "sensors.csv" in its base folder on first use
// and kept while any holder remains: copies for the host's sensor lists, and the completion
// of a sensor whose code an input or the host knows. One holder in the library.
//
// A sought code matches a definition when the first numbers are equal and each of the other
// two is 0 in the sought code or equal to the definition's.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRoot.h"
#include "engine/records/CjdSensor.h"

#include <cstdint>
#include <memory>

class CjdSensorInfo : public CjdRoot {
public:
    static constexpr UINT kFileTextId = 24117;

    ~CjdSensorInfo() override;

    // Holders: the release that brings the count from 1 to 0 unloads; a release at 0 does
    // nothing.
    void Retain();
    void Release();
    int GetReferences() const { return references; }

    // Null buffer: the number of definitions into *count; else the first *count definitions
    // as 648-byte sensor blocks. A count above the list is refused with std::out_of_range.
    virtual bool GetSensors(void* buffer, std::int32_t* count);
    // Completes the 648-byte block from the definition its code names (the first one when
    // none matches, keeping the code); true when one matched.
    virtual bool Identify(void* block);
    // Reads the file unless already loaded (or forced); a failed read leaves none.
    virtual bool Load(bool force);
    virtual bool ReadFile();
    // The twelve-field form; nothing in the library calls it.
    virtual bool ReadFileExtended();
    virtual void Unload();

    // The sensor becomes the definition its code names (the first when none matches),
    // keeping its code; true when one matched. Without definitions the sensor becomes a
    // new one keeping its code, and the result is false.
    bool FindAndApply(CjdSensor& sensor, const SensorCode& code);
    const CjdSenList* GetList() const { return list.get(); }

    // The nine-field lines of a text, each added or put over the definition its code
    // matches; reading stops quietly at the first line short of a field or with an empty
    // required one.
    static void ReadNineFieldLines(CxxTStringStream& stream, CjdSenList& into);
    static void ReadTwelveFieldLines(CxxTStringStream& stream, CjdSenList& into);

    // The operations on the list of definitions.
    static int Find(const CjdSenList& sensors, const SensorCode& code);
    static void AddOrReplace(CjdSenList& sensors, const CjdSensor& sensor);
    static bool ApplyTo(const CjdSenList& sensors, CjdSensor& sensor, int index);

    int references = 0;
    bool loaded = false;
    UINT fileTextId = kFileTextId;
    std::unique_ptr<CjdSenList> list;

private:
    bool ReadWith(void (*reader)(CxxTStringStream&, CjdSenList&));
};

// The library's one holder.
CjdSensorInfo& SensorDefinitions();
