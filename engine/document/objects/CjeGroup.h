// The Model window's objects that hold no values: a group gathering variables, constants,
// formulae, rules and actions under one name, shown open or closed, and the engine side of
// the bar and graph boxes, which answer for the channels their boxes show.
#pragma once

#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"

class CaaMedia;
class CjeChannel;

class CjeGroup : public CjeSOB {
public:
    CjeGroup();
    ~CjeGroup() override;

    // Members read from a file stay only when they name this group as theirs.
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    const CxxTString& GetName() override { return m_name; }
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    CxxTString& GetValueLabel(CxxTString& text) override;
    void InitNew() override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::Group; }
    bool IsOpenGroup() const override { return m_open; }

    bool AddMember(CjeSOB* object);
    bool RemoveMember(CjeSOB* object);
    bool RemoveAll();
    bool OpenEditor();

    CjeSOBList& GetMembers() { return m_members; }
    void SetName(const CxxTString& name) { m_name = name; }

    bool m_open = true;

private:
    CxxTString m_name;
    CjeSOBList m_members;
};

// What the bar and graph boxes of the Model window answer for their engine objects.
class CjeModelBox : public CjeVisualObject {
public:
    virtual bool ShowsChannel(const CjeSOB* channel) = 0;
    // Lets go of the channel.
    virtual void RefreshChannel(CjeSOB* channel) = 0;
    virtual bool UsesMedia(CaaMedia*) { return false; }
    virtual void DropMedia(CaaMedia*) {}
};

class CjeMBar : public CjeSOB {
public:
    CjeMBar();
    ~CjeMBar() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::ModelBar; }
    bool UsesObject(CjeSOB* object) override;
    void DropReference(CjeSOB* object) override;
    bool UsesMedia(CaaMedia* media) override;
    void DropMedia(CaaMedia* media) override;

protected:
    CjeModelBox* Box() const;
};

class CjeMGraph : public CjeMBar {
public:
    CjeMGraph();
    ~CjeMGraph() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::ModelGraph; }
};
