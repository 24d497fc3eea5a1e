// The welcome wizard: a chain of modal pages that lead from the first screen to an activity.
// Each page stores the command of the button that ended it; the chain carries that command
// out, which usually makes a document in a logging mode and shows the next page, or opens a
// file and leaves the wizard.
//
// The chain runs as a loop: every step answers the command to carry out next, or none to
// end. Pages never call back into the chain, so however long a user goes back and forth the
// stack stays as deep as one step.
#pragma once

#include "framework/CaaResFileVector.h"
#include "platform/base/AfxTypes.h"

#include <string>

class CVexloraApp;
class CVexloraDoc;

class CVexloraWizard {
public:
    explicit CVexloraWizard(CVexloraApp& app);

    // Whether the id is one of the wizard's commands.
    static bool Handles(UINT id);
    // Carries the command out and follows the chain until it ends.
    void Run(UINT id);
    // One command of the chain; the command to carry out next, or 0 when the chain ends.
    UINT Dispatch(UINT id);
    // Shows the page of the id (when it has one) and answers the command its button stored.
    UINT Step(UINT page);

    CVexloraDoc* NewDocumentInMode(CjeDocMode mode);
    void ResetDocumentAfterWizard(CVexloraDoc* doc);
    // The demonstration of the key opened with the desktop; a failure is said.
    void LaunchDemo(const std::u16string& key);

    static bool HasPage(UINT id);

    UINT WizardPage = 33649;
    UINT WizardResult = 2;
    bool WizardMadeDocument = false;
    CaaResFileVector m_demos;
    // The deepest the chain has nested, for the check that it never grows.
    int m_depth = 0;
    int m_maxDepth = 0;

private:
    UINT Demonstrations();
    UINT Chooser(UINT folderText, UINT promptText);
    void RaiseDepth();
    void LowerDepth();

    CVexloraApp& m_app;
};

// The wizard's commands and their update rules in the application's message map.
class CCommandMap;
void AddWizardCommands(CCommandMap& map);

// A current document whose data list is empty and which is not busy.
bool CurrentDocumentIsFree();
