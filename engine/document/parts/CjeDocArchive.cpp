#include "framework/graph/CaaToolMode.h"
#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "media/CaaMedia.h"

#include <algorithm>

namespace {

constexpr int kCurrentVersion = 14;
constexpr std::int32_t kRoomStep = 100;
constexpr std::int32_t kMaxArchivedSpareRoom = 1000000;
// Far beyond any recording the program makes, and far below what the room would overflow.
constexpr std::int32_t kMaxItems = 100000000;

void WriteReference(CxxArchive& ar, const void* object, const char* typeName) {
    ar.WriteObject(object, typeName);
}

template <class T>
void WriteReference(CxxArchive& ar, const T* pointer) {
    WriteReference(ar, CxxMostDerived(pointer), CxxTypeNameOf(pointer));
}

// The objects of the document that its readers met first at a reference and that no owner
// read after them: the system's master list and the media list take them, as they take the
// objects they read themselves.
void KeepUnclaimed(CxxArchive& ar, CjeSys& sys, CjeMediaPart& media) {
    for (CjeSOB* object : ArchiveTakeUnclaimed<CjeSOB>(ar))
        sys.GetAll().Adopt(std::unique_ptr<CjeSOB>(object));
    for (CaaMedia* item : ArchiveTakeUnclaimed<CaaMedia>(ar))
        media.m_list.push_back(item);
}

void RegisterOrFail(CxxArchive& ar, bool registered) {
    if (!registered)
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
}

// The cursors' tool modes a stored document may bring back; anything else stems from a
// tool the program no longer offers there (the chart caption, the variable adjustment).
bool IsKnownToolMode(int mode) {
    return (mode >= kToolOff && mode <= kToolZone) || mode == kToolEnd || IsAnalysisToolMode(mode);
}

} // namespace

CxxDynamic& CjeDoc::Creator() {
    return CxxDynamicCreator<CjeDoc>::Instance("CjeDoc");
}

void CjeDoc::Serialize(CxxArchive& ar) {
    // The interface part is not attached when the document is made, yet it stores the
    // document it belongs to; unattached it would store none and never read back.
    if (!m_face->GetDoc())
        m_face->SetDoc(this);
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    try {
        Load(ar);
    } catch (...) {
        // What stays of the half-read document still points at what it met first at a
        // reference: the document keeps it, and its reset deletes it with the rest.
        KeepUnclaimed(ar, *m_sys, *m_media);
        throw;
    }
    // Every owner has read: an object met only at a reference belongs to nobody, and the
    // file is damaged. The object stays the document's until the refused document goes, as
    // what met it still points at it.
    if (ar.HasUnclaimed()) {
        KeepUnclaimed(ar, *m_sys, *m_media);
        ar.DropUnclaimed();
        ar.Fail(CxxArchive::kErrorFormat);
    }
}

void CjeDoc::SerializeLogger(CxxArchive& ar, CjeLoggerPart& logger) {
    logger.Serialize(ar);
}

void CjeDoc::Store(CxxArchive& ar) {
    // A file holding the adjustment tool would reopen with a variable nobody adjusts.
    if (m_cursor->IsVariableMode())
        m_cursor->Clear();
    ar.SerializeClass(Creator());
    RegisterOrFail(ar, ArchiveRegisterObject(ar, this));
    SetVersionClass(kCurrentVersionClass);
    std::int32_t versionClass = kCurrentVersionClass;
    ar.Exchange(versionClass);
    m_options->Serialize(ar);
    m_face->Serialize(ar);
    for (CjeLoggerPart* logger : Loggers())
        logger->Serialize(ar);
    m_sys->Serialize(ar);
    ExchangeOwn(ar, 11, kCurrentVersion);
    ForEachPart(PartSet::Analysis, [&ar](CjeDocRoot& part) { part.Serialize(ar); });
    if (m_monitor->GetSource() == 1)
        m_monitor->ResetRate();
    ForEachPart(PartSet::Windows, [&ar](CjeDocRoot& part) { part.Serialize(ar); });
    m_notes->Serialize(ar);
    m_media->Serialize(ar);
    m_movie->Serialize(ar);
    m_scope->Serialize(ar);
}

