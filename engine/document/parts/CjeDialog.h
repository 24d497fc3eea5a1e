// The document part behind the four tool windows (trial fit, smoothing, group editor and
// value setter) and the "New column" and "Formula" commands. The windows are dialogs above
// the engine; the part opens them through the document's dialogs and owns what it opened.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/channels/CjeFunction.h"

#include <memory>

class CjeChannelList;
class CjeDialog;

class CjeToolWindow {
public:
    virtual ~CjeToolWindow() = default;
    virtual void Close() = 0;
    virtual void OnDocumentChange(const CjeHintNote& note) = 0;
};

// The trial-fit and smoothing windows: their state is the channel they work on.
class CjeChannelToolWindow : public CjeToolWindow {
public:
    virtual CjeChannel* GetState() = 0;
};

class CjeGroupWindow : public CjeToolWindow {
public:
    virtual void GetState() = 0;
};

class CjeValueWindow : public CjeToolWindow {
public:
    virtual void GetSettings() = 0;
    // The channel the setter shows, or null for another kind of object.
    virtual CjeChannel* GetChannel() = 0;
};

// What the "New column" dialog offers and the user may change.
struct CjeNewChannelRequest {
    CjeSys* sys = nullptr;
    CjeSOBKind kind = CjeSOBKind::Variable;
    CxxTString name;
    CxxTString symbol;
    CxxTString units;
    int decimals = 1;
    CxxTString spanOrigin = u"0";
    double spanOriginValue = 0.0;
    double spanStep = 0.0;
};

class CjeDialog : public CjeDialogPart {
public:
    CjeDialog();
    ~CjeDialog() override;

    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    static CxxDynamic& Creator();

    CjeChannelToolWindow* OpenTrial();
    CjeChannelToolWindow* OpenSmooth();
    void OpenGroup(CjeSOB* object) override;
    CjeValueWindow* OpenValueSetter(CjeSOB* object, double value, void* modelView, int extra);
    void CloseTrial();
    void CloseSmooth();
    void CloseGroup();
    void CloseValueSetter();
    void CloseAll();
    void CloseWindows() override { CloseAll(); }
    // A window the user closed tells the part, which keeps its channel and lets it go.
    void OnWindowClosed(CjeToolWindow* window);
    bool IsValueSetterChannel(const CjeChannel* channel) const override;
    // The trial fit and the smoothing work on the marked channels of the values list: their
    // commands are enabled while one is marked.
    bool CanTrial() const;
    bool CanSmooth() const;
    // A channel the trial fit and the smoothing may take: one whose mark is set, or, since
    // nothing in the program marks channels for them, one the Graph shows on a Y axis.
    static bool IsFitCandidate(const CjeGraphPart* graph, const CjeSOB* object);

    CjeChannel* NewColumn(CjeSOBKind kind);
    CjeChannel* NewDataColumn() { return NewColumn(CjeSOBKind::Variable); }
    CjeChannel* NewFormula() { return NewColumn(CjeSOBKind::Formula); }
    void EditFormula();

    bool m_flag = false;
    CjeChannel* m_formulaVariable = nullptr;
    std::unique_ptr<CjeChannelToolWindow> m_trialWindow;
    CjeChannel* m_trialChannel = nullptr;
    CjeFunction m_trialFunction;
    std::unique_ptr<CjeChannelToolWindow> m_smoothWindow;
    CjeChannel* m_smoothChannel = nullptr;
    std::unique_ptr<CjeGroupWindow> m_groupWindow;
    std::unique_ptr<CjeValueWindow> m_valueWindow;
};
