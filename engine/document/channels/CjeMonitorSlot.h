// One channel's place on the analysis monitor's board: a display range with its texts and
// four value records, of which the monitor sets the reading and the channel keeps saved
// copies of the reading and of the first value while a run or a cursor borrows them.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/parts/CjeDocRoot.h"

#include <cstdint>
#include <cstring>

struct CjeAnalysisRecord;
class CjeChannel;

// What a channel's value texts depend on besides the value: its display factor, its
// decimals and, for timing results, the figures of the timing set-up.
struct CjeValueWording {
    double factor = 1;
    std::int32_t decimals = 0;
    std::int32_t figures = 0;
};

class CjeMonitorValue {
public:
    CjeMonitorValue() = default;
    virtual ~CjeMonitorValue() = default;
    CjeMonitorValue(const CjeMonitorValue& other);
    CjeMonitorValue& operator=(const CjeMonitorValue& other);

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The value's text. A channel sets its live values far more often than anything shows
    // them (every item of a recording), so the text of a number it set is made the first
    // time it is read, with the channel's settings as they were when it was set.
    const CxxTString& Text() const;
    void SetText(const CxxTString& text);
    // The text becomes `number` as `channel` words it (scaled) with `wording`, made when
    // first read. The channel must outlive the text's making: it owns the slot.
    // Inline: it runs for every channel at every item recorded, where the wording is nearly
    // always the one the last value took. Only what differs is written: reading is cheaper
    // than writing there, and the number is all that changes from one item to the next.
    void SetTextLater(CjeChannel* channel, double number, const CjeValueWording& wording) {
        m_textNumber = number;
        // Out of the way, so that the usual set runs straight through.
        if (m_textOf != channel) [[unlikely]]
            m_textOf = channel;
        if (!SameWording(wording)) [[unlikely]]
            m_textWording = wording;
    }

    // As the assignment, between two values of the same channel's slot (the reference
    // stepped on, the reading saved and restored): a text still to be made stays to be made
    // by that channel, and a text that is already the same is not copied again. Inline: it
    // runs for every channel at every item recorded.
    void AssignWithinChannel(const CjeMonitorValue& other) {
        tag = other.tag;
        value = other.value;
        textValid = other.textValid;
        changed = other.changed;
        extraFlag = other.extraFlag;
        if (other.m_textOf != nullptr) {
            m_textOf = other.m_textOf;
            m_textNumber = other.m_textNumber;
            m_textWording = other.m_textWording;
            return;
        }
        m_textOf = nullptr;
        if (m_text != other.m_text)
            m_text = other.m_text;
    }

    std::int32_t tag = 0;
    double value = 0;
    // The text shows a number, not "no data" or "invalid".
    bool textValid = false;
    bool changed = false;
    bool extraFlag = false;

private:
    // One test for all three, the factor bit for bit (a text of -0 and one of +0 may
    // differ): every set takes this path.
    bool SameWording(const CjeValueWording& wording) const {
        return ((Bits(wording) ^ Bits(m_textWording)) | (FactorBits(wording) ^ FactorBits(m_textWording))) ==
               0;
    }
    static std::uint64_t FactorBits(const CjeValueWording& wording) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &wording.factor, sizeof bits);
        return bits;
    }
    static std::uint64_t Bits(const CjeValueWording& wording) {
        return static_cast<std::uint32_t>(wording.decimals) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(wording.figures)) << 32;
    }

    mutable CxxTString m_text;
    // The channel whose text of m_textNumber m_text waits for; none when m_text stands.
    mutable CjeChannel* m_textOf = nullptr;
    double m_textNumber = 0;
    CjeValueWording m_textWording;
};

class CjeMonitorSlot : public CjeChRoot {
public:
    CjeMonitorSlot() = default;
    ~CjeMonitorSlot() override;
    // Copies every field, not the channel the slot belongs to.
    CjeMonitorSlot& operator=(const CjeMonitorSlot& other);

    // From version 2 on the slot stands in the archive's object table, so that the
    // monitor's references to it resolve; older slots get their saved copies made up.
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // --- what the analysis monitor does with a slot; texts come from the channel, a
    // slot without one keeps its numbers with empty texts ---
    // The reading missing, with an empty text.
    void ResetValue();
    // The reading and its text, divided by the display factor (SetValue) or not.
    void SetValue(double value);
    void SetValueRaw(double value);
    void SetRange(double low, double high, bool scaled);
    // Both bounds missing.
    void ClearRange();
    // The channel scale's shown range; symmetric about 0 with its width.
    void SetShownRange();
    void SetSymmetricRange();
    // The channel's range of the record's analysis kind, into the record's two results.
    void GetAnalysisRange(CjeAnalysisRecord& record);
    // The channel's two monitor labels (symbol, name and units), the name followed by the
    // tool's prefix (GetName) or by the tool's label (GetUnits); empty without a channel.
    CxxTString& GetName(CxxTString& text);
    CxxTString& GetUnits(CxxTString& text);

    bool shown = false;
    double rangeLow = 0;
    double rangeHigh = 0;
    CxxTString lowText;
    CxxTString highText;
    std::int32_t slotTag = 1;
    CjeMonitorValue firstValue;
    CjeMonitorValue reading;
    CjeMonitorValue thirdValue;
    CjeMonitorValue fourthValue;
};
