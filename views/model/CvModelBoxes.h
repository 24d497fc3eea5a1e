// The Model window's bar and graph boxes: boxes of model bars and model graphs that carry a
// scene. A bar binds one scene variable and a picture shown as an icon; a graph binds three
// scene variables to the three scales of a scene graph and keeps the graph's display
// settings and caption. Both are made only from files; the Model window draws them as
// plain boxes with the object's name.
#pragma once

#include "core/CxxFontSpec.h"
#include "engine/document/objects/CjeGroup.h"
#include "media/CaaPicIcon.h"
#include "views/model/CjrScene.h"
#include "views/model/CvModelVOB.h"

class CaaMedia;
class CaaPic;

class CvModelBar : public CvModelVOB {
public:
    CvModelBar();
    ~CvModelBar() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void DropFont() override;
    bool GetFlagB() const { return m_flagB; }
    CjrSceneSource* GetSource() const { return m_variable.GetSource(); }
    void SetPictureOption(int value);
    bool ShowsPicture(const CaaMedia* picture) const;
    void DropPicture(CaaMedia* picture);
    void SetIconFlag(bool value) { m_icon.m_ghosted = value; }
    // Passes a notification about a linked object to the scene variable; repaints when it
    // changed anything.
    virtual bool OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record);
    void SetPicture(CaaPic* picture);

    // --- what the bar's object asks ---
    bool ShowsChannel(const CjeSOB* channel) override;
    void RefreshChannel(CjeSOB* channel) override { DropChannel(channel); }
    bool UsesMedia(CaaMedia* media) override { return ShowsPicture(media); }
    void DropMedia(CaaMedia* media) override { DropPicture(media); }
    void DropChannel(CjeSOB* channel);

    CjrSceneVariable m_variable;
    bool m_flagA = false;
    bool m_flagB = true;
    std::int32_t m_barColour = 0x02C0C0C0;
    bool m_flagC = false;
    CaaPicIcon m_icon;
};

class CvModelGraph : public CvModelVOB {
public:
    CvModelGraph();
    ~CvModelGraph() override;
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool IsGraph() const { return true; }
    // Codes 0, 2 and 3 empty the graph's data; then the font goes and the box repaints.
    void ResetData(int code);
    virtual bool OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record);

    bool ShowsChannel(const CjeSOB* channel) override;
    void RefreshChannel(CjeSOB* channel) override { DropChannel(channel); }
    void DropChannel(CjeSOB* channel);

    bool m_option1 = true;
    bool m_option2 = true;
    bool m_option3 = true;
    bool m_option4 = true;
    bool m_option5 = false;
    std::int32_t m_mode = 2;
    CxxTString m_caption;
    bool m_option6 = false;
    std::int32_t m_value = 0;
    CjrSceneVariable m_variable3;
    CjrSceneVariable m_variable1;
    CjrSceneVariable m_variable2;
    CjrSceneGraphStd m_graph;
    CxxFontSpec m_font;
    std::int32_t m_state1 = 2147483647;
    std::int32_t m_state2 = 1;
    std::int32_t m_state3 = 0;
};
