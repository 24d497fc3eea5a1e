/*
 * Keeps a caption's anchor and box in place when the channels that scale them change, and runs the
 * dialog that edits or deletes it. Convert is the path between scales: retying an axis, reading or
 * storing a position and losing a channel go through it. A stored coordinate has meaning only
 * together with its axis's channel pointer, so the two must change together. The edit methods
 * share RunDialog, which only reports an outcome, and differ in how they treat a cancelled
 * caption.
 */
#include "engine/document/objects/CjeCaption.h"

#include "core/CxxArchive.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"

#include <cmath>

namespace {

void ExchangeCaptionChannel(CxxArchive& ar, CjeChannel*& channel) {
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, channel);
    } else {
        ArchiveReadReference(ar, channel);
    }
}

} // namespace

CjeCaption::CjeCaption() = default;
CjeCaption::~CjeCaption() = default;

CxxDynamic& CjeCaption::Creator() {
    return CxxDynamicCreator<CjeCaption>::Instance("CjeCaption");
}

void CjeCaption::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeSOB::Serialize(ar);
    ar.Exchange(m_text, m_option);
    ExchangeCaptionChannel(ar, m_xChannel);
    ExchangeCaptionChannel(ar, m_yChannel);
    ar.Exchange(m_anchor.x, m_anchor.y, m_box.x, m_box.y, m_size.x, m_size.y);
    // Archives from before version 2 hold no pane, so their captions go to pane 0 and not to the
    // default of -1.
    if (version >= 2)
        ar.Exchange(m_pane);
    else if (ar.IsLoading())
        m_pane = 0;
    if (ar.IsLoading()) {
        m_dragFlag = false;
        m_dragIndex = -1;
    }
}

bool CjeCaption::UsesObject(CjeSOB* object) {
    // An untied axis holds null, so without this test a null object would count as used.
    if (object && (object == m_xChannel || object == m_yChannel))
        return true;
    return CjeSOB::UsesObject(object);
}

void CjeCaption::DropReference(CjeSOB* object) {
    // The box can be tested against 0 and 1 only after SetXChannel has made it a fraction. Its x
    // is the left edge: with a width of 0.1, a box at 1.3 moves to 0.9 and ends at the right
    // border.
    if (object && object == m_xChannel) {
        SetXChannel(nullptr);
        if (m_box.x > 1)
            m_box.x = 1 - m_size.x;
        if (m_box.x + m_size.x < 0)
            m_box.x = 0;
    }
    if (object && object == m_yChannel) {
        SetYChannel(nullptr);
        // The box's y is its top edge and grows upwards: a box wholly above the area gets its top
        // at 1, one wholly below it comes to rest on 0.
        if (m_box.y - m_size.y > 1)
            m_box.y = 1;
        if (m_box.y < 0)
            m_box.y = m_size.y;
    }
    CjeSOB::DropReference(object);
}

// --- coordinates ------------------------------------------------------------------------------

double CjeCaption::Convert(double value, CjeChannel* source, CjeChannel* target) {
    if (IsMissing(value) || source == target)
        return value;
    if (source && target) {
        const CjeMinMaxReal& to = target->GetScale().GetShownRange();
        const double mapped = to.MapFrom(value, source->GetScale().GetShownRange());
        return std::isfinite(mapped) ? mapped : to.min;
    }
    if (source) {
        const CjeMinMaxReal& from = source->GetScale().GetShownRange();
        const double span = from.max - from.min;
        // On a range of 20 to 60 a value of 30 gives 0.25; a value outside the range gives a
        // fraction below 0 or above 1.
        const double fraction = (span == 0) ? 0.0 : (value - from.min) / span;
        return std::isfinite(fraction) ? fraction : 0.0;
    }
    if (target) {
        const CjeMinMaxReal& to = target->GetScale().GetShownRange();
        const double mapped = to.min + value * (to.max - to.min);
        return std::isfinite(mapped) ? mapped : to.min;
    }
    return value;
}

void CjeCaption::SetXChannel(CjeChannel* channel) {
    // The pointer is replaced last because Convert needs the old channel as its source; set first,
    // source and target would be equal and the numbers would stay on the old scale.
    m_anchor.x = Convert(m_anchor.x, m_xChannel, channel);
    m_box.x = Convert(m_box.x, m_xChannel, channel);
    m_xChannel = channel;
}

void CjeCaption::SetYChannel(CjeChannel* channel) {
    m_anchor.y = Convert(m_anchor.y, m_yChannel, channel);
    m_box.y = Convert(m_box.y, m_yChannel, channel);
    m_yChannel = channel;
}

void CjeCaption::GetPosition(CjeCaptionPoint& anchor, CjeCaptionPoint& box, CjeCaptionPoint& size,
                             CjeChannel* xTarget, CjeChannel* yTarget) const {
    anchor = {Convert(m_anchor.x, m_xChannel, xTarget), Convert(m_anchor.y, m_yChannel, yTarget)};
    box = {Convert(m_box.x, m_xChannel, xTarget), Convert(m_box.y, m_yChannel, yTarget)};
    size = m_size;
}

