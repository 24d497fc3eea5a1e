// The namer through which the formula language writes and reads references to model
// objects: by their own texts, or, in placeholder mode, by their position in the system
// part's master list written as "_<position>_".
#pragma once

#include "core/CxxTString.h"

class CjeChannel;
class CjeSOB;
class CjeSys;

class CjeSOBNamer {
public:
    // What a look-up compares the given text with.
    enum Sort { kByName = 0, kByUnits = 1, kBySymbol = 2, kByLabel = 3 };

    virtual ~CjeSOBNamer() = default;
    virtual bool GetPlaceholderMode() const = 0;
    virtual void SetPlaceholderMode(bool on) = 0;
    virtual CxxTString GetName(CjeSOB* object) = 0;
    virtual CxxTString GetUnits(CjeSOB* object) = 0;
    virtual CxxTString GetSymbol(CjeSOB* object) = 0;
    virtual CxxTString GetLabel(CjeSOB* object) = 0;
    virtual CjeChannel* FindChannel(const CxxTString& text, int sort) = 0;
    virtual CjeSOB* FindConstant(const CxxTString& text, int sort) = 0;
};

// The position a placeholder text names: the decimal number between its first two "_";
// -1 when the text holds none. Texts come from stored documents, so any text may arrive; the
// caller still checks the position against its list.
int CjeReadPlaceholderPosition(const CxxTString& text);

class CjeSysNamer : public CjeSOBNamer {
public:
    explicit CjeSysNamer(CjeSys* sys) : m_sys(sys) {}

    bool GetPlaceholderMode() const override { return m_codes; }
    void SetPlaceholderMode(bool on) override { m_codes = on; }
    CxxTString GetName(CjeSOB* object) override;
    CxxTString GetUnits(CjeSOB* object) override;
    CxxTString GetSymbol(CjeSOB* object) override;
    CxxTString GetLabel(CjeSOB* object) override;
    // A channel (a kind the system part files as a channel) or a constant (kind 14) named
    // by the text; null when none matches.
    CjeChannel* FindChannel(const CxxTString& text, int sort) override;
    CjeSOB* FindConstant(const CxxTString& text, int sort) override;

private:
    CxxTString Placeholder(CjeSOB* object) const;
    CjeSOB* FromPlaceholder(const CxxTString& text) const;
    CxxTString TextOf(CjeSOB* object, int sort);

    CjeSys* m_sys;
    bool m_codes = false;
};
