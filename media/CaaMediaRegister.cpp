/*
 * Calls the static Creator of the media classes one after another and ignores the returned
 * references, because the calls matter and not their values. A further persistent class in this
 * library needs its include and its own call here.
 */
#include "media/CaaMediaRegister.h"

#include "media/CaaDirICO.h"
#include "media/CaaMediaManager.h"
#include "media/CaaNotes.h"
#include "media/CaaPicAFF.h"
#include "media/CaaPicIcon.h"
#include "media/CaaSound.h"
#include "media/CaaPicDIB.h"
#include "media/CaaPicJPG.h"
#include "media/CaaPicWMF.h"
#include "media/CaaThumb.h"

void CaaRegisterMediaClasses() {
    CaaNotesPage::Creator();
    CaaNotesPageV::Creator();
    CaaNotes::Creator();
    CaaMedia::Creator();
    CaaMediaList::Creator();
    CaaMediaManager::Creator();
    CaaMediaArray::Creator();
    CaaPic::Creator();
    CaaPicWMF::Creator();
    CaaPicDIB::Creator();
    CaaPicJPG::Creator();
    CaaPicGDIP::Creator();
    CaaPicAFF::Creator();
    CaaPicIcon::Creator();
    CaaPicIconArray::Creator();
    CaaSound::Creator();
    CaaSoundWAV::Creator();
    CaaThumb::Creator();
    CaaDirICO::Creator();
}
