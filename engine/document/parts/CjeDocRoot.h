// The bases of the engine document's parts: CjeDocRoot for the parts the document owns
// (they get the document's update hints), CjeChRoot for the parts a channel owns (told of
// changes by their channel). Both only remember their owner and store it as a reference.
#pragma once

#include "engine/document/parts/CjeUpdateHint.h"

class CjeChannel;
class CjeDoc;
class CxxArchive;
class CxxDynamic;

class CjeDocRoot {
public:
    CjeDocRoot() = default;
    CjeDocRoot(const CjeDocRoot&) = delete;
    CjeDocRoot& operator=(const CjeDocRoot&) = delete;
    virtual ~CjeDocRoot();

    virtual void SetDoc(CjeDoc* doc);
    // Class version, then the document as a reference. A part is read inside its own
    // document, so the reference must name that document; anything else is damage.
    virtual void Serialize(CxxArchive& ar);
    virtual void OnUpdate(const CjeHintNote& note);
    // Whether OnUpdate acts on the two hints every recorded item sends (ItemOverwrite and
    // ItemRecorded). A recording sends them millions of times, so the document asks each
    // part once, when it makes it, and leaves those hints out for the parts that answer
    // false. The answer holds for the part's whole life; a part that says nothing hears them.
    virtual bool HearsItemHints() const { return true; }
    // What the part reads from the legacy trailer of an old document (loading only);
    // parts that stored nothing there read nothing.
    virtual void LoadTrailer(CxxArchive& ar, int kind);

    CjeDoc* GetDoc() const { return m_doc; }
    static CxxDynamic& Creator();

protected:
    // Loading a real part from a file an earlier program wrote with the neutral stand-in in
    // its place (the base's record alone): reads that record and answers true, and the part
    // then starts as a new one. False, having read nothing, when the part's own record
    // (`own`) follows or anything else does.
    bool ReadStandInRecord(CxxArchive& ar, const CxxDynamic& own);

    CjeDoc* m_doc = nullptr;
};

class CjeChRoot {
public:
    CjeChRoot() = default;
    CjeChRoot(const CjeChRoot&) = delete;
    CjeChRoot& operator=(const CjeChRoot&) = delete;
    virtual ~CjeChRoot();

    virtual void SetChannel(CjeChannel* channel);
    // Class version, then the channel as a reference; once attached, the reference must
    // name the channel it belongs to.
    virtual void Serialize(CxxArchive& ar);

    CjeChannel* GetChannel() const { return m_channel; }
    static CxxDynamic& Creator();

protected:
    CjeChannel* m_channel = nullptr;
};

// Writes the document as an object reference, or reads one that must resolve to
// `expected` (the document a part belongs to, or the document being read); a reference to
// anything else, a document object of its own included, fails the archive as damaged.
void CjeExchangeDocReference(CxxArchive& ar, CjeDoc*& doc, CjeDoc* expected);
