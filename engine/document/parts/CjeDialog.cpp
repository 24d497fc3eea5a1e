/*
 * Opens, closes and tracks the document's tool windows, remembers the channels two of them worked
 * on, and creates new columns and formulas. Opening goes through the document's dialogs, which
 * hand back a window this part owns. A window the user closes comes back through OnWindowClosed,
 * which reads its state before destroying it, while a close started here skips that step. The
 * remembered channels are plain pointers saved with the document, so OnUpdate must clear them when
 * their object goes.
 */
#include "engine/document/parts/CjeDialog.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

template <class Window>
void CloseWindow(std::unique_ptr<Window>& window) {
    // An empty slot is accepted, so the Open and Close methods can call this without checking
    // first.
    if (!window)
        return;
    // Taken out first, so that a window that reports its closing finds itself gone.
    std::unique_ptr<Window> closing = std::move(window);
    // If Close() leads back to OnWindowClosed, the slot is already null and no branch there
    // matches, so the state is not read and the window is not destroyed twice. The window itself
    // is destroyed when this function returns.
    closing->Close();
}

void ExchangeDialogChannel(CxxArchive& ar, CjeChannel*& channel) {
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, channel);
        return;
    }
    // Read into a local first, so the member keeps its old value if the read throws.
    CjeChannel* read = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, read, &isNew);
    if (read && isNew) {
        // A remembered channel is one of the document's; a copy of its own belongs nowhere.
        delete read;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    channel = read;
}

} // namespace

CjeDialog::CjeDialog() = default;

CjeDialog::~CjeDialog() {
    CloseTrial();
}

CxxDynamic& CjeDialog::Creator() {
    return CxxDynamicCreator<CjeDialog>::Instance("CjeDialog");
}

// The order is the stored format: class version, base part, trial channel, smoothing channel.
// Reading and writing share this one path, so a new field needs a higher version and a check like
// the one below.
void CjeDialog::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    ExchangeDialogChannel(ar, m_trialChannel);
    // Data before version 2 holds no smoothing channel. Reading one anyway would consume whatever
    // follows in the archive, so the pointer is cleared instead.
    if (ar.IsStoring() || version >= 2)
        ExchangeDialogChannel(ar, m_smoothChannel);
    else
        m_smoothChannel = nullptr;
}

void CjeDialog::OnUpdate(const CjeHintNote& note) {
    for (CjeToolWindow* window :
         {static_cast<CjeToolWindow*>(m_trialWindow.get()), static_cast<CjeToolWindow*>(m_smoothWindow.get()),
          static_cast<CjeToolWindow*>(m_groupWindow.get()), static_cast<CjeToolWindow*>(m_valueWindow.get())})
        if (window)
            window->OnDocumentChange(note);
    // The windows above hear every hint, and hear it before the part drops its own pointers. From
    // here on, just the hints that say an object is gone matter.
    CjeSOB* deleted = note.Object();
    if (!IsObjectGoneHint(note.hint) || !deleted)
        return;
    // Both sides are compared as CjeSOB pointers, the type the note carries. One object may sit in
    // several of these fields, so each is tested separately.
    if (m_formulaVariable && static_cast<CjeSOB*>(m_formulaVariable) == deleted)
        m_formulaVariable = nullptr;
    if (m_trialChannel && static_cast<CjeSOB*>(m_trialChannel) == deleted)
        m_trialChannel = nullptr;
    if (m_smoothChannel && static_cast<CjeSOB*>(m_smoothChannel) == deleted)
        m_smoothChannel = nullptr;
    m_trialFunction.ForgetChannel(deleted);
}

CjeChannelToolWindow* CjeDialog::OpenTrial() {
    // The old window goes first, so two trial windows never exist together. As this close does not
    // store its channel, the new window starts from the one remembered earlier. Without a document
    // or its objects the result is null.
    CloseTrial();
    if (m_doc && m_doc->GetSys())
        m_trialWindow = m_doc->Dialogs().OpenTrialFit(*this, m_doc->GetSys()->GetValues(), m_trialChannel,
                                                      m_doc->GetGraph());
    return m_trialWindow.get();
}

