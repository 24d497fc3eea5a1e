// The binary object archive in which every document, movie, digits file and layout is
// stored: typed little-endian values, strings, and object graphs in which each object is
// written once and referred to by index afterwards. Derived archives move the bytes
// (CxxArchiveMFC over a file, CxxArchiveMem over memory); the format is the same.
#pragma once

#include "core/CxxDynamic.h"
#include "platform/base/WinDef.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class CxxTString;
class CxxUnitBlock;

// The framework's exception for an archive error code: a memory exception, a file
// exception for a damaged stream, an archive exception (bad index, bad schema, bad class,
// generic) for the rest. `fileName` names the file in the exception when there is one.
[[noreturn]] void CxxThrowArchiveError(int code, const std::u16string& fileName = {});

// What ReadObject knows of the object it handed out: its class (objects created by the
// archive), or the thrower of its static type (objects registered by value).
struct CxxReadObjectInfo {
    const CxxDynamic* creator = nullptr;
    void (*thrower)(void*) = nullptr;
    bool isNew = false;
};

class CxxArchive {
public:
    // Error codes of the object format (the error field and the argument of Raise).
    enum Error {
        kErrorNone = 0,
        kErrorMemory = 2,
        kErrorFormat = 3,    // a tag or header could not be moved, or names the wrong class
        kErrorBadObject = 4, // object reference beyond the table
        kErrorNotObject = 5, // object reference to an empty or class entry
        kErrorBadClassRef = 7,
        kErrorNotClass = 8,
        kErrorSchema = 9,    // version refused, or the index space is full
        kErrorBadClass = 10, // a class nobody registered, or an object of the wrong class
        kErrorTooDeep = 11   // objects nested deeper than a document can sensibly be
    };
    // Nesting of objects read inside objects; deeper streams are refused rather than
    // allowed to exhaust the stack.
    static constexpr int kMaxDepth = 2048;
    // Entries one container may claim without bytes behind them (trailing empty strings).
    static constexpr std::uint64_t kMaxEmptyEntries = 1u << 24;
    // Memory a read may take for what the file holds no bytes for: entries that cost no
    // bytes (missing values at the end of a store, null entries of an array) and room a
    // stored capacity asks for. A few bytes of heads can claim millions of them, and one
    // object holds several such counts, so checking each against the bytes left would let
    // a file of a few hundred bytes take hundreds of megabytes. The whole read shares one
    // budget instead: a fixed part, and a part for each byte the archive held when its read
    // began (a document's missing values cost far less than this beside its stored ones).
    static constexpr std::uint64_t kUnbackedBudgetBase = std::uint64_t{16} << 20;
    static constexpr std::uint64_t kUnbackedBudgetPerByte = 64;
    // What an entry without bytes is taken to cost where its reader does not say (a
    // pointer, a number or a string list's entry).
    static constexpr std::uint64_t kEmptyEntryMemory = 8;

    CxxArchive() = default;
    CxxArchive(const CxxArchive&) = delete;
    CxxArchive& operator=(const CxxArchive&) = delete;
    virtual ~CxxArchive();

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // --- byte transport (the base moves nothing and accepts everything) ---------------
    virtual void Reset();
    virtual std::size_t RawRead(void* buffer, std::size_t elementSize, std::size_t count);
    // The next bytes without moving on; how many were copied (the base looks at nothing).
    virtual std::size_t PeekRaw(void* buffer, std::size_t count);
    virtual std::size_t RawWrite(const void* buffer, std::size_t elementSize, std::size_t count);
    virtual void ReadOrFail(void* buffer, std::size_t elementSize, std::size_t count);
    virtual void WriteOrFail(const void* buffer, std::size_t elementSize, std::size_t count);
    // Turns an error code into the derived archive's exception; it must not return. The
    // base throws the framework's exception for the code (see CxxThrowArchiveError).
    virtual void Raise(int code);
    // The one way out of a failed read or write: records the code in the error field and
    // raises it, so that no caller can forget either half or carry on after it.
    [[noreturn]] void Fail(int code);
    // Bytes that can still be read, or UINT64_MAX when the transport cannot tell.
    virtual std::uint64_t BytesLeft() const;
    // Loading: bytes the transport has read ahead and not handed out yet (0 when it keeps
    // no buffer). A reader of a large block in pieces lets a piece end where they end, so
    // that the pieces after it go straight from the file to their place.
    std::size_t BytesReadAhead() const {
        return m_cursor.position ? *m_cursor.limit - *m_cursor.position : 0;
    }

