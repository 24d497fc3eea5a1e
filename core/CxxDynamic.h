// The registry of persistent classes: one creator per class knows the name and versions
// under which the class is stored, makes new objects and lets them serialise themselves.
// The archive turns stored class names back into objects through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

class CxxArchive;
class CxxDynamic;

// Deletes an object through the creator that made it.
struct CxxDynamicDeleter {
    const CxxDynamic* creator = nullptr;
    void operator()(void* object) const;
};
// An object made by a creator, owned until it is handed over with release().
using CxxCreatedObject = std::unique_ptr<void, CxxDynamicDeleter>;

// The stored name and version bounds of every persistent class of the document format.
struct CxxClassVersion {
    const char* name;
    int current;
    int lowest;
};
// The whole table, and the entry for one name (null when the name is not in the format).
const CxxClassVersion* CxxClassTable(std::size_t& count);
const CxxClassVersion* CxxFindClassVersion(const char* name);

class CxxDynamic {
public:
    CxxDynamic(const CxxDynamic&) = delete;
    CxxDynamic& operator=(const CxxDynamic&) = delete;

    virtual const char* GetClassName() const = 0;
    virtual const char* GetTypeName() const = 0;
    virtual int GetCurrentVersion() const = 0;
    virtual int GetLowestVersion() const = 0;
    virtual bool AcceptsOtherVersions() const = 0;
    // A new default object, owned by the caller; null when memory runs out.
    virtual void* Create() const = 0;
    // False for a class whose objects are only made by their owner with what they need (the
    // engine document, made inside the framework document): a file never makes one.
    virtual bool IsMadeFromFiles() const { return true; }
    virtual void Serialize(CxxArchive& ar, void* object) const = 0;
    // Deletes an object that Create made.
    virtual void Destroy(void* object) const = 0;
    // Create, with the new object held until the caller hands it over; null when memory
    // runs out.
    CxxCreatedObject CreateOwned() const { return CxxCreatedObject(Create(), CxxDynamicDeleter{this}); }
    // Throws the object as a pointer to its own class, so that a catch clause for a
    // base class pointer can tell whether the object is one (see CxxArchive's pointer
    // helpers, which use it to refuse objects of the wrong class).
    [[noreturn]] virtual void ThrowTyped(void* object) const = 0;

    static CxxDynamic* FindByClassName(const char* name);
    static CxxDynamic* FindByTypeName(const char* name);
    static CxxDynamic* First();
    CxxDynamic* Next() const { return m_next; }

protected:
    CxxDynamic() = default;
    // Links the creator in front of the registry; called by the derived constructor,
    // when the answers of the virtual functions are available.
    void Link();
    virtual ~CxxDynamic();

private:
    CxxDynamic* m_next = nullptr;
    bool m_linked = false;
    std::string m_linkedClass;
    std::string m_linkedType;
};

inline void CxxDynamicDeleter::operator()(void* object) const {
    if (object)
        creator->Destroy(object);
}

// Creator of one persistent class T (with Serialize(CxxArchive&)); a T that is not default
// constructible is stored and referred to but never made from a file.
template <class T>
class CxxDynamicCreator : public CxxDynamic {
public:
    CxxDynamicCreator(const char* className, int current, int lowest)
        : m_className(className), m_current(current), m_lowest(lowest) {
        Link();
    }
    explicit CxxDynamicCreator(const CxxClassVersion& v) : CxxDynamicCreator(v.name, v.current, v.lowest) {}
    ~CxxDynamicCreator() override = default;

    // The one creator of T, made and registered on first use. The versions come from the
    // class table, so the format's version bounds are written down in one place.
    static CxxDynamicCreator& Instance(const char* className);

    const char* GetClassName() const override { return m_className; }
    const char* GetTypeName() const override { return typeid(T).name(); }
    int GetCurrentVersion() const override { return m_current; }
    int GetLowestVersion() const override { return m_lowest; }
    bool AcceptsOtherVersions() const override { return true; }
    void* Create() const override {
        if constexpr (std::is_default_constructible_v<T>) {
            try {
                return new T();
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        } else {
            return nullptr;
        }
    }
    bool IsMadeFromFiles() const override { return std::is_default_constructible_v<T>; }
    void Serialize(CxxArchive& ar, void* object) const override { static_cast<T*>(object)->Serialize(ar); }
    void Destroy(void* object) const override { delete static_cast<T*>(object); }
    [[noreturn]] void ThrowTyped(void* object) const override { throw static_cast<T*>(object); }

private:
    const char* m_className;
    int m_current;
    int m_lowest;
};

// The table entry of a name; a name the format does not know is a programming error
// that stops the program at its first use.
const CxxClassVersion& CxxRequireClassVersion(const char* className);

template <class T>
CxxDynamicCreator<T>& CxxDynamicCreator<T>::Instance(const char* className) {
    static CxxDynamicCreator<T> creator(CxxRequireClassVersion(className));
    return creator;
}