CjeChannelToolWindow* CjeDialog::OpenSmooth() {
    CloseSmooth();
    if (m_doc && m_doc->GetSys())
        m_smoothWindow = m_doc->Dialogs().OpenSmoothing(*this, m_doc->GetSys()->GetValues(), m_smoothChannel,
                                                        m_doc->GetGraph());
    return m_smoothWindow.get();
}

void CjeDialog::OpenGroup(CjeSOB* object) {
    CloseGroup();
    if (m_doc && m_doc->GetSys())
        m_groupWindow = m_doc->Dialogs().OpenGroupEditor(*this, *m_doc->GetSys(), object);
}

CjeValueWindow* CjeDialog::OpenValueSetter(CjeSOB* object, double value, void* modelView, int extra) {
    CloseValueSetter();
    if (!m_doc)
        return nullptr;
    // A channel without decimals that runs from 0 to 1 is a switch: the setter offers whole
    // numbers only.
    auto* channel = dynamic_cast<CjeChannel*>(object);
    // Null when the object is not a channel, which makes wholeNumbers false below.
    const CjeMinMaxReal* automatic = channel ? &channel->GetScale().GetDefaultRange() : nullptr;
    // For example, 0 decimals with a default range of 0 to 1 gives true, while 0 decimals with 0
    // to 5, or 1 decimal with 0 to 1, gives false.
    const bool wholeNumbers =
        automatic && channel->m_decimals == 0 && automatic->min == 0 && automatic->max == 1;
    m_valueWindow = m_doc->Dialogs().OpenValueSetter(*this, object, wholeNumbers, modelView, extra, value);
    if (m_valueWindow) {
        // The flag goes to the channel the window reports, which is null when it shows another
        // kind of object.
        if (CjeChannel* shown = m_valueWindow->GetChannel())
            shown->SetLiveFlag(true);
    }
    return m_valueWindow.get();
}

void CjeDialog::CloseTrial() {
    CloseWindow(m_trialWindow);
}

void CjeDialog::CloseSmooth() {
    CloseWindow(m_smoothWindow);
}

void CjeDialog::CloseGroup() {
    CloseWindow(m_groupWindow);
}

void CjeDialog::CloseValueSetter() {
    CloseWindow(m_valueWindow);
}

void CjeDialog::CloseAll() {
    CloseTrial();
    CloseSmooth();
    CloseGroup();
    CloseValueSetter();
}

// Matches the window against the four slots by address; an unknown or null one is ignored. The
// matching branch destroys the window, so the caller must not use it after this returns.
void CjeDialog::OnWindowClosed(CjeToolWindow* window) {
    if (!window)
        return;
    if (window == m_trialWindow.get()) {
        // The state must be read before the reset. A null state leaves the previously remembered
        // channel in place.
        if (CjeChannel* channel = m_trialWindow->GetState())
            m_trialChannel = channel;
        m_trialWindow.reset();
    } else if (window == m_smoothWindow.get()) {
        if (CjeChannel* channel = m_smoothWindow->GetState())
            m_smoothChannel = channel;
        m_smoothWindow.reset();
    } else if (window == m_groupWindow.get()) {
        // Returns nothing here; it is called for its effect on the window side, while the window
        // still exists.
        m_groupWindow->GetState();
        m_groupWindow.reset();
    } else if (window == m_valueWindow.get()) {
        m_valueWindow->GetSettings();
        m_valueWindow.reset();
    }
}

bool CjeDialog::IsValueSetterChannel(const CjeChannel* channel) const {
    // The null test on channel matters: a setter showing another kind of object reports a null
    // channel, which would otherwise equal a null argument.
    return m_valueWindow && channel && m_valueWindow->GetChannel() == channel;
}

bool CjeDialog::IsFitCandidate(const CjeGraphPart* graph, const CjeSOB* object) {
    const auto* channel = dynamic_cast<const CjeChannel*>(object);
    // A null object fails the cast and gives false. A null graph is allowed and leaves the mark
    // alone to decide.
    return channel && (channel->m_marked || (graph && graph->ShowsOnYAxis(channel)));
}

bool CjeDialog::CanTrial() const {
    if (!m_doc || !m_doc->GetSys())
        return false;
    // One candidate is enough, so the search stops at the first.
    for (CjeSOB* object : m_doc->GetSys()->GetValues())
        if (IsFitCandidate(&m_doc->GetGraph(), object))
            return true;
    return false;
}

