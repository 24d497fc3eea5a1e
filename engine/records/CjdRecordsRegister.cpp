/*
 * Calls Creator of each persistent record class once, which is how the class gets into the
 * registry; the returned references are dropped because only the call matters. A new persistent
 * class of this layer needs its own line here, or an archive may name it before its Creator has
 * run.
 */
#include "engine/records/CjdRecordsRegister.h"

#include "engine/records/CjdControl.h"
#include "engine/records/CjdDate.h"
#include "engine/records/CjdInput.h"
#include "engine/records/CjdRealV.h"
#include "engine/records/CjdRemote.h"
#include "engine/records/CjdSensor.h"
#include "engine/records/CjdStart.h"
#include "engine/records/CjdTimeBase.h"
#include "engine/records/CjdTimer.h"
#include "engine/records/CjdTimespan.h"

void RegisterDriverRecordsClasses() {
    CjdSensor::Creator();
    CjdTimespan::Creator();
    CjdItemV::Creator();
    CjdRealV::Creator();
    CjdTickV::Creator();
    CjdRealVV::Creator();
    CjdTimeBase::Creator();
    CjdStart::Creator();
    CjdCondition::Creator();
    CjdControl::Creator();
    CjdDate::Creator();
    CjdInput::Creator();
    CjdInputV::Creator();
    CjdTimerTime::Creator();
    CjdTimerEvent::Creator();
    CjdTimerEventV::Creator();
    CjdTimerSetup::Creator();
    CjdRemoteInputs::Creator();
    CjdRemote::Creator();
}