    // --- object graph -----------------------------------------------------------------
    // First call of every Serialize: writes or checks the class header and returns the
    // version whose layout follows.
    int SerializeClass(CxxDynamic& creator);
    // Loading: whether the next record is the class's (its header follows, or the class was
    // read before and its headers are empty from then on); false when the bytes that follow
    // are anything else or cannot be looked at. Reads nothing.
    bool NextIsClass(const CxxDynamic& creator);
    // Writes the tag and, for a new object, its class and data. `object` is the address
    // of the most-derived object; `typeName` is its type's name. An object that cannot be
    // written (a class nobody registered, a stream that refuses the bytes) fails the
    // archive (Fail): a stream that went on without it would be saved as if complete.
    void WriteObject(const void* object, const char* typeName);
    // The same for a caller that recovers on purpose: false, with the code in the error
    // field, when the object's own tag or class cannot be written. What the object's data
    // throws is passed on.
    bool TryWriteObject(const void* object, const char* typeName);
    // Reads an object: null, an earlier one, or a new one owned by the caller. `accepts`
    // (when given) judges the class named by the object's tag or header before anything is
    // made or read: a class it refuses fails the read with kErrorBadClass. Any failure
    // fails the archive: the stream cannot be read on after a failed object.
    using ClassFilter = bool (*)(const CxxDynamic& creator);
    void ReadObject(void*& object, CxxReadObjectInfo* info = nullptr, ClassFilter accepts = nullptr);
    // The same, false with the code in the error field, for a caller that recovers: its
    // own tag, class or room; what the object's data throws is passed on.
    bool TryReadObject(void*& object, CxxReadObjectInfo* info = nullptr, ClassFilter accepts = nullptr);
    bool RegisterObject(const void* object);
    bool SeekToClass(const char* className);

    // --- objects met first where a reference stands (ArchiveReadReference) ---------------
    // A pointer that only refers to an object may still meet it first: the writer writes an
    // object where it is first met, and the reference to a channel can come before the list
    // that owns the channel. Such an object is kept as unclaimed until its owner reads it
    // (ClaimObject, with its most-derived address). Who met it decides what becomes of it,
    // never whether the read as a whole succeeded:
    // - met inside an object whose read fails, it goes with that object (nothing outside
    //   the failed object can point at it);
    // - met by a reader that stays (a part read by value, an object read whole), it is
    //   pointed at by what stays: the owner of what was read takes it (TakeUnclaimed,
    //   ArchiveTakeUnclaimed), so that it lives as long as those pointing at it;
    // - what no owner takes is destroyed when the archive goes while its read fails, or by
    //   DropUnclaimed, which also fails the archive; a reader calls it once its owners have
    //   all read and taken what is theirs.
    void NoteUnclaimedObject();
    // Destroys the object the last ReadObject created (ArchiveReadEarlier's refusal).
    void DestroyLastCreated();
    // False when the object was not waiting for an owner.
    bool ClaimObject(const void* object);
    void DropUnclaimed();
    // Destroys one unclaimed object whose owner never came; false when it was not waiting.
    bool DestroyUnclaimedObject(const void* object);
    bool HasUnclaimed() const { return !m_unclaimed.empty(); }
    // Hands each unclaimed object for which `take(pointer, creator)` answers true to the
    // caller, who owns it from then on.
    template <class Take>
    void TakeUnclaimed(Take take) {
        std::erase_if(m_unclaimed, [&](const Created& c) { return take(c.pointer, *c.creator); });
    }