void CjeDoc::Load(CxxArchive& ar) {
    ReadingScope reading(this);
    const int version = ar.SerializeClass(Creator());
    RegisterOrFail(ar, ArchiveRegisterObject(ar, this));
    // Never the class a previous load left behind: each document says its own.
    SetVersionClass(kCurrentVersionClass);
    if (version == 14) {
        std::int32_t versionClass = 0;
        ar.Exchange(versionClass);
        SetVersionClass(versionClass);
    } else if (version == 11) {
        SetVersionClass(kOlderVersionClass);
    }
    m_strayLogger.reset();
    m_contextChannel = nullptr;

    if (version == 6) {
        m_face->Serialize(ar);
        ExchangeOwn(ar, 6, version);
        for (CjeLoggerPart* logger : Loggers())
            logger->Serialize(ar);
        m_sys->Serialize(ar);
    } else {
        m_options->Serialize(ar);
        m_face->Serialize(ar);
        for (CjeLoggerPart* logger : Loggers())
            logger->Serialize(ar);
        m_sys->Serialize(ar);
        ExchangeOwn(ar, version >= 11 ? 11 : version >= 8 ? 8 : 7, version);
    }
    // A channel the context reference made before the lists were read is theirs when
    // they took it in; otherwise nobody holds it.
    if (m_contextChannel && !m_sys->GetAll().Contains(m_contextChannel)) {
        ar.DestroyUnclaimedObject(CxxMostDerived(m_contextChannel));
        m_contextChannel = nullptr;
    }
    ForEachPart(PartSet::Analysis, [&ar](CjeDocRoot& part) { part.Serialize(ar); });
    if (version <= 7 || m_monitor->GetSource() == 1)
        m_monitor->ResetRate();
    if (version <= 7)
        RepairJoins();
    ForEachPart(PartSet::Windows, [&ar](CjeDocRoot& part) { part.Serialize(ar); });
    if (version >= 7)
        m_notes->Serialize(ar);
    if (version >= 9) {
        m_media->Serialize(ar);
        m_movie->Serialize(ar);
    }
    bool scopeRead = false;
    if (version >= 12 && GetVersionClass() == kCurrentVersionClass) {
        m_scope->Serialize(ar);
        scopeRead = true;
    }
    if (!scopeRead)
        m_scope->ClearRememberedChoices();
    if (version == 14) {
        if (!scopeRead && m_ruleEditorChoice == 0)
            m_ruleEditorChoice = 2;
    } else if (version <= 11) {
        m_variableWizardPage = 2;
        m_variableWizardOption = false;
        m_ruleEditorChoice = 1;
    }
    // The channels come back without room; the document's capacity promises it to them.
    if (!SetCapacity(m_capacity))
        ar.Fail(CxxArchive::kErrorMemory);
    // The stored logger reference is only a copy of what the mode already says.
    m_strayLogger.reset();
    SelectLogger();
    m_recalcAsk = false;
    m_recalcDone = true;
}

void CjeDoc::ExchangeOwn(CxxArchive& ar, int level, int version) {
    if (ar.IsStoring()) {
        WriteReference(ar, m_owner);
    } else {
        CjeDocOwner* owner = nullptr;
        bool isNew = false;
        ArchiveReadObjectPtr(ar, owner, &isNew);
        if (owner && isNew) {
            delete owner;
            ar.Fail(CxxArchive::kErrorFormat);
        }
        // Only the framework document that embeds this one may be named.
        if (owner != m_owner)
            ar.Fail(CxxArchive::kErrorFormat);
    }
    std::int32_t mode = DocModeNumber(m_mode);
    ar.Exchange(mode);
    if (ar.IsLoading() && !DocModeFromNumber(mode, m_mode))
        ar.Fail(CxxArchive::kErrorFormat);
    ar.Exchange(m_reservedFlagA);
    ar.Exchange(m_reservedFlagB);
    if (ar.IsStoring()) {
        // Loggers that are only stand-ins have no stored class; their place holds none.
        CjeLoggerPart* logger = m_activeLogger;
        if (logger && !CxxDynamic::FindByTypeName(CxxTypeNameOf(logger)))
            logger = nullptr;
        WriteReference(ar, logger);
        WriteReference(ar, m_contextChannel);
    } else {
        ReadActiveLogger(ar, version);
        ReadContextChannel(ar, version);
    }
    ar.Exchange(m_itemCount);
    ar.Exchange(m_capacity);
    ar.Exchange(m_itemsRecorded);
    ar.Exchange(m_overlay);
    if (ar.IsLoading()) {
        if (m_itemCount < 0 || m_itemCount > kMaxItems)
            ar.Fail(CxxArchive::kErrorFormat);
        // Room is only a hint; a damaged file must not make it claim the whole memory.
        if (m_capacity < m_itemCount || m_capacity - m_itemCount > kMaxArchivedSpareRoom)
            m_capacity = m_itemCount + kRoomStep - m_itemCount % kRoomStep;
        m_itemsRecorded = std::clamp(m_itemsRecorded, 0, m_itemCount);
        m_pauseLogging = m_hideLogging = false;
        m_recalcDone = m_recalcAsk = false;
    }
    if (level >= 7) {
        ar.Exchange(m_pauseLogging);
        ar.Exchange(m_hideLogging);
    }
    if (level >= 8) {
        ar.Exchange(m_recalcDone);
        ar.Exchange(m_recalcAsk);
    }
    if (level >= 11) {
        ar.Exchange(m_variableWizardPage);
        ar.Exchange(m_variableWizardOption);
        ar.Exchange(m_ruleEditorChoice);
    }
}

