/*
 * Calls the creators of the driver record classes in one place and drops the references they
 * return.
 */
#include "engine/driver/records/CjdRecordsRegister.h"

#include "engine/driver/records/CjdControl.h"
#include "engine/driver/records/CjdDate.h"
#include "engine/driver/records/CjdInput.h"
#include "engine/driver/records/CjdRealV.h"
#include "engine/driver/records/CjdRemote.h"
#include "engine/driver/records/CjdSensor.h"
#include "engine/driver/records/CjdStart.h"
#include "engine/driver/records/CjdTimeBase.h"
#include "engine/driver/records/CjdTimer.h"
#include "engine/driver/records/CjdTimespan.h"

// The calls matter for their effect alone. The list is kept by hand, so a record class added to
// the driver records is covered here only once it has a line of its own.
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
