#include "drivers/example/none/CjdSensorInfo.h"

#include "core/CxxFileSpec.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxTextFile.h"
#include "drivers/example/CjdxGlobal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

bool CodeMatches(const SensorCode& sought, const SensorCode& defined) {
    return sought.code1 == defined.code1 && (sought.code2 == 0 || sought.code2 == defined.code2) &&
           (sought.code3 == 0 || sought.code3 == defined.code3);
}

// One definition line; false for a line short of a field or with an empty required one.
// `extended` is the twelve-field form, whose fourth field and two range values are read
// past (the range comes from axis0 and axis1 in both forms).
bool ReadDefinition(const CxxTString& line, CjdSensor& sensor, bool extended) {
    const int fields = extended ? 12 : 9;
    CxxTString f[12];
    for (int i = 0; i < fields; ++i)
        if (!line.GetTrimmedField(f[i], u',', i))
            return false;
    // name, code, then every number and the linear flag must be there; unit and class may
    // be empty.
    const int numbersFrom = extended ? 6 : 3;
    if (f[0].empty() || f[1].empty())
        return false;
    if (extended && f[3].empty())
        return false;
    for (int i = numbersFrom; i < numbersFrom + 5; ++i)
        if (f[i].empty())
            return false;
    sensor.Reset();
    sensor.SetName(f[0]);
    sensor.SetCode(CjdSensor::ParseCodeText(f[1]));
    sensor.SetUnit(f[2]);
    SensorCalibration c;
    c.axis0 = TextToDouble(f[numbersFrom]);
    c.axis1 = TextToDouble(f[numbersFrom + 1]);
    c.sig0 = TextToDouble(f[numbersFrom + 2]);
    c.sig1 = TextToDouble(f[numbersFrom + 3]);
    c.rangeMin = c.axis0;
    c.rangeMax = c.axis1;
    sensor.SetCalibration(c);
    sensor.SetLinear(f[numbersFrom + 4].EqualsNoCase(u"Y") ? 1 : 0);
    sensor.SetClassKeyword(f[numbersFrom + 5]);
    return true;
}

// The items of the list that answer one way a code can be sought, by key: a table of open
// addressing in one block, each key holding its one item in place and a list of its own only
// when several items share it. A long file enters four keys a line; with a node and a vector
// for each, allocating and freeing them cost more than reading the lines.
class ItemsByKey {
public:
    using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

    // The first item (in list order) under `key`, or -1.
    std::ptrdiff_t Front(const Key& key) const {
        const Slot* slot = Find(key);
        if (!slot)
            return -1;
        if (slot->shared != kNone) {
            const std::vector<std::size_t>& items = m_shared[slot->shared];
            return items.empty() ? -1 : static_cast<std::ptrdiff_t>(items.front());
        }
        return slot->count ? static_cast<std::ptrdiff_t>(slot->one) : -1;
    }

    void Insert(const Key& key, std::size_t index) {
        Slot& slot = Place(key);
        if (slot.shared != kNone) {
            std::vector<std::size_t>& items = m_shared[slot.shared];
            items.insert(std::lower_bound(items.begin(), items.end(), index), index);
        } else if (slot.count == 0) {
            slot.one = index;
            slot.count = 1;
        } else {
            slot.shared = m_shared.size();
            m_shared.push_back(slot.one < index ? std::vector<std::size_t>{slot.one, index}
                                                : std::vector<std::size_t>{index, slot.one});
        }
    }

