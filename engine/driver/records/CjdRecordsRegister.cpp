#include "engine/driver/records/CjdRecordsRegister.h"

#include "engine/driver/records/CjdSensor.h"

void RegisterDriverRecordsClasses() {
    CjdSensor::Creator();
}
