// The captions of the Graph (kind 19, tied to a pane), Chart (27) and Model (18) windows: a
// text box with a pointer to an anchor point. A coordinate is a fraction of the window's
// area, or a value on the scale of the channel the caption is tied to on that axis.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOB.h"

#include <cstdint>

class CjeChannel;

struct CjeCaptionPoint {
    double x = 0.0;
    double y = 0.0;
};

class CjeCaption : public CjeSOB {
public:
    CjeCaption();
    ~CjeCaption() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool AcceptsKind(CjeSOBKind kind) const override { return IsCaptionKind(kind); }
    bool UsesObject(CjeSOB* object) override;
    // Losing a channel turns that axis's coordinates into fractions and pulls a box that
    // would lie off the window back onto it.
    void DropReference(CjeSOB* object) override;
    void InitNew() override {}
    void ConvertTimeUnit(int from, int to) override;

    // Tie an axis to another channel (or to none), keeping the caption where it is drawn.
    void SetXChannel(CjeChannel* channel);
    void SetYChannel(CjeChannel* channel);
    // The anchor, box corner and size with the coordinates on the targets' scales.
    void GetPosition(CjeCaptionPoint& anchor, CjeCaptionPoint& box, CjeCaptionPoint& size,
                     CjeChannel* xTarget, CjeChannel* yTarget) const;
    // Stores them from coordinates given on the sources' scales.
    void SetPosition(const CjeCaptionPoint& anchor, const CjeCaptionPoint& box, const CjeCaptionPoint& size,
                     CjeChannel* xSource, CjeChannel* ySource);
    // A time axis's coordinates follow the time values into another unit.
    void RescaleTime(std::int32_t numerator, std::int32_t denominator);
    // Whether the Graph window draws this caption in the pane with the given channels.
    bool IsShownInPane(bool singleLayout, bool secondAxis, int paneNumber, CjeChannel* paneY,
                       CjeChannel* paneY2, CjeChannel* paneX) const;
    // The caption dialog on this caption; true when it was accepted and the caption stays.
    // The caption may be gone when they return false.
    bool Edit();
    bool EditNew();
    // The caption dialog on a caption the user opened from its window: true while the caption
    // stays, accepted or left as it was by Cancel; false when the dialog deleted it.
    bool EditKept();

    // A coordinate carried from the source channel's scale to the target's (either may be
    // none, meaning fractions of the area); marks pass, and a scale without width gives the
    // start of the target range rather than an infinity.
    static double Convert(double value, CjeChannel* source, CjeChannel* target);

    // The dialog's option: the caption draws a pointer to its anchor.
    bool HasPointer() const { return m_option; }
    CjeChannel* GetXChannel() const { return m_xChannel; }
    CjeChannel* GetYChannel() const { return m_yChannel; }

    CxxTString m_text;
    bool m_option = false;
    CjeCaptionPoint m_anchor{0.8, 0.8};
    CjeCaptionPoint m_box{0.9, 1.0};
    CjeCaptionPoint m_size{0.1, 0.1};
    std::int32_t m_pane = -1;
    // Kept for the views while the caption is dragged; not stored.
    bool m_dragFlag = false;
    std::int32_t m_dragIndex = -1;

private:
    enum class Outcome { kCancelled, kDeleted, kDeletedAll, kAccepted };
    Outcome RunDialog();
    // Runs the dialog and carries out its answer.
    Outcome EditExisting();

    CjeChannel* m_xChannel = nullptr;
    CjeChannel* m_yChannel = nullptr;
};