    void Erase(const Key& key, std::size_t index) {
        const Slot* found = Find(key);
        if (!found)
            return;
        Slot& slot = m_slots[static_cast<std::size_t>(found - m_slots.data())];
        if (slot.shared != kNone) {
            std::vector<std::size_t>& items = m_shared[slot.shared];
            const auto at = std::lower_bound(items.begin(), items.end(), index);
            if (at != items.end() && *at == index)
                items.erase(at);
        } else if (slot.count && slot.one == index) {
            slot.count = 0;
        }
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Slot {
        Key key{};
        std::size_t one = 0;
        std::size_t shared = kNone; // the key's list in m_shared once two items share it
        std::uint32_t count = 0;    // 0 or 1 while the key has no list of its own
        bool used = false;
    };

    static std::size_t Hash(const Key& k) {
        const auto [a, b, c] = k;
        std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) ^
                          static_cast<std::uint32_t>(b) ^
                          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 16);
        // The finishing steps of splitmix64: every bit of the key reaches every bit.
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    const Slot* Find(const Key& key) const {
        if (m_slots.empty())
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot;
        }
    }

    // The key's slot, made when the key is new; the table stays at most half full.
    Slot& Place(const Key& key) {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                ++m_used;
                return slot;
            }
            if (slot.key == key)
                return slot;
        }
    }

    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t i = Hash(slot.key) & mask;
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::vector<std::size_t>> m_shared;
    std::size_t m_used = 0;
};

// The list being read, with the items that answer each way a code can be sought: by its
// first number alone, with the second, with the third, or with all three (a sought 0 matches
// anything). Each line then costs a few look-ups instead of a walk over the lines before it,
// and the list comes out as CjdSensorInfo::AddOrReplace, line by line, would leave it.
class DefinitionIndex {
public:
    explicit DefinitionIndex(CjdSenList& list) : m_list(list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            Enter(Code(i), i);
    }

    void AddOrReplace(const CjdSensor& sensor) {
        SensorCode sought;
        sensor.GetCode(sought);
        const std::ptrdiff_t answering = Answering(sought);
        if (answering < 0) {
            m_list.push_back(sensor);
            Enter(sought, m_list.size() - 1);
            return;
        }
        const auto found = static_cast<std::size_t>(answering);
        // The definition takes the line's code: its first number is the same (it matched),
        // the other two may change.
        Leave(Code(found), found);
        m_list[found] = sensor;
        Enter(sought, found);
    }

private:
    using Key = ItemsByKey::Key;

    SensorCode Code(std::size_t index) const {
        SensorCode code;
        m_list[index].GetCode(code);
        return code;
    }
    // The four keys under which a definition answers: a sought 0 is kept as 0 in the key.
    static std::array<Key, 4> Keys(const SensorCode& c) {
        return {Key{c.code1, 0, 0}, Key{c.code1, c.code2, 0}, Key{c.code1, 0, c.code3},
                Key{c.code1, c.code2, c.code3}};
    }
    std::array<ItemsByKey*, 4> Tables() { return {&m_byFirst, &m_bySecond, &m_byThird, &m_byAll}; }
    void Enter(const SensorCode& code, std::size_t index) {
        const std::array<Key, 4> keys = Keys(code);
        const std::array<ItemsByKey*, 4> tables = Tables();
        for (std::size_t t = 0; t < 4; ++t)
            tables[t]->Insert(keys[t], index);
    }
    void Leave(const SensorCode& code, std::size_t index) {
        const std::array<Key, 4> keys = Keys(code);
        const std::array<ItemsByKey*, 4> tables = Tables();
        for (std::size_t t = 0; t < 4; ++t)
            tables[t]->Erase(keys[t], index);
    }
    // The first item a sought code matches (CodeMatches), in list order, or -1.
    std::ptrdiff_t Answering(const SensorCode& sought) const {
        const ItemsByKey& table = sought.code2 == 0 ? (sought.code3 == 0 ? m_byFirst : m_byThird)
                                                    : (sought.code3 == 0 ? m_bySecond : m_byAll);
        return table.Front(Key{sought.code1, sought.code2, sought.code3});
    }

    CjdSenList& m_list;
    ItemsByKey m_byFirst;
    ItemsByKey m_bySecond;
    ItemsByKey m_byThird;
    ItemsByKey m_byAll;
};

void ReadLines(CxxTStringStream& stream, CjdSenList& into, bool extended) {
    CxxTString line;
    CjdSensor sensor;
    DefinitionIndex index(into);
    while (ReadWideLine(stream, line)) {
        if (!ReadDefinition(line, sensor, extended))
            return;
        index.AddOrReplace(sensor);
    }
}

} // namespace

CjdSensorInfo::~CjdSensorInfo() = default;

