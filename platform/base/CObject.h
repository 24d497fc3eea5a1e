// The framework's root class and its array of object pointers. CObject gives classes a
// virtual destructor and nothing else (run-time class information and persistence go
// through the program's own class registry, core/CxxDynamic.h). CObArray holds pointers
// it does not own, with the framework's index operations.
#pragma once

#include "platform/base/WinDef.h"

#include <vector>

class CObject {
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

class CObArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // Grows with null entries or shrinks (growBy is accepted for the interface's sake).
    void SetSize(INT_PTR size, INT_PTR growBy = -1) {
        (void)growBy;
        m_items.resize(size < 0 ? 0 : static_cast<std::size_t>(size), nullptr);
    }
    CObject* GetAt(INT_PTR i) const { return m_items.at(static_cast<std::size_t>(i)); }
    void SetAt(INT_PTR i, CObject* p) { m_items.at(static_cast<std::size_t>(i)) = p; }
    CObject*& ElementAt(INT_PTR i) { return m_items.at(static_cast<std::size_t>(i)); }
    CObject* operator[](INT_PTR i) const { return GetAt(i); }
    CObject*& operator[](INT_PTR i) { return ElementAt(i); }
    // Sets the entry, growing the array when the index is beyond its end.
    void SetAtGrow(INT_PTR i, CObject* p) {
        if (i >= GetSize())
            SetSize(i + 1);
        SetAt(i, p);
    }
    INT_PTR Add(CObject* p) {
        m_items.push_back(p);
        return GetSize() - 1;
    }
    void InsertAt(INT_PTR i, CObject* p, INT_PTR count = 1) {
        if (i > GetSize())
            SetSize(i);
        m_items.insert(m_items.begin() + i, static_cast<std::size_t>(count), p);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        auto first = m_items.begin() + i;
        m_items.erase(first, first + count);
    }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }

private:
    std::vector<CObject*> m_items;
};