void CjeCaption::SetPosition(const CjeCaptionPoint& anchor, const CjeCaptionPoint& box,
                             const CjeCaptionPoint& size, CjeChannel* xSource, CjeChannel* ySource) {
    m_anchor = {Convert(anchor.x, xSource, m_xChannel), Convert(anchor.y, ySource, m_yChannel)};
    m_box = {Convert(box.x, xSource, m_xChannel), Convert(box.y, ySource, m_yChannel)};
    m_size = size;
}

void CjeCaption::RescaleTime(std::int32_t numerator, std::int32_t denominator) {
    auto rescale = [&](double& v) {
        if (!IsMissing(v))
            v = ScaleByRatio(v, numerator, denominator);
    };
    if (m_xChannel && m_xChannel->IsTimeChannel()) {
        rescale(m_anchor.x);
        rescale(m_box.x);
    }
    if (m_yChannel && m_yChannel->IsTimeChannel()) {
        rescale(m_anchor.y);
        rescale(m_box.y);
    }
}

void CjeCaption::ConvertTimeUnit(int from, int to) {
    // A unit not yet set converts as seconds, as the time channel's values do.
    RescaleTime(from == 0 ? 1 : from, to == 0 ? 1 : to);
}

bool CjeCaption::IsShownInPane(bool singleLayout, bool secondAxis, int paneNumber, CjeChannel* paneY,
                               CjeChannel* paneY2, CjeChannel* paneX) const {
    if (m_kind != CjeSOBKind::GraphCaption)
        return false;
    CjeChannel* x = m_xChannel;
    CjeChannel* y = m_yChannel;
    const bool yShown = y && y->m_displayed;
    // In the single layout neither m_pane nor the pane's y channels count.
    if (singleLayout) {
        if (x && y)
            return paneX == x && paneX != y && yShown;
        if (x)
            return paneX == x;
        if (y)
            return paneX != y && yShown;
        return true;
    }
    if (x) {
        // With a y tie, a wrong x axis or a hidden y gives false through the leading !y; without
        // one, the pane number and the x axis decide.
        if (!y || paneX != x || !yShown)
            return !y && m_pane == paneNumber && paneX == x;
        return paneY == y || (secondAxis && paneY2 == y);
    }
    if (!y)
        return m_pane == paneNumber;
    // On the second axis the channel alone decides: a caption with m_pane 2 also shows in pane 1
    // if that pane's second axis carries its y channel.
    return (m_pane == paneNumber && yShown && paneY == y) || (secondAxis && paneY2 == y);
}

// --- editing ----------------------------------------------------------------------------------

CjeCaption::Outcome CjeCaption::RunDialog() {
    CjeCaptionEditRequest request;
    request.caption = this;
    if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
        request.channels = &sys->GetChannels();
    if (m_doc) {
        CjeGraphAxes axes;
        m_doc->GetGraph().GetAxes(axes);
        request.xAxis = axes.xChannels.empty() ? nullptr : axes.xChannels.front();
        request.yAxis = axes.referenceY;
    }
    if (!m_doc || !m_doc->Dialogs().Caption(request))
        return Outcome::kCancelled;
    // Deleting all wins when both flags are set; the removal itself is left to the callers.
    if (request.deleteAll)
        return Outcome::kDeletedAll;
    return request.deleted ? Outcome::kDeleted : Outcome::kAccepted;
}

CjeCaption::Outcome CjeCaption::EditExisting() {
    const Outcome outcome = RunDialog();
    switch (outcome) {
    case Outcome::kCancelled:
        break;
    case Outcome::kDeleted:
        // The caption may be gone after this, so only the local outcome is read from here on.
        Remove();
        break;
    case Outcome::kDeletedAll:
        if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
            sys->RemoveAllCaptions();
        break;
    case Outcome::kAccepted:
        if (m_doc) {
            m_doc->SetModified();
            m_doc->UpdateAllViews(nullptr, CjeHint::CaptionEdited, this);
        }
        break;
    }
    return outcome;
}

bool CjeCaption::Edit() {
    return EditExisting() == Outcome::kAccepted;
}

// Cancel counts as true here because the caption still stands, whereas Edit returns false for it.
bool CjeCaption::EditKept() {
    const Outcome outcome = EditExisting();
    return outcome == Outcome::kAccepted || outcome == Outcome::kCancelled;
}

bool CjeCaption::EditNew() {
    switch (RunDialog()) {
    // A new caption stays only if accepted, so Cancel removes it too, unlike in EditExisting.
    case Outcome::kCancelled:
    case Outcome::kDeleted:
        Remove();
        return false;
    case Outcome::kDeletedAll:
        // Without a CjeSys to clear the captions, the new one must still go, so it removes itself.
        if (CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr)
            sys->RemoveAllCaptions();
        else
            Remove();
        return false;
    case Outcome::kAccepted:
        break;
    }
    if (m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::CaptionEdited, this);
    }
    return true;
}
