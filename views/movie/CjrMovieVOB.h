// The visual objects of a movie: a plain rectangle (CjrMovieVOB) placed on the movie's world
// of 4096 by 4096 units, with its outline, selection handles, hit testing and the geometry
// that keeps it inside the world, and the arrays and lists that hold objects. The movie's
// own array (CjrMovieObjects) owns its objects; the other containers only point at them.
#pragma once

#include "platform/base/WinDef.h"

#include <cstdint>
#include <list>
#include <vector>

class CDC;
class CWnd;
class CaaLogicalPalette;
class CaaMedia;
class CaaMediaManager;
class CjrMovie;
class CjrvMovieRoot;
class CxxArchive;
class CxxDynamic;

// The movie's world: 96 units to the inch at zoom 1, right and bottom edges up to 4096.
constexpr int kMovieWorld = 4096;

// Normalises (left <= right, top <= bottom), in 64 bits so that no stored rectangle can
// overflow the subtraction.
RECT NormalizeMovieRect(const RECT& rect);

class CjrMovieVOB {
public:
    CjrMovieVOB() = default;
    CjrMovieVOB(const CjrMovieVOB&) = delete;
    CjrMovieVOB& operator=(const CjrMovieVOB&) = delete;
    virtual ~CjrMovieVOB() = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    virtual void SetNaturalSize();
    virtual void Draw(CDC* dc);
    // Mode 0 the outline; 1 and 2 the outline and the eight handles.
    virtual void DrawSelection(CDC* dc, int mode);
    virtual void BeginTrack();
    virtual void SetTrackRect(const RECT& rect, CjrvMovieRoot* view, CjrMovie* movie);
    virtual void MoveBy(SIZE offset, CjrvMovieRoot* view, CjrMovie* movie);
    virtual void SetHandle(int handle, int x, int y, CjrvMovieRoot* view, CjrMovie* movie);
    virtual void MoveHandleBy(int handle, int dx, int dy, CjrvMovieRoot* view, CjrMovie* movie);
    // Whether the point lies in the object; the handle under it, the squared distance to the
    // centre and whether drawing the object paints the pixel (with a device context).
    virtual bool HitTest(int x, int y, CDC* mapping, bool wantHandle, CDC* dc, int* outHandle,
                         double* outDistance, bool* outOnInk);
    virtual void NotifyChanged(CjrMovie* movie);
    virtual int GetHandleCount() const { return 8; }
    virtual POINT GetHandlePoint(int handle) const;
    virtual RECT GetHandleRect(int handle, CDC* mapping) const;
    virtual int GetHandleCursor(int handle) const;
    virtual bool Intersects(const RECT& rect) const;
    virtual bool IsInside(const RECT& rect) const;
    virtual bool ContainsPoint(POINT point) const;
    virtual bool IsVisible() const { return true; }
    virtual bool IsInExtent() const { return true; }
    virtual int GetInputsNeeded() const { return 0; }
    virtual void SetMediaContext(CaaMediaManager*) {}
    virtual void CollectColours(CaaLogicalPalette& palette);
    virtual void ResetCache() {}
    virtual bool UsesMedia(const CaaMedia*) const { return false; }
    virtual void RemoveMedia(CaaMedia*) {}
    virtual SIZE GetNaturalSize(int) const { return SIZE{0, 0}; }
    virtual SIZE GetFirstSize(int) const { return SIZE{0, 0}; }
    virtual void SetPictureOption(int) {}
    virtual void Refresh(CjrMovie*) {}
    virtual void Start(CjrMovie*) {}
    virtual void Stop(CjrMovie*) {}
    virtual void Tick(CjrMovie*) {}

    // Normalises, keeps the rectangle in the world and applies it (ApplyRect).
    void SetHomeRect(const RECT& rect);
    // Normalises, widens an empty side to 1 and shifts right and bottom into 1 ... 4096.
    void ApplyRect(const RECT& rect);

    bool IsChanged() const { return (m_flags & 1u) != 0; }
    void SetChanged(bool changed) { m_flags = changed ? (m_flags | 1u) : (m_flags & ~1u); }

    RECT m_rect{0, 0, 96, 96};
    RECT m_homeRect{0, 0, 96, 96};
    std::uint8_t m_moved = 0;
    std::uint8_t m_selected = 0;
    std::int32_t m_outlineColour = 0x02000000;
    std::uint32_t m_flags = 0;
};

class CjrMovieVOBArray : public std::vector<CjrMovieVOB*> {
public:
    CjrMovieVOBArray() = default;
    CjrMovieVOBArray(const CjrMovieVOBArray&) = delete;
    CjrMovieVOBArray& operator=(const CjrMovieVOBArray&) = delete;
    virtual ~CjrMovieVOBArray() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

protected:
    // Objects read by an owning array must be new to the stream.
    virtual bool OwnsObjects() const { return false; }
};

// The movie's objects in drawing order; deleted last first.
class CjrMovieObjects : public CjrMovieVOBArray {
public:
    CjrMovieObjects() = default;
    ~CjrMovieObjects() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void DeleteAll();

protected:
    bool OwnsObjects() const override { return true; }
};

class CjrMovieVOBList : public std::list<CjrMovieVOB*> {
public:
    CjrMovieVOBList() = default;
    CjrMovieVOBList(const CjrMovieVOBList&) = delete;
    CjrMovieVOBList& operator=(const CjrMovieVOBList&) = delete;
    virtual ~CjrMovieVOBList() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CjrMovieVOBSelection : public CjrMovieVOBList {
public:
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void Add(CjrMovieVOB* object);
    void Remove(CjrMovieVOB* object);
    void Clear();
};