    // --- typed values -----------------------------------------------------------------
    void WriteInt32(std::int32_t v) { WriteValue(&v, 4); }
    void WriteUInt32(std::uint32_t v) { WriteValue(&v, 4); }
    void WriteUInt16(std::uint16_t v) { WriteValue(&v, 2); }
    void WriteByte(std::uint8_t v) { WriteOrFail(&v, 1, 1); }
    void WriteDouble(double v) { WriteValue(&v, 8); }
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteRect(const RECT& r);
    void WriteTString(const CxxTString& s);
    void WriteSwapped(const void* buffer, std::size_t elementSize, std::size_t count);
    // Arrays of numbers in one transfer, the same bytes as value by value: readers and
    // writers of long series use these instead of a call per value. Counts read from the
    // stream are checked (CheckCount) before the array is allocated.
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void WriteArray(const T* values,
                                                                                  std::size_t count) {
        WriteSwapped(values, sizeof(T), count);
    }
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) void ReadArray(T* values,
                                                                                 std::size_t count) {
        ReadSwapped(values, sizeof(T), count);
    }

    std::int32_t ReadInt32() {
        std::int32_t v;
        ReadValue(&v, 4);
        return v;
    }
    std::uint32_t ReadUInt32() {
        std::uint32_t v;
        ReadValue(&v, 4);
        return v;
    }
    std::uint16_t ReadUInt16() {
        std::uint16_t v;
        ReadValue(&v, 2);
        return v;
    }
    std::uint8_t ReadByte() {
        std::uint8_t v;
        ReadValue(&v, 1);
        return v;
    }
    double ReadDouble() {
        double v;
        ReadValue(&v, 8);
        return v;
    }
    bool ReadBool() { return ReadByte() != 0; }
    RECT ReadRect();
    void ReadTString(CxxTString& s);
    // Appends the code units of one string in the string form to `out`. A string the
    // transport's buffer holds whole is taken from it at once; any other is read as its
    // length allows (in one piece when the data left vouches for it, else in pieces).
    void ReadStringUnits(std::u16string& out);
    void ReadStringUnits(CxxUnitBlock& out);
    void ReadSwapped(void* buffer, std::size_t elementSize, std::size_t count);
    // n raw bytes and a terminating zero after them (the buffer holds n + 1).
    bool ReadChars(char* buffer, std::size_t n);

    // --- one layout for both directions ----------------------------------------------
    // Reads the fields when loading and writes them when storing, in the order given: a
    // class whose stored layout is the same both ways names its fields once, so load and
    // store cannot drift apart. Each field keeps the stored form of its type (bool and
    // BYTE one byte, RECT four int32, a string its length-prefixed form, an object with
    // its own Serialize through that); a type without one does not compile.
    void Exchange(std::int32_t& v) { m_storing ? WriteInt32(v) : void(v = ReadInt32()); }
    void Exchange(std::uint32_t& v) { m_storing ? WriteUInt32(v) : void(v = ReadUInt32()); }
    void Exchange(std::uint16_t& v) { m_storing ? WriteUInt16(v) : void(v = ReadUInt16()); }
    void Exchange(std::uint8_t& v) { m_storing ? WriteByte(v) : void(v = ReadByte()); }
    void Exchange(double& v) { m_storing ? WriteDouble(v) : void(v = ReadDouble()); }
    void Exchange(bool& v) { m_storing ? WriteBool(v) : void(v = ReadBool()); }
    void Exchange(RECT& v) { m_storing ? WriteRect(v) : void(v = ReadRect()); }
    void Exchange(CxxTString& v);
    template <class T>
    requires requires(T& object, CxxArchive& ar) { object.Serialize(ar); }
    void Exchange(T& object) { object.Serialize(*this); }
    // Arrays of the number types above move in one transfer (the same bytes).
    template <class T>
    static constexpr bool kExchangedInBulk =
        std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
        std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, double>;
    template <class T, std::size_t N>
    void Exchange(T (&items)[N]) {
        if constexpr (kExchangedInBulk<T>) {
            m_storing ? WriteArray(items, N) : ReadArray(items, N);
        } else {
            for (T& item : items)
                Exchange(item);
        }
    }
    template <class T, std::size_t N>
    void Exchange(std::array<T, N>& items) {
        if constexpr (kExchangedInBulk<T>) {
            m_storing ? WriteArray(items.data(), N) : ReadArray(items.data(), N);
        } else {
            for (T& item : items)
                Exchange(item);
        }
    }
    template <class First, class Second, class... Rest>
    void Exchange(First& first, Second& second, Rest&... rest) {
        Exchange(first);
        Exchange(second);
        (Exchange(rest), ...);
    }

    // The length prefix of the string form (with or without the UTF-16 marker).
    void WriteStringLength(std::uint32_t length, bool utf16);
    std::uint32_t ReadStringLength(bool& utf16);

    // Refuse, with a format error, counts that the data left cannot hold: `count` items
    // of at least `minBytes` each (minBytes 0: items that cost no bytes, claimed from the
    // read's budget as ClaimUnbacked does, at kEmptyEntryMemory each). Call before anything
    // is allocated for them.
    void CheckCount(std::uint64_t count, std::uint64_t minBytes);
    void CheckBytesLeft(std::uint64_t bytes);
    // Loading: takes the memory of `count` entries of `memoryEach` bytes that the file
    // holds no bytes for from the read's budget, or refuses them with a format error when
    // they are more than kMaxEmptyEntries or the budget cannot cover them. Call before
    // anything is allocated for them.
    void ClaimUnbacked(std::uint64_t count, std::uint64_t memoryEach);
    // Loading: takes `bytes` of memory for room that only a hint asks for (a stored
    // capacity); false, with nothing taken, when the budget cannot spare it, and the
    // reader goes without the room.
    bool TryClaimUnbacked(std::uint64_t bytes);

    int GetError() const { return m_error; }
    void SetError(int code) { m_error = code; }

    bool m_storing = false;
    bool m_swapBytes = false;
    std::uint32_t m_growBy = 64;

