#include "engine/document/parts/CjeEngine.h"

#include "engine/document/objects/CjeCaption.h"
#include "engine/document/channels/CjeChData.h"
#include "engine/document/objects/CjeConstant.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/document/channels/CjeLine.h"
#include "engine/document/parts/CjeMDigits.h"
#include "engine/document/channels/CjeMonitorSlot.h"
#include "engine/document/settings/CjeOption.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/channels/CjeSceneSource.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/channels/CjeChannelCalc.h"
#include "engine/document/channels/CjeChannelTimerBase.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeGroup.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/channels/CjeChannelText.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/channels/CjeTimeBase.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjrSceneSource.h"

#include <memory>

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

void RegisterEngineChannelKinds() {
    CjeTimeBase::Creator();
    CjeChannelItem::Creator();
    CjeChannelTime::Creator();
    CjeChannelText::Creator();
    CjeChannelRange::Creator();
    CjeChannelCalc::Creator();
    CjeRegisterSOBKind(CjeSOBKind::ItemChannel, [] { return std::make_unique<CjeChannelItem>(); });
    // Older documents hold time channels of their own kind; new ones are made as TimeChannel.
    CjeRegisterSOBKind(CjeSOBKind::TimeChannel, [] { return std::make_unique<CjeChannelTime>(); });
    CjeRegisterSOBKind(CjeSOBKind::OldTimeChannel, [] {
        auto channel = std::make_unique<CjeChannelTime>();
        channel->SetKind(CjeSOBKind::OldTimeChannel);
        return channel;
    });
    for (CjeSOBKind kind : {CjeSOBKind::CalcChannel, CjeSOBKind::CalcChannel7, CjeSOBKind::CalcChannel8,
                            CjeSOBKind::CalcChannel9})
        CjeRegisterSOBKind(kind, [kind] {
            auto channel = std::make_unique<CjeChannelCalc>();
            channel->SetKind(kind);
            return channel;
        });
    CjeChannelAnalog::Creator();
    CjeChannelTimerBase::Creator();
    CjeChannelTimerTime::Creator();
    CjeRegisterSOBKind(CjeSOBKind::AnalogChannel, [] { return std::make_unique<CjeChannelAnalog>(); });
    CjeRegisterSOBKind(CjeSOBKind::TextChannel, [] { return std::make_unique<CjeChannelText>(); });
    CjeRegisterSOBKind(CjeSOBKind::TimingResult, [] { return std::make_unique<CjeChannelTimerBase>(); });
    CjeRegisterSOBKind(CjeSOBKind::TimingTime, [] { return std::make_unique<CjeChannelTimerTime>(); });
    // New variables are made once the language library has installed their rule
    // phrases; until then they can only be read.
    CjeChannelVariable::Creator();
    CjeGroup::Creator();
    CjeMBar::Creator();
    CjeMGraph::Creator();
    CjeRegisterSOBKind(CjeSOBKind::Group, [] { return std::make_unique<CjeGroup>(); });
    CjeRegisterSOBKind(CjeSOBKind::ModelGraph, [] { return std::make_unique<CjeMGraph>(); });
    CjeRegisterSOBKind(CjeSOBKind::ModelBar, [] { return std::make_unique<CjeMBar>(); });
    for (CjeSOBKind kind : {CjeSOBKind::RangeMean, CjeSOBKind::RangeTotal})
        CjeRegisterSOBKind(kind, [kind] {
            auto channel = std::make_unique<CjeChannelRange>();
            channel->SetKind(kind);
            return channel;
        });
    // Captions and constants.
    CjeCaption::Creator();
    CjeConstant::Creator();
    CjeRegisterSOBKind(CjeSOBKind::Constant, [] { return std::make_unique<CjeConstant>(); });
    for (CjeSOBKind kind : {CjeSOBKind::ModelCaption, CjeSOBKind::GraphCaption, CjeSOBKind::ChartCaption})
        CjeRegisterSOBKind(kind, [kind] {
            auto caption = std::make_unique<CjeCaption>();
            caption->SetKind(kind);
            return caption;
        });
}

void InstallDocumentParts(CjeDocPartCreators& creators) {
    creators.sys = [] { return std::make_unique<CjeSys>(); };
    // A file written with the neutral stand-in in this slot opens with a new, empty table.
    creators.table = [] { return std::make_unique<CjeTable>(); };
    creators.dialog = [] { return std::make_unique<CjeDialog>(); };
    creators.save = [] { return std::make_unique<CjeSave>(); };
    creators.options = [] { return std::make_unique<CjeOption>(); };
    creators.notes = [] { return std::make_unique<CjeNotes>(); };
}