bool CjeDialog::CanSmooth() const {
    return CanTrial();
}

// Fills a request with defaults, lets the dialog change it, then builds the channel from the
// result. Returns null if there is no document, the dialog is refused, creation fails or a formula
// is abandoned.
CjeChannel* CjeDialog::NewColumn(CjeSOBKind kind) {
    if (!m_doc || !m_doc->GetSys())
        return nullptr;
    CjeSys& sys = *m_doc->GetSys();
    CxxMsg& messages = CxxMessages();
    CjeNewChannelRequest request;
    request.sys = &sys;
    request.kind = kind;
    switch (kind) {
    case CjeSOBKind::TextChannel:
        request.name = messages.GetText(IDS_DEFAULT_TEXT_NAME);
        break;
    case CjeSOBKind::Formula:
        request.name = messages.GetText(IDS_DEFAULT_FORMULA_NAME);
        break;
    case CjeSOBKind::RangeMean:
        request.name = messages.GetText(IDS_DEFAULT_AVERAGES_NAME);
        break;
    case CjeSOBKind::RangeTotal:
        request.name = messages.GetText(IDS_DEFAULT_TOTALS_NAME);
        break;
    default:
        request.name = messages.GetText(IDS_NEW_CHANNEL_NAME);
        break;
    }
    sys.GetAll().PickFreeSymbol(request.symbol, messages.GetText(IDS_CHANNEL_SYMBOLS));
    sys.GetAll().MakeUniqueName(request.name);
    // No channel exists yet, so a refusal has nothing to undo.
    if (!m_doc->Dialogs().NewChannel(request))
        return nullptr;
    // Taken again from the request, because the dialog may have changed the kind the caller asked
    // for.
    const CjeSOBKind kind2 = request.kind;
    CjeChannel* channel = nullptr;
    // A formula column is created as a Variable; its definition is what sets it apart, and that is
    // edited further down.
    if (kind2 == CjeSOBKind::Formula || kind2 == CjeSOBKind::Variable || kind2 == CjeSOBKind::TextChannel ||
        kind2 == CjeSOBKind::RangeMean || kind2 == CjeSOBKind::RangeTotal)
        channel = dynamic_cast<CjeChannel*>(
            sys.CreateSOB(kind2 == CjeSOBKind::Formula ? CjeSOBKind::Variable : kind2));
    if (!channel) {
        CjeGlobal::ReportOutOfMemory();
        return nullptr;
    }
    channel->SetName(request.name);
    channel->SetUnits(request.units);
    channel->SetSymbol(request.symbol);
    // Keeps the decimals within 0 to 4: a request of 7 becomes 4, and -1 becomes 0.
    channel->m_decimals = std::clamp(request.decimals, 0, 4);
    // Changes a copy of the channel's span and sets it back whole, so the fields not named here
    // keep their values.
    CjeSpan span = channel->GetSpan();
    span.originText = request.spanOrigin;
    span.origin = request.spanOriginValue;
    span.step = request.spanStep;
    channel->SetSpan(span, true);
    // Sent once name, units, symbol and span are set, so listeners find them filled in, and before
    // the formula editor opens.
    m_doc->UpdateAllViews(nullptr, CjeHint::ChannelCreated, channel);
    if (kind2 == CjeSOBKind::Formula) {
        auto* variable = dynamic_cast<CjeChannelVariable*>(channel);
        if (!variable || !variable->EditDefinition()) {
            // A formula column the editor never took up would be an empty variable.
            channel->Delete();
            return nullptr;
        }
    }
    return channel;
}

// Picks what to edit in three steps: the remembered variable, else the first variable that has
// evaluation tokens, else a new formula.
void CjeDialog::EditFormula() {
    if (!m_doc || !m_doc->GetSys())
        return;
    auto* variable = dynamic_cast<CjeChannelVariable*>(m_formulaVariable);
    if (!variable) {
        for (CjeSOB* object : m_doc->GetSys()->GetVariables()) {
            auto* candidate = dynamic_cast<CjeChannelVariable*>(object);
            if (candidate && candidate->HasEvalTokens()) {
                variable = candidate;
                break;
            }
        }
    }
    if (!variable) {
        // NewFormula already opens the definition editor, so returning here avoids opening it a
        // second time.
        NewFormula();
        return;
    }
    variable->EditDefinition();
}
