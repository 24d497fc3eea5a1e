/*
 * Enters the engine's persistent classes in the class registry and ties kind numbers to factories.
 * The calls to Creator matter for their effect, since each one makes the creator object of its
 * class exist; the returned references are dropped. The document-level classes come first, and the
 * last step hands over to the channel kinds, where a class is registered for reading and,
 * separately, a factory is given for making new objects by number. Both functions have to run
 * before a document is read or an object is made by kind.
 */
#include "engine/document/CjeEngine.h"

#include "engine/document/CjeCaption.h"
#include "engine/document/CjeChData.h"
#include "engine/document/CjeConstant.h"
#include "engine/document/CjeChannelList.h"
#include "engine/document/CjeChannelReal.h"
#include "engine/document/CjeDialog.h"
#include "engine/document/CjeDoc.h"
#include "engine/document/CjeDocRoot.h"
#include "engine/document/CjeNotes.h"
#include "engine/document/CjeLine.h"
#include "engine/document/CjeMDigits.h"
#include "engine/document/CjeMonitorSlot.h"
#include "engine/document/CjeOption.h"
#include "engine/document/CjeOrder.h"
#include "engine/document/CjeScale.h"
#include "engine/document/CjeSceneSource.h"
#include "engine/document/CjeSOB.h"
#include "engine/document/CjeSOBList.h"
#include "engine/document/CjeSys.h"
#include "engine/document/CjeChannelAnalog.h"
#include "engine/document/CjeChannelCalc.h"
#include "engine/document/CjeChannelTimerBase.h"
#include "engine/document/CjeChannelVariable.h"
#include "engine/document/CjeGroup.h"
#include "engine/document/CjeChannelItem.h"
#include "engine/document/CjeChannelRange.h"
#include "engine/document/CjeChannelText.h"
#include "engine/document/CjeChannelTime.h"
#include "engine/document/CjeSOBFactory.h"
#include "engine/document/CjeSave.h"
#include "engine/document/CjeTimeBase.h"
#include "engine/document/CjeTable.h"
#include "engine/document/CjeTableColumn.h"
#include "engine/document/CjeItemData.h"
#include "engine/document/CjrSceneSource.h"

void RegisterEngineDocumentClasses() {
    CjeDocRoot::Creator();
    CjeDoc::Creator();
    CjeDialog::Creator();
    CjeNotes::Creator();
    CjeSave::Creator();
    CjeChRoot::Creator();
    CjeSOB::Creator();
    CjeSOBList::Creator();
    CjeChannelList::Creator();
    CjeSys::Creator();
    CjeChDataReal::Creator();
    CjeChDataByte::Creator();
    CjeChDataItem::Creator();
    CjeChDataTick::Creator();
    CjeChDataString::Creator();
    CjeOrder::Creator();
    CjeChannel::Creator();
    CjeSpan::Creator();
    CjeChannelReal::Creator();
    RegisterEngineOptionClasses();
    // The parts a channel holds by value.
    CjeMinMaxReal::Creator();
    CjeMinMaxItem::Creator();
    CjeMinMaxNum::Creator();
    CjeScaleFigs::Creator();
    CjeScale::Creator();
    CjeMonitorValue::Creator();
    CjeMonitorSlot::Creator();
    CjeFunction::Creator();
    CjeLine::Creator();
    CjrSceneSource::Creator();
    CjeSceneSource::Creator();
    CjeTableColumn::Creator();
    CjeTableColumns::Creator();
    CjeTableItem::Creator();
    CjeTableItems::Creator();
    CjeTableOrder::Creator();
    CjeItemData::Creator();
    CjeTable::Creator();
    // The digits skins a document's media list holds.
    CjrDigits::Creator();
    CjeMDigits::Creator();
    RegisterEngineChannelKinds();
}

// Two registrations work side by side here: Creator makes a class known to the registry, and
// CjeRegisterSOBKind names the function that makes a new object of a kind. A class can have the
// first without the second, as CjeTimeBase has, and one class can serve several kinds.
void RegisterEngineChannelKinds() {
    CjeTimeBase::Creator();
    CjeChannelItem::Creator();
    CjeChannelTime::Creator();
    CjeChannelText::Creator();
    CjeChannelRange::Creator();
    CjeChannelCalc::Creator();
    CjeRegisterSOBKind(2, [] { return new CjeChannelItem; });
    // Kind 4 is an older time channel; new ones are made as kind 3.
    CjeRegisterSOBKind(3, [] { return new CjeChannelTime; });
    // Kinds 3 and 4 share one class, so this factory has to set the number itself; without SetKind
    // the object would keep the kind its constructor gave it.
    CjeRegisterSOBKind(4, [] {
        auto* channel = new CjeChannelTime;
        channel->SetKind(4);
        return channel;
    });
    // One class serves the four kinds 6, 7, 8 and 9. The lambda captures kind by value because it
    // runs long after the loop variable is gone; each factory thus keeps its own number.
    for (int kind = 6; kind <= 9; ++kind)
        CjeRegisterSOBKind(kind, [kind] {
            auto* channel = new CjeChannelCalc;
            channel->SetKind(kind);
            return channel;
        });
    CjeChannelAnalog::Creator();
    CjeChannelTimerBase::Creator();
    CjeChannelTimerTime::Creator();
    CjeRegisterSOBKind(5, [] { return new CjeChannelAnalog; });
    CjeRegisterSOBKind(11, [] { return new CjeChannelText; });
    CjeRegisterSOBKind(12, [] { return new CjeChannelTimerBase; });
    CjeRegisterSOBKind(13, [] { return new CjeChannelTimerTime; });
    // New variables (kind 10) are made once the language library has installed their rule
    // phrases; until then they can only be read.
    CjeChannelVariable::Creator();
    CjeGroup::Creator();
    CjeMBar::Creator();
    CjeMGraph::Creator();
    CjeRegisterSOBKind(20, [] { return new CjeGroup; });
    CjeRegisterSOBKind(24, [] { return new CjeMGraph; });
    CjeRegisterSOBKind(25, [] { return new CjeMBar; });
    // Kinds 16 and 17 are both range channels, told apart only by the number set after
    // construction.
    for (int kind = 16; kind <= 17; ++kind)
        CjeRegisterSOBKind(kind, [kind] {
            auto* channel = new CjeChannelRange;
            channel->SetKind(kind);
            return channel;
        });
    // Captions and constants.
    CjeCaption::Creator();
    CjeConstant::Creator();
    CjeRegisterSOBKind(14, [] { return new CjeConstant; });
    // The caption kinds are not consecutive, hence a list instead of a counted loop. A new caption
    // kind needs its number added here, or no factory will exist for it.
    for (int kind : {18, 19, 27})
        CjeRegisterSOBKind(kind, [kind] {
            auto* caption = new CjeCaption;
            caption->SetKind(kind);
            return caption;
        });
}
