#include "media/CaaMediaRegister.h"

#include "media/CaaNotes.h"

void CaaRegisterMediaClasses() {
    CaaNotesPage::Creator();
    CaaNotesPageV::Creator();
    CaaNotes::Creator();
}
