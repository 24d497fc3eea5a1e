/*
 * Fetches the creator of eight persistent classes and discards the returned references: the calls
 * are made only for the registration they bring about.
 */
#include "framework/graph/CaaGraphRegister.h"

#include "framework/graph/CaaGraphCursor.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

void CaaRegisterGraphClasses() {
    CaaGraphScaleMinMax::Creator();
    CaaGraphScaleFigs::Creator();
    CaaGraphScale::Creator();
    CaaGraphParam::Creator();
    CaaGraphPanesCurDataPosition::Creator();
    CaaGraphPanesCurData::Creator();
    CaaGraphCurDataPosition::Creator();
    CaaGraphCurData::Creator();
}
