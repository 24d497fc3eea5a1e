/*
 * Stores the Model window's bar and graph boxes and ties them to channels and pictures. The bar
 * holds one scene variable and an icon, the graph three variables feeding the scales of its
 * standard graph. A channel is recognised by its scene source: dropping one becomes a link
 * notification with code 0, which the variables answer by letting go of a matching source. When a
 * variable reports that it was affected, the box marks its drawing as stale and invalidates
 * itself.
 */
#include "views/model/CvModelBoxes.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "media/CaaMediaManager.h"
#include "media/CaaPic.h"

namespace {

// The channel a scene source belongs to, written where the layout names it.
CjeChannel* ChannelOf(CjrSceneSource* source) {
    // A null source, or one of another kind, gives null, and null is then written, so the
    // channel's place in the stream is always filled.
    auto* scene = dynamic_cast<CjeSceneSource*>(source);
    return scene ? scene->GetChannel() : nullptr;
}

void WriteChannelOf(CxxArchive& ar, CjrSceneSource* source) {
    ArchiveWriteObjectPtr(ar, ChannelOf(source));
}

// The stored channel is only a reminder: the scene variable restores its own link.
void SkipChannel(CxxArchive& ar) {
    CjeChannel* channel = nullptr;
    ArchiveReadReference(ar, channel);
}

// Null when the object is no channel. The cast is needed because GetSceneSource is not const; the
// result serves only for comparing addresses.
const CjrSceneSource* SourceOfChannel(const CjeSOB* object) {
    auto* channel = dynamic_cast<const CjeChannel*>(object);
    return channel ? &const_cast<CjeChannel*>(channel)->GetSceneSource() : nullptr;
}

} // namespace

// ---- bar ----------------------------------------------------------------------------------

CvModelBar::CvModelBar() {
    m_backColour = 0x02FFFFFF;
    m_textColour = 0x02000000;
    m_frameColour = 0x02000000;
    SetRectNormalized(RECT{0, 0, 64, 48});
}

CvModelBar::~CvModelBar() {
    // The picture belongs to the document's media list, which outlives the box's claim.
    m_icon.SetSource(nullptr);
}

CxxDynamic& CvModelBar::Creator() {
    return CxxDynamicCreator<CvModelBar>::Instance("CvModelBar");
}

void CvModelBar::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CvModelVOB::Serialize(ar);
    if (ar.IsStoring()) {
        WriteChannelOf(ar, m_variable.GetSource());
        m_variable.Serialize(ar);
        ar.WriteBool(m_flagC);
        ar.WriteBool(m_flagA);
        ar.WriteBool(m_flagB);
        ar.WriteInt32(m_barColour);
        ArchiveWriteObjectPtr(ar, m_icon.GetSource());
        return;
    }
    // Loading follows the storing order exactly, with the flags as C, A, B.
    SkipChannel(ar);
    m_variable.Serialize(ar);
    m_flagC = ar.ReadBool();
    m_flagA = ar.ReadBool();
    m_flagB = ar.ReadBool();
    m_barColour = ar.ReadInt32();
    CaaPic* picture = nullptr;
    ArchiveReadReference(ar, picture);
    // SetPicture releases the picture now shown, so setting the same one again would give up a
    // claim still in use.
    if (picture != m_icon.GetSource())
        SetPicture(picture);
}

// The old picture is released through its owner, if it has one, before the icon is pointed at the
// new one. No claim is taken here for the new picture.
void CvModelBar::SetPicture(CaaPic* picture) {
    if (CaaPic* current = m_icon.GetSource()) {
        CaaMedia* media = current;
        if (current->m_owner)
            current->m_owner->Release(media);
    }
    m_icon.SetSource(picture);
}

void CvModelBar::DropFont() {
    m_icon.m_dirty = true;
}

void CvModelBar::SetPictureOption(int) {
    // The pictures this box shows take no option of their own.
}

// Null never counts as shown, even when the icon is empty, so DropPicture ignores it.
bool CvModelBar::ShowsPicture(const CaaMedia* picture) const {
    return picture && picture == m_icon.GetSource();
}

void CvModelBar::DropPicture(CaaMedia* picture) {
    if (!ShowsPicture(picture))
        return;
    SetPicture(nullptr);
}

// A callback that answers true to code 2 also leads to a redraw.
bool CvModelBar::OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record) {
    if (!m_variable.OnLinkNotify(object, code, record))
        return false;
    m_icon.m_dirty = true;
    Invalidate(nullptr);
    return true;
}

