// The box factory and the registration of the Model window's stored classes.
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelKinds.h"

// The caller owns the new box; CvModelData::CreateVOB hands it to the object at once. Several
// kinds share a class, so a box's class does not tell its object's kind. A kind not listed here
// leaves its object without a box.
CvModelVOB* CvMakeModelVOB(CjeSOBKind kind) {
    switch (kind) {
    case CjeSOBKind::ItemChannel:
    case CjeSOBKind::TimeChannel:
    case CjeSOBKind::OldTimeChannel:
    case CjeSOBKind::AnalogChannel:
    case CjeSOBKind::TimingResult:
    case CjeSOBKind::TimingTime:
        return new CvModelInput();
    case CjeSOBKind::CalcChannel:
    case CjeSOBKind::CalcChannel7:
    case CjeSOBKind::CalcChannel8:
    case CjeSOBKind::CalcChannel9:
        return new CvModelChannel();
    case CjeSOBKind::Variable:
        return new CvModelVariable();
    case CjeSOBKind::Constant:
        return new CvModelConstant();
    case CjeSOBKind::Formula:
        return new CvModelFormula();
    case CjeSOBKind::RangeMean:
    case CjeSOBKind::RangeTotal:
        return new CvModelRange();
    case CjeSOBKind::ModelCaption:
        return new CvModelCaption();
    case CjeSOBKind::Group:
        return new CvModelGroup();
    case CjeSOBKind::Rule:
        return new CvModelRule();
    default:
        // Bars, graphs and actions get their boxes only from files; the other kinds none.
        return nullptr;
    }
}

// The calls matter for their effect, and the results are dropped: each fetches the creator kept
// under the class's stored name. Actions, bars and graphs must be listed although the factory does
// not make them, since files are their only source. A new stored class needs a line here as well.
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
    // The scene classes are listed too because bars and graphs hold them as members.
    CjrSceneVariable::Creator();
    CjrSceneGraphScale::Creator();
    CjrSceneGraphStd::Creator();
}