void CjdSensorInfo::Retain() {
    ++references;
}

void CjdSensorInfo::Release() {
    if (references <= 0)
        return;
    if (--references == 0)
        Unload();
}

bool CjdSensorInfo::GetSensors(void* buffer, std::int32_t* count) {
    Load(false);
    if (!list || !count)
        return false;
    if (!buffer) {
        *count = static_cast<std::int32_t>(list->size());
        return true;
    }
    if (*count < 0 || static_cast<std::size_t>(*count) > list->size())
        throw std::out_of_range("more sensor definitions asked for than the list holds");
    auto* blocks = static_cast<SensorBlock*>(buffer);
    for (std::int32_t i = 0; i < *count; ++i)
        (*list)[static_cast<std::size_t>(i)].GetBlock(blocks[i]);
    return true;
}

bool CjdSensorInfo::Identify(void* block) {
    if (!block)
        return false;
    CjdSensor sensor;
    SensorBlock copy;
    std::memcpy(&copy, block, sizeof copy);
    sensor.SetBlock(copy);
    SensorCode code;
    sensor.GetCode(code);
    const bool matched = FindAndApply(sensor, code);
    sensor.GetBlock(copy);
    std::memcpy(block, &copy, sizeof copy);
    return matched;
}

bool CjdSensorInfo::Load(bool force) {
    if (loaded && !force)
        return true;
    Unload();
    try {
        loaded = ReadFile();
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        Unload();
    return loaded;
}

bool CjdSensorInfo::ReadWith(void (*reader)(CxxTStringStream&, CjdSenList&)) {
    list.reset(new (std::nothrow) CjdSenList);
    if (!list)
        return false;
    const CjdxGlobal& global = CjdxGlobal::Get();
    CxxFileSpec file(global.ResolveDataFile(global.GetText(fileTextId)));
    CxxTStringStream text;
    if (!ReadTextFileUtf8(text, file))
        return false;
    reader(text, *list);
    return true;
}

bool CjdSensorInfo::ReadFile() {
    return ReadWith(&ReadNineFieldLines);
}

bool CjdSensorInfo::ReadFileExtended() {
    return ReadWith(&ReadTwelveFieldLines);
}

void CjdSensorInfo::Unload() {
    loaded = false;
    list.reset();
}

bool CjdSensorInfo::FindAndApply(CjdSensor& sensor, const SensorCode& code) {
    Load(false);
    if (!list) {
        sensor.Reset();
        sensor.SetCode(code);
        return false;
    }
    const int found = Find(*list, code);
    ApplyTo(*list, sensor, found < 0 ? 0 : found);
    return found >= 0;
}

void CjdSensorInfo::ReadNineFieldLines(CxxTStringStream& stream, CjdSenList& into) {
    ReadLines(stream, into, false);
}

void CjdSensorInfo::ReadTwelveFieldLines(CxxTStringStream& stream, CjdSenList& into) {
    ReadLines(stream, into, true);
}

int CjdSensorInfo::Find(const CjdSenList& sensors, const SensorCode& code) {
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        SensorCode defined;
        sensors[i].GetCode(defined);
        if (CodeMatches(code, defined))
            return static_cast<int>(i);
    }
    return -1;
}

void CjdSensorInfo::AddOrReplace(CjdSenList& sensors, const CjdSensor& sensor) {
    SensorCode code;
    sensor.GetCode(code);
    const int found = Find(sensors, code);
    if (found < 0)
        sensors.push_back(sensor);
    else
        sensors[static_cast<std::size_t>(found)] = sensor;
}

bool CjdSensorInfo::ApplyTo(const CjdSenList& sensors, CjdSensor& sensor, int index) {
    SensorCode code;
    sensor.GetCode(code);
    if (sensors.empty()) {
        sensor.Reset();
        sensor.SetCode(code);
        return false;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= sensors.size())
        index = 0;
    sensor.Assign(sensors[static_cast<std::size_t>(index)]);
    sensor.SetCode(code);
    return true;
}

CjdSensorInfo& SensorDefinitions() {
    static CjdSensorInfo info;
    return info;
}