protected:
    int m_error = 0;

    // A loading transport that reads ahead into a buffer of its own lends the buffer, its
    // read position and its end here. Small values are then taken straight from the buffer,
    // moving the transport's own position, so the two can never fall out of step. The
    // buffer must stay where it is for the archive's life; null when there is none.
    struct ReadCursor {
        const BYTE* buffer = nullptr;
        std::size_t* position = nullptr;
        const std::size_t* limit = nullptr;
    };
    ReadCursor m_cursor;

private:
    template <class Units>
    void ReadStringUnitsInto(Units& out);
    struct LoadEntry {
        void* pointer = nullptr;
        const CxxDynamic* creator = nullptr; // class entries: the class; objects: their class
        void (*thrower)(void*) = nullptr;    // objects registered by value: their static type
        bool isClass = false;
    };

    void WriteValue(const void* p, std::size_t size) {
        if (m_swapBytes && size > 1)
            WriteReversed(p, size);
        else
            WriteOrFail(p, size, 1);
    }
    // Inline, since documents are read value by value: a value the transport's buffer
    // holds is taken from it here, anything else goes through the transport.
    void ReadValue(void* p, std::size_t size) {
        if (m_cursor.position && *m_cursor.limit - *m_cursor.position >= size) {
            std::memcpy(p, m_cursor.buffer + *m_cursor.position, size);
            *m_cursor.position += size;
        } else {
            std::memset(p, 0, size);
            ReadOrFail(p, size, 1);
        }
        if (m_swapBytes && size > 1)
            Reverse(p, size);
    }
    void WriteReversed(const void* p, std::size_t size);
    static void Reverse(void* p, std::size_t size);
    // Takes `bytes` from the budget of memory without bytes behind it, set when the read
    // first looks at its tables or claims memory; false when it cannot.
    bool TakeUnbacked(std::uint64_t bytes);
    bool RawWriteValue(const void* p, std::size_t size);
    bool RawReadValue(void* p, std::size_t size);
    bool WriteClassHeader(const CxxDynamic& creator);
    bool ReadClassHeader(CxxDynamic*& creator, int& version);
    bool RecordClassVersion(const CxxDynamic& creator, int version);
    int RecordedVersion(const CxxDynamic& creator) const;
    bool AddStored(const void* key, std::uint32_t& index);
    bool AppendLoaded(const LoadEntry& entry);
    bool WriteIndexTag(std::uint32_t index, bool isClass);
    void EnsureTables();

    struct Created {
        void* pointer = nullptr;
        const CxxDynamic* creator = nullptr;
        std::uint64_t note = 0; // when it was noted unclaimed, counted from 0
    };
    // The object the last ReadObject created, and those met first at a reference.
    Created m_lastCreated;
    std::vector<Created> m_unclaimed;
    std::uint64_t m_notes = 0;
    void DestroyUnclaimed();
    // Destroys the unclaimed objects noted since `firstNote`: those met inside an object
    // whose read failed.
    void DestroyUnclaimedSince(std::uint64_t firstNote);
    // Exceptions under way when the archive was made: more when it goes means its use failed.
    int m_uncaughtAtStart = std::uncaught_exceptions();

    std::unique_ptr<std::vector<LoadEntry>> m_load;
    std::unique_ptr<std::unordered_map<const CxxDynamic*, std::uint32_t>> m_loadedClasses;
    std::unique_ptr<std::map<const void*, std::uint32_t>> m_store;
    std::unique_ptr<std::map<const CxxDynamic*, int>> m_versions;
    int m_depth = 0;
    bool m_unbackedSet = false;
    std::uint64_t m_unbackedLeft = 0;

    template <class T>
    friend bool ArchiveRegisterObject(CxxArchive& ar, T* object);
    template <class T>
    friend void ArchiveReadObjectPtr(CxxArchive& ar, T*& pointer, bool* isNew);
    bool RegisterLoaded(void* pointer, void (*thrower)(void*));
    void ForgetLoaded(const void* pointer);
};