bool CvModelBar::ShowsChannel(const CjeSOB* channel) {
    const CjrSceneSource* source = SourceOfChannel(channel);
    return source && source == m_variable.GetSource();
}

void CvModelBar::DropChannel(CjeSOB* channel) {
    if (const CjrSceneSource* source = SourceOfChannel(channel))
        OnLinkNotify(source, 0, nullptr);
}

// ---- graph --------------------------------------------------------------------------------

CvModelGraph::CvModelGraph() {
    // The scales point at variables that are members of this box. These are still unbound here, so
    // the updates below give each scale the range 0 to 100.
    m_graph.m_first.SetSource(&m_variable1);
    m_graph.m_second.SetSource(&m_variable2);
    m_graph.m_third.SetSource(&m_variable3);
    m_graph.m_first.UpdateFromSource();
    m_graph.m_second.UpdateFromSource();
    m_graph.m_third.UpdateFromSource();
    m_backColour = 0x02FFFFFF;
    m_textColour = 0x02000000;
    m_frameColour = 0x02000000;
    SetRectNormalized(RECT{0, 0, 64, 48});
}

CvModelGraph::~CvModelGraph() = default;

CxxDynamic& CvModelGraph::Creator() {
    return CxxDynamicCreator<CvModelGraph>::Instance("CvModelGraph");
}

void CvModelGraph::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CvModelVOB::Serialize(ar);
    if (ar.IsStoring()) {
        WriteChannelOf(ar, m_variable1.GetSource());
        WriteChannelOf(ar, m_variable2.GetSource());
        WriteChannelOf(ar, m_variable3.GetSource());
        // The variables go before the graph because its scales store references to them, and each
        // variable registers itself as it is written. Their order is 3, 1, 2, unlike that of the
        // channels above, and loading repeats it.
        m_variable3.Serialize(ar);
        m_variable1.Serialize(ar);
        m_variable2.Serialize(ar);
        m_graph.Serialize(ar);
        m_font.Serialize(ar);
        for (bool option : {m_option1, m_option2, m_option3, m_option4, m_option5})
            ar.WriteBool(option);
        ar.WriteInt32(m_mode);
        m_caption.Write(ar);
        ar.WriteBool(m_option6);
        ar.WriteInt32(m_value);
        return;
    }
    // The first layout named the channels of the first and third scales only.
    SkipChannel(ar);
    if (version >= 2)
        SkipChannel(ar);
    SkipChannel(ar);
    m_variable3.Serialize(ar);
    m_variable1.Serialize(ar);
    // A version 1 box has no second variable in the stream, so the member keeps its present state.
    // The graph below checks its own version for its second scale.
    if (version >= 2)
        m_variable2.Serialize(ar);
    m_graph.Serialize(ar);
    m_font.Serialize(ar);
    m_option1 = ar.ReadBool();
    m_option2 = ar.ReadBool();
    m_option3 = ar.ReadBool();
    m_option4 = ar.ReadBool();
    m_option5 = ar.ReadBool();
    m_mode = ar.ReadInt32();
    m_caption.Read(ar);
    m_option6 = ar.ReadBool();
    m_value = version >= 2 ? ar.ReadInt32() : 0;
}

// Codes are those of the link notification. A refresh, code 1, keeps the collected values and only
// redraws; codes 0, 2 and 3 empty all three scales, even if a single variable was affected.
void CvModelGraph::ResetData(int code) {
    if (code == 0 || code == 2 || code == 3)
        m_graph.ClearData();
    DropFont();
    Invalidate(nullptr);
}

bool CvModelGraph::OnLinkNotify(const void* object, int code, CjrSceneLinkRecord* record) {
    bool changed = false;
    for (CjrSceneVariable* variable : {&m_variable1, &m_variable2, &m_variable3})
        changed = variable->OnLinkNotify(object, code, record) || changed;
    if (!changed)
        return false;
    ResetData(code);
    return true;
}

bool CvModelGraph::ShowsChannel(const CjeSOB* channel) {
    const CjrSceneSource* source = SourceOfChannel(channel);
    return source && (source == m_variable1.GetSource() || source == m_variable2.GetSource() ||
                      source == m_variable3.GetSource());
}

// Goes through OnLinkNotify rather than the variables, so that the data are also cleared and the
// box redrawn.
void CvModelGraph::DropChannel(CjeSOB* channel) {
    if (const CjrSceneSource* source = SourceOfChannel(channel))
        OnLinkNotify(source, 0, nullptr);
}