void CjeDoc::ReadActiveLogger(CxxArchive& ar, int) {
    CjeLoggerPart* logger = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, logger, &isNew);
    if (!logger)
        return;
    if (isNew) {
        // The loggers are stored in place, so a reference to one of them brings a copy of
        // its own: the document never uses it.
        m_strayLogger.reset(logger);
        return;
    }
    if (logger != m_timer.get() && logger != m_senser.get() && logger != m_modeller.get())
        ar.Fail(CxxArchive::kErrorFormat);
}

void CjeDoc::ReadContextChannel(CxxArchive& ar, int version) {
    CjeChannel* channel = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, channel, &isNew);
    m_contextChannel = nullptr;
    if (!channel)
        return;
    if (isNew) {
        // The oldest layout names the channel before the lists hold it: it waits for the
        // master list to claim it. Read after the lists, a channel of its own is none of
        // the document's, and goes with its place among the objects read.
        if (version > 6) {
            ar.DestroyLastCreated();
            return;
        }
        ar.NoteUnclaimedObject();
        m_contextChannel = channel;
        return;
    }
    if (!m_sys->GetAll().Contains(channel))
        ar.Fail(CxxArchive::kErrorFormat);
    m_contextChannel = channel;
}

void CjeDoc::RepairJoins() {
    if (m_graph->GetSmoothFlag())
        m_sys->GetNumeric().SetSmoothJoin();
    else
        m_sys->GetNumeric().SetSimpleJoin();
}

void CjeDoc::LoadTrailer(CxxArchive& ar) {
    std::int32_t kind = 0;
    try {
        kind = ar.ReadInt32();
    } catch (...) {
        // The trailer is optional: a file may end right after the window layout.
        ar.SetError(CxxArchive::kErrorNone);
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    const int version = ar.SerializeClass(Creator());
    if (version < 9) {
        m_media->Serialize(ar);
        m_movie->Serialize(ar);
    } else if (version >= 12 || GetVersionClass() != kOlderVersionClass) {
        return;
    }
    ForEachPart(PartSet::WithTrailer, [&ar, kind](CjeDocRoot& part) { part.LoadTrailer(ar, kind); });
}

void CjeDoc::SerializeTail(CxxArchive& ar) {
    if (ar.IsLoading()) {
        m_modeller->FixAfterLoad();
        if (auto* time = dynamic_cast<CjeChannelTime*>(m_sys->GetTimeChannel()))
            time->NormaliseAfterLoad();
        m_senser->FillLabelsFromInputs();
        ValidateAfterLoad();
    }
    m_cursor->AfterArchive(ar);
    m_sys->GetAll().SetChanged(false);
    m_scope->AfterSerialize(ar);
}

void CjeDoc::ValidateAfterLoad() {
    m_movie->CheckAfterLoad();
    m_sys->ResetChannelStates();
    bool changed = false;
    if (!m_table->IsCompact()) {
        m_table->SetCompact(true);
        NotifyTableChanged();
        changed = true;
    }
    if (!IsKnownToolMode(m_cursor->GetToolMode())) {
        m_cursor->Clear();
        changed = true;
    }
    if (!IsKnownToolMode(m_cursor->GetToolMode2())) {
        m_cursor->SetToolMode2(kToolOff);
        changed = true;
    }
    if (m_cursor->GetAdjustedVariable()) {
        m_cursor->SetAdjustedVariable(nullptr);
        changed = true;
    }
    if (m_sys->m_zoneActive) {
        m_sys->ClearZone();
        changed = true;
    }
    if (m_graph->GetSmoothFlag()) {
        m_graph->SetSmoothFlag(false);
        changed = true;
    }
    CjeChannelList& numeric = m_sys->GetNumeric();
    for (CjeSOB* object : numeric) {
        auto* channel = static_cast<CjeChannel*>(object);
        for (int line : {1, 2}) {
            if (channel->GetLine(line).valid) {
                channel->GetLine(line).Invalidate();
                changed = true;
            }
        }
    }
    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    bool smooth = false;
    m_graph->GetJoinChannels(first, second, smooth);
    numeric.PrepareJoinLines(first, second, m_graph->GetSmoothFlag());
    UpdateAllViews(this, CjeHint::SimpleJoins, nullptr);
    m_media->AfterLoad();
    if (changed)
        SetModified();
}
