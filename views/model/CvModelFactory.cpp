// The box factory and the registration of the Model window's stored classes.
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelKinds.h"

CvModelVOB* CvMakeModelVOB(int kind) {
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
        return new CvModelInput();
    case 6:
    case 7:
    case 8:
    case 9:
        return new CvModelChannel();
    case 10:
        return new CvModelVariable();
    case 14:
        return new CvModelConstant();
    case 15:
        return new CvModelFormula();
    case 16:
    case 17:
        return new CvModelRange();
    case 18:
        return new CvModelCaption();
    case 20:
        return new CvModelGroup();
    case 23:
        return new CvModelRule();
    default:
        // Bars, graphs and actions get their boxes only from files; the other kinds none.
        return nullptr;
    }
}

void CvRegisterModelClasses() {
    CvModelData::Creator();
    CvModelDataSymbol::Creator();
    CvModelVOBArray::Creator();
    CvModelVOBList::Creator();
    CvModelVOB::Creator();
    CvModelChannel::Creator();
    CvModelInput::Creator();
    CvModelVariable::Creator();
    CvModelRange::Creator();
    CvModelConstant::Creator();
    CvModelFormula::Creator();
    CvModelCaption::Creator();
    CvModelGroup::Creator();
    CvModelRule::Creator();
    CvModelAction::Creator();
    CvModelBar::Creator();
    CvModelGraph::Creator();
    CjrSceneVariable::Creator();
    CjrSceneGraphScale::Creator();
    CjrSceneGraphStd::Creator();
}