// --- typed pointer helpers -------------------------------------------------------------

// Cache of "is an object thrown by this thrower a T, and at what offset": filled the first
// time a pair is met, so the exception that answers the question is thrown once per pair.
struct CxxUpcastKey {
    const void* source; // the creator, or the thrower of an object registered by value
    const std::type_info* target;
};
bool CxxLookupUpcast(const CxxUpcastKey& key, bool& isA, std::ptrdiff_t& offset);
void CxxStoreUpcast(const CxxUpcastKey& key, bool isA, std::ptrdiff_t offset);

template <class T>
const void* CxxMostDerived(const T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return p ? dynamic_cast<const void*>(p) : nullptr;
    else
        return p;
}

template <class T>
const char* CxxTypeNameOf(const T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return p ? typeid(*p).name() : typeid(T).name();
    else
        return typeid(T).name();
}

// Writes a pointer: null, a reference to an object already in the stream, or a new object.
// An object that cannot be written fails the archive (CxxArchive::WriteObject).
template <class T>
void ArchiveWriteObjectPtr(CxxArchive& ar, const T* pointer) {
    ar.WriteObject(CxxMostDerived(pointer), CxxTypeNameOf(pointer));
}

// An object written by value, so that later pointers to it are stored as references.
template <class T>
bool ArchiveRegisterObject(CxxArchive& ar, T* object) {
    if (ar.IsStoring())
        return ar.RegisterObject(CxxMostDerived(object));
    return ar.RegisterLoaded(const_cast<void*>(static_cast<const void*>(object)),
                             [](void* p) { throw static_cast<T*>(p); });
}

// Whether objects the creator makes are T's, asked of the class alone: the creator throws a
// null pointer of its class, which a handler for T* catches only when T is an accessible,
// unambiguous base. A refusal is cached; the offset of an accepted class needs an object.
template <class T>
bool CxxClassIsA(const CxxDynamic& creator) {
    CxxUpcastKey key{&creator, &typeid(T)};
    bool isA = false;
    std::ptrdiff_t offset = 0;
    if (CxxLookupUpcast(key, isA, offset))
        return isA;
    try {
        creator.ThrowTyped(nullptr);
    } catch (T*) {
        return true;
    } catch (...) {
    }
    CxxStoreUpcast(key, false, 0);
    return false;
}

// Reads a pointer of declared class T. The object read must be a T; anything else, and
// any failure of the object read, raises the archive's error: the stream cannot be read
// on after a failed object. `isNew` (when given) tells whether the object was created by
// this read, so that a reader that only expected a reference can take ownership of it.
template <class T>
void ArchiveReadObjectPtr(CxxArchive& ar, T*& pointer, bool* isNew) {
    pointer = nullptr;
    if (isNew)
        *isNew = false;
    void* raw = nullptr;
    CxxReadObjectInfo info;
    ar.ReadObject(raw, &info, &CxxClassIsA<T>);
    if (!raw)
        return;
    CxxUpcastKey key{info.creator ? static_cast<const void*>(info.creator)
                                  : reinterpret_cast<const void*>(info.thrower),
                     &typeid(T)};
    bool isA = false;
    std::ptrdiff_t offset = 0;
    if (!key.source || !CxxLookupUpcast(key, isA, offset)) {
        try {
            if (info.creator)
                info.creator->ThrowTyped(raw);
            else if (info.thrower)
                info.thrower(raw);
        } catch (T* typed) {
            isA = true;
            offset = reinterpret_cast<char*>(typed) - static_cast<char*>(raw);
        } catch (...) {
            isA = false;
        }
        if (key.source)
            CxxStoreUpcast(key, isA, offset);
    }
    if (!isA) {
        // A new object of the wrong class belongs to nobody: delete it.
        if (info.isNew && info.creator) {
            ar.ForgetLoaded(raw);
            info.creator->Destroy(raw);
        }
        ar.Fail(CxxArchive::kErrorBadClass);
    }
    pointer = reinterpret_cast<T*>(static_cast<char*>(raw) + offset);
    if (isNew)
        *isNew = info.isNew;
}

