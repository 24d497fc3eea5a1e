// The owner of the media items of one document or movie. It creates items of the right
// kind from a file or a resource, merges duplicates, hands out the application palette,
// lets items refer to one another and deletes the items nobody refers to. The document's
// media list and the movie's manager derive from it.
//
// CaaMediaList is the archived list inside the manager; CaaMediaArray an archived array of
// item pointers that holders keep in a fixed order (the frames of a movie object).
#pragma once

#include "media/CaaMedia.h"

#include <list>
#include <memory>
#include <vector>

class CaaLogicalPalette;
class CWnd;

class CaaMediaList : public std::list<CaaMedia*> {
public:
    CaaMediaList() = default;
    virtual ~CaaMediaList() = default;
    // Class header, a count and the items by reference; transient items (kind 6) and
    // null entries are left out when storing.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CaaMediaManager {
public:
    CaaMediaManager() = default;
    CaaMediaManager(const CaaMediaManager&) = delete;
    CaaMediaManager& operator=(const CaaMediaManager&) = delete;
    // The items are deleted by the owner's purge before, never here.
    virtual ~CaaMediaManager() = default;

    virtual void Serialize(CxxArchive& ar);
    // The holder lets go of an item: its pointer becomes null, the item stays listed.
    virtual void Release(CaaMedia*& item);
    // Deletes the unreferenced items that no listed item uses.
    virtual void DeleteUnused();
    virtual void DeleteUnusedOfType(std::uint32_t type);
    virtual bool IsUsed(const CaaMedia* item) const;
    virtual void ForgetEverywhere(CaaMedia* item);
    virtual CaaMedia* GetDefaultPicture();
    virtual CPalette* GetPalette();
    virtual CPalette* GetDrawPalette();
    virtual void DeletePalette();
    virtual void RebuildPalette();
    virtual void CollectColours(CaaLogicalPalette& palette);
    virtual void OnCollectColours(CaaLogicalPalette& palette);
    virtual void AddColours(CaaLogicalPalette& palette);
    // Tries the picture kinds in turn (draw file, JPEG, metafile, bitmap) on one read of
    // the file; null when pictures are not allowed or no kind reads it. The new item is
    // the caller's.
    virtual CaaMedia* CreateFromFile(const CxxFileSpec& spec, bool pictures, bool sounds);
    virtual CaaMedia* CreateFromResource(HMODULE module, UINT id, bool pictures);

    CaaMedia* AddPictureFile(const CxxFileSpec& spec);
    CaaMedia* CreateAndAdd(const CxxFileSpec& spec, bool pictures, bool sounds);
    CaaMedia* ImportMedia(CWnd* parent, bool pictures, bool sounds);
    // Takes the item (deleted when it cannot be listed); null then.
    CaaMedia* Add(CaaMedia* item);
    CaaMedia* Add(std::unique_ptr<CaaMedia> item);
    void Adopt(CaaMedia* item);
    // The listed item that shows the same content (the new one is deleted), else the new
    // item appended.
    CaaMedia* AddMerged(std::unique_ptr<CaaMedia> item);
    CaaMedia* FindEqual(const CaaMedia* item) const;
    CaaMedia* Remove(CaaMedia* item);
    // Deletes every unreferenced item after telling the others to forget it.
    void DeleteUnreferenced();
    // The owner's purge: deletes every item, whatever its count of references says; an item
    // that holds another forgets it first, so that none is left pointing at one deleted
    // before it.
    void DeleteAll();
    static void ImportFilter(bool pictures, bool sounds, CxxTString& out);

    static CxxDynamic& Creator();

    CaaMediaList m_list;

protected:
    bool IsListed(const CaaMedia* item) const;
    // Lists an item that is not listed yet.
    CaaMedia* Append(std::unique_ptr<CaaMedia> item);
    void DeleteUnusedWhere(bool (*match)(const CaaMedia*, std::uint32_t), std::uint32_t type);
};

class CaaMediaArray : public std::vector<CaaMedia*> {
public:
    CaaMediaArray() = default;
    CaaMediaArray(const CaaMediaArray&) = delete;
    // Releases the current elements, then takes the other array's pointers.
    CaaMediaArray& operator=(const CaaMediaArray& other);
    virtual ~CaaMediaArray() = default;

    // Class header, capacity, size, count of objects, then the objects (nulls included).
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void AddAllTo(CaaMediaManager& manager);
    int IndexOf(const CaaMedia* item, int start) const;
    int IndexOf(const CaaMedia* item) const { return IndexOf(item, 0); }
    void RemoveAll(const CaaMedia* item);
    void AddColours(CaaLogicalPalette& palette);
    // Hands owned elements back to their managers and deletes unowned unreferenced ones.
    void ReleaseAll();
};
