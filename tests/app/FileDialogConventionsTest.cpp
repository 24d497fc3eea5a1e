// The program's file dialogs as a desktop user expects them: they start in the user's
// documents folder the program made, or where the document lives; the program's documents
// are the first filter and every file the last; a typed name takes the kind's extension.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraDocManager.h"
#include "core/CxxFileSpec.h"
#include "resources/resource.h"

#include <filesystem>

namespace {

class FileDialogConventions : public AppTest {
protected:
    FileDialogConventions() : m_home("HOME", dir.path()), m_config("XDG_CONFIG_HOME", dir.file("config")) {}

    // The request the manager's prompt makes for the template and first name.
    FileDialogRequest Prompt(UINT templateId, std::u16string name, bool open = false) {
        dialogs.clear();
        manager.DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY, open ? TRUE : FALSE,
                                 templateId ? app.GetTemplate(templateId) : nullptr);
        EXPECT_EQ(dialogs.size(), 1u);
        return dialogs.empty() ? FileDialogRequest() : dialogs.front();
    }

    CVexloraDocManager manager;

private:
    EnvGuard m_home, m_config;
};

TEST_F(FileDialogConventions, DocumentsStartInTheUsersFolderUnlessTheyLiveElsewhere) {
    // Before the program made its folder: the user's documents, or home.
    FileDialogRequest request = Prompt(CVexloraApp::kMainTemplate, u"uMerova1.jsm");
    EXPECT_EQ(request.initialDir, Utf8ToUtf16(dir.path()));
    std::filesystem::create_directories(dir.file("Documents"));
    EXPECT_EQ(Prompt(CVexloraApp::kMainTemplate, u"uMerova1.jsm").initialDir,
              Utf8ToUtf16(dir.file("Documents")));

    CxxFileSpec mine;
    ASSERT_TRUE(mine.SetMyDocumentsPath(IDS_USER_DOCS_FOLDER));
    std::filesystem::create_directories(mine.GetNativePath());
    request = Prompt(CVexloraApp::kMainTemplate, u"uMerova1.jsm");
    EXPECT_EQ(request.initialDir, mine.GetPath());
    EXPECT_EQ(request.fileName, u"uMerova1.jsm");
    EXPECT_EQ(request.filter, u"uPEXa documents (*.jsm)|*.jsm|All files (*)|*||");
    EXPECT_EQ(request.defExt, u"jsm");
    // The open dialog without a template offers the same.
    request = Prompt(0, u"", true);
    EXPECT_EQ(request.initialDir, mine.GetPath());
    EXPECT_EQ(request.filter, u"uPEXa documents (*.jsm)|*.jsm|All files (*)|*||");

    // A document that lives somewhere is saved where it lives.
    const std::u16string elsewhere = File("kept/run.jsm");
    request = Prompt(CVexloraApp::kMainTemplate, elsewhere);
    EXPECT_TRUE(request.initialDir.empty());
    EXPECT_EQ(request.fileName, elsewhere);
}

TEST_F(FileDialogConventions, ExportsOfferTheirKindAndTakeItsExtension) {
    struct Case {
        UINT templateId;
        const char16_t* filter;
        const char16_t* extension;
    } cases[] = {
        {IDR_CSVTYPE, u"CSV Files (*.csv)|*.csv|All files (*)|*||", u"csv"},
        {IDR_TSVTYPE, u"TSV Files (*.tsv)|*.tsv|All files (*)|*||", u"tsv"},
        {IDR_SIDTYPE, u"SID Files (*.sid)|*.sid|All files (*)|*||", u"sid"},
    };
    for (const Case& c : cases) {
        const FileDialogRequest request = Prompt(c.templateId, u"uMerova1");
        EXPECT_EQ(request.filter, c.filter);
        EXPECT_EQ(request.defExt, c.extension);
    }
    // A kind without files of its own offers every file.
    EXPECT_EQ(Prompt(IDR_GRAPH, u"picture").filter, u"All files (*)|*||");
}

} // namespace
