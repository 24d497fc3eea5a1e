// The engine document as the Graph window's picture reads it: adapters of its channels,
// orders, lines and captions over the picture's narrow interfaces, and the graph part's
// parameters copied into the picture's record. The view refreshes the copy before every
// pass, so the picture always draws the engine's current state; the adapters live as
// long as their engine objects and are dropped when the channel list changes.
#pragma once

#include "core/CxxFontSpec.h"
#include "views/graph/CdwGraphSource.h"

#include <map>
#include <memory>
#include <vector>

class CjeCaption;
class CjeChannel;
class CjeCursor;
class CjeCursorPosition;
class CjeDoc;
class CjeGraph;
class CjeOrder;
class CjeSOB;

class CvGraphSource : public CdwGraphDoc, public CdwCursor {
public:
    explicit CvGraphSource(CjeDoc& doc);
    ~CvGraphSource() override;
    CvGraphSource(const CvGraphSource&) = delete;
    CvGraphSource& operator=(const CvGraphSource&) = delete;

    // Copies the graph part's parameters and every channel's scale; the part to attach.
    CdwGraphPart& Refresh();
    CdwGraphPart& GetPart() { return m_part; }
    CjeDoc& GetDoc() { return m_doc; }
    CjeGraph* GetGraph();
    CjeCursor* GetCursor();

    // The picture's channel of an engine channel and back; null for null.
    CdwChannel* Wrap(CjeChannel* channel);
    static CjeChannel* Unwrap(CdwChannel* channel);
    CdwCaption* WrapCaption(CjeCaption* caption);
    static CjeCaption* UnwrapCaption(const CdwCaption* caption);

    // --- CdwGraphDoc ---
    const std::vector<CdwChannel*>& GetChannels() const override { return m_channels; }
    CdwChannel* GetItemChannel() const override { return m_itemChannel; }
    bool GetZoneFlag() const override;
    std::vector<CdwCaption*> GetCaptions() const override;
    CxxTString GetFooterText() const override { return CxxTString(); }
    int GetUnitLabelStyle() const override;
    const CxxFontSpec& GetGraphFont() const override;

    // --- CdwCursor ---
    const CdwCaption* GetPlacingCaption() const override;
    bool IsShown() const override;
    int GetToolMode() const override;
    CdwCursorPos GetPosition() const override;
    CdwChannel* GetOwnChannel() const override;
    CdwChannel* GetReferenceChannel() const override;
    int GetGradientHalfWidth() const override;
    bool IsItemBased(CdwChannel* x) const override;
    double GetSnapDistance(CdwChannel* x) const override;
    int GetStepsDistance() const override;
    CdwChannel* GetVariableChannel() const override;
    double GetGradientAt(CdwChannel* channel, CdwChannel* x, int position) const override;
    double GetAverageBetween(CdwChannel* channel, CdwChannel* x, int p, int q) const override;

    // A position of the engine's cursor as the figure reads it.
    CdwCursorPos Convert(const CjeCursorPosition& position) const;

private:
    CjeCursor* Cursor() const;
    CdwChannel* Find(CjeChannel* channel) const;

    class Channel;
    class Caption;

    CjeDoc& m_doc;
    CdwGraphPart m_part;
    std::map<CjeChannel*, std::unique_ptr<Channel>> m_wrapped;
    std::map<CjeCaption*, std::unique_ptr<Caption>> m_captions;
    std::vector<CdwChannel*> m_channels;
    CdwChannel* m_itemChannel = nullptr;
    mutable CxxFontSpec m_font;
};