template <class T>
void ArchiveReadObjectPtr(CxxArchive& ar, T*& pointer) {
    ArchiveReadObjectPtr(ar, pointer, static_cast<bool*>(nullptr));
}

// Reads a pointer that only refers to an object of class T, owned elsewhere: null, an
// object read earlier, or one met here first that its owner's read must claim (see
// CxxArchive::ClaimObject); the reference never owns it.
template <class T>
void ArchiveReadReference(CxxArchive& ar, T*& pointer) {
    bool isNew = false;
    ArchiveReadObjectPtr(ar, pointer, &isNew);
    if (pointer && isNew)
        ar.NoteUnclaimedObject();
}

// Reads a pointer that refers to an object of class T which its owner always writes before
// any reference to it: null or an object read earlier. A new object there belongs to
// nobody: it is destroyed at once and the read fails as damaged.
template <class T>
void ArchiveReadEarlier(CxxArchive& ar, T*& pointer) {
    bool isNew = false;
    ArchiveReadObjectPtr(ar, pointer, &isNew);
    if (pointer && isNew) {
        pointer = nullptr;
        ar.DestroyLastCreated();
        ar.Fail(CxxArchive::kErrorFormat);
    }
}

// Takes from the archive every unclaimed object of class T (see CxxArchive::TakeUnclaimed):
// the caller owns them from then on.
template <class T>
std::vector<T*> ArchiveTakeUnclaimed(CxxArchive& ar) {
    std::vector<T*> taken;
    ar.TakeUnclaimed([&](void* pointer, const CxxDynamic& creator) {
        if (!CxxClassIsA<T>(creator))
            return false;
        T* typed = nullptr;
        try {
            creator.ThrowTyped(pointer);
        } catch (T* p) {
            typed = p;
        } catch (...) {
        }
        if (!typed)
            return false;
        taken.push_back(typed);
        return true;
    });
    return taken;
}

// Reads a pointer that the reader will own: null, or an object of class T new to the
// stream. A reference to an object read earlier would give that object a second owner,
// so it fails the stream as damaged.
template <class T>
std::unique_ptr<T> ArchiveReadOwnedPtr(CxxArchive& ar) {
    T* pointer = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, pointer, &isNew);
    if (pointer && !isNew)
        ar.Fail(CxxArchive::kErrorFormat);
    return std::unique_ptr<T>(pointer);
}

inline CxxArchive& operator<<(CxxArchive& ar, std::int32_t v) {
    ar.WriteInt32(v);
    return ar;
}
inline CxxArchive& operator<<(CxxArchive& ar, std::uint32_t v) {
    ar.WriteUInt32(v);
    return ar;
}
inline CxxArchive& operator<<(CxxArchive& ar, double v) {
    ar.WriteDouble(v);
    return ar;
}
inline CxxArchive& operator<<(CxxArchive& ar, bool v) {
    ar.WriteBool(v);
    return ar;
}
inline CxxArchive& operator<<(CxxArchive& ar, const RECT& v) {
    ar.WriteRect(v);
    return ar;
}
CxxArchive& operator<<(CxxArchive& ar, const CxxTString& v);
inline CxxArchive& operator>>(CxxArchive& ar, std::int32_t& v) {
    v = ar.ReadInt32();
    return ar;
}
inline CxxArchive& operator>>(CxxArchive& ar, std::uint32_t& v) {
    v = ar.ReadUInt32();
    return ar;
}
inline CxxArchive& operator>>(CxxArchive& ar, double& v) {
    v = ar.ReadDouble();
    return ar;
}
inline CxxArchive& operator>>(CxxArchive& ar, bool& v) {
    v = ar.ReadBool();
    return ar;
}
inline CxxArchive& operator>>(CxxArchive& ar, RECT& v) {
    v = ar.ReadRect();
    return ar;
}
CxxArchive& operator>>(CxxArchive& ar, CxxTString& v);
