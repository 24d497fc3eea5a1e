// The engine document: the parts of one open document, its items and logging mode, and
// the dispatch of update hints to the parts.
#pragma once

class CxxArchive;

class CjeDoc {
public:
    CjeDoc();
    CjeDoc(const CjeDoc&) = delete;
    CjeDoc& operator=(const CjeDoc&) = delete;
    virtual ~CjeDoc();

    virtual void Serialize(CxxArchive& ar);

    // The document whose stored form is being read, for the objects the archive creates
    // on the way: their stored document reference must name it.
    static CjeDoc* BeingRead();
    class ReadingScope {
    public:
        explicit ReadingScope(CjeDoc* doc);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        CjeDoc* m_previous;
    };
};
