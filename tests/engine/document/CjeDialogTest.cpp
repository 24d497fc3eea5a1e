/*
 * Checks the document part that opens the tool windows and makes new columns, with doubles in
 * place of the windows and dialogs. The window doubles write what happens to them to the shared
 * event log, and the new-channel double keeps each request in g_requests, so the tests check both
 * the order of calls and what was asked. These globals outlive a test and are reset by the
 * fixture's constructor. One test feeds the part hand-made bytes of its first archive layout.
 */
#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/windows/MessageBox.h"
#include "platform/system/Utf.h"
#include "tests/common/LittleEndian.h"
#include "tests/core/VectorArchive.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A tool window that logs what the part does with it and reports a chosen channel.
class WindowDouble : public CjeChannelToolWindow {
public:
    explicit WindowDouble(std::string name, CjeChannel* state = nullptr)
        : m_name(std::move(name)), m_state(state) {
        Log("open " + m_name);
    }
    ~WindowDouble() override { Log("destroy " + m_name); }
    void Close() override { Log("close " + m_name); }
    // The hint is logged as its number, so "smooth hint 18" below is the deletion of an object.
    void OnDocumentChange(const CjeHintNote& note) override {
        Log(m_name + " hint " + std::to_string(HintNumber(note.hint)));
    }
    CjeChannel* GetState() override { return m_state; }
    std::string m_name;
    CjeChannel* m_state;
};

CjeChannel* g_windowState = nullptr;

// The dialogs open the trial fit and the smoothing as logging doubles.
void OpenDoubles(RecordingDocDialogs& dialogs) {
    dialogs.trialFit = [](CjeDialog&, CjeChannelList&, CjeChannel* channel, CjeGraphPart&) {
        Log(std::string("trial opened with ") + (channel ? "channel" : "none"));
        return std::make_unique<WindowDouble>("trial", g_windowState);
    };
    dialogs.smoothing = [](CjeDialog&, CjeChannelList&, CjeChannel*, CjeGraphPart&) {
        return std::make_unique<WindowDouble>("smooth", g_windowState);
    };
}

std::vector<CjeNewChannelRequest> g_requests;
bool g_acceptNewChannel = true;

// Stands for the user's answer: false is Cancel, and the request is recorded either way.
bool RecordNewChannel(CjeNewChannelRequest& request) {
    g_requests.push_back(request);
    return g_acceptNewChannel;
}

bool RefuseEdit(CjeVariableEditRequest&) {
    return false;
}

class DialogTest : public ::testing::Test {
protected:
    // m_doc is already built from m_seams when this body runs, so the tests rely on the document
    // seeing dialogs that are set afterwards.
    DialogTest() {
        EventLog().clear();
        g_requests.clear();
        g_acceptNewChannel = true;
        g_windowState = nullptr;
        OpenDoubles(m_seams.dialogs);
        m_seams.dialogs.newChannel = &RecordNewChannel;
        m_seams.dialogs.variableEditor = &RefuseEdit;
        // Lets the document make real variables by kind. The creator table is shared, so the
        // destructor puts the former entry back.
        CjeRegisterSOBKind(
            CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); }, &m_previousVariable);
    }
    ~DialogTest() override { CjeRegisterSOBKind(CjeSOBKind::Variable, m_previousVariable); }
    CjeDialog& Dialog() { return static_cast<CjeDialog&>(m_doc.GetDialog()); }

    // Members are built in this order and destroyed in reverse, so the doubles outlive the
    // document made from them.
    CjeSOBCreator m_previousVariable;
    DocDouble m_seams;
    CjeDoc m_doc{m_seams.services, m_seams.dialogs};
};

} // namespace

TEST_F(DialogTest, TheTrialWindowKeepsItsChannelUntilThatChannelIsDeleted) {
    ASSERT_TRUE(m_doc.InitNewDocument());
    CjeChannel* time = m_doc.GetSys()->GetTimeChannel();
    g_windowState = time;
    Dialog().OpenTrial();
    // Opening again closes the open one first.
    Dialog().OpenTrial();
    // The first window reports the time channel as its state, yet the second one opens with none:
    // closing by reopening does not remember the channel, unlike the OnWindowClosed call below.
    EXPECT_EQ(EventLog(),
              (std::vector<std::string>{"trial opened with none", "open trial", "close trial",
                                        "destroy trial", "trial opened with none", "open trial"}));
    EventLog().clear();
    // The window has closed by itself here, so the part asks for its state, keeps that as the
    // trial channel and destroys the window without calling Close again.
    Dialog().OnWindowClosed(Dialog().m_trialWindow.get());
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"destroy trial"}));
    EXPECT_EQ(Dialog().m_trialWindow, nullptr);
    EXPECT_EQ(Dialog().m_trialChannel, time);

    // An open window hears of the deletion before the part forgets the channel.
    Dialog().OpenSmooth();
    EventLog().clear();
    // The trial window is closed by now, so only the smoothing window logs the hint, but the
    // remembered trial channel must be dropped all the same.
    Dialog().OnUpdate({CjeHint::ObjectDeleted, nullptr, static_cast<CjeSOB*>(time)});
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"smooth hint 18"}));
    EXPECT_EQ(Dialog().m_trialChannel, nullptr);
    EventLog().clear();
    Dialog().OpenTrial();
    EXPECT_EQ(EventLog().front(), "trial opened with none");
    Dialog().CloseAll();
    EXPECT_EQ(Dialog().m_trialWindow, nullptr);
    EXPECT_EQ(Dialog().m_smoothWindow, nullptr);
}

TEST_F(DialogTest, AFirstLayoutPartHasNoSmoothingChannel) {
    ASSERT_TRUE(m_doc.InitNewDocument());
    // Set beforehand to show that reading the first layout, which holds no such field, clears the
    // channel and does not leave the old one.
    Dialog().m_smoothChannel = m_doc.GetSys()->GetTimeChannel();
    std::vector<std::uint8_t> b;
    // A class header is the version and the name's length, two bytes each, followed by the name
    // without a closing zero.
    auto header = [&b](int version, const char* name) {
        Put16(b, static_cast<unsigned>(version));
        Put16(b, static_cast<unsigned>(std::strlen(name)));
        b.insert(b.end(), name, name + std::strlen(name));
    };
    header(1, "CjeDialog");
    header(1, "CjeDocRoot");
    Put16(b, 1); // the document
    Put16(b, 0); // no trial channel
    VectorArchive in(b);
    // Registered before the read, the document becomes entry 1 of the archive, which the reference
    // 1 in the bytes means.
    ASSERT_TRUE(ArchiveRegisterObject(in, &m_doc));
    Dialog().Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(Dialog().m_smoothChannel, nullptr);
}

TEST_F(DialogTest, NewColumnsOfferTheKindsNameMadeUniqueAndAFreeLetter) {
    ASSERT_TRUE(m_doc.InitNewDocument());
    CjeChannel* first = Dialog().NewColumn(CjeSOBKind::TextChannel);
    ASSERT_NE(first, nullptr);
    CjeChannel* second = Dialog().NewColumn(CjeSOBKind::TextChannel);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(g_requests[0].kind, CjeSOBKind::TextChannel);
    EXPECT_EQ(g_requests[0].name, u"Text");
    // The first column already has the name "Text" by now, so the second is offered the next free
    // one.
    EXPECT_EQ(g_requests[1].name, u"Text2");
    EXPECT_EQ(first->GetName(), u"Text");
    EXPECT_NE(g_requests[0].symbol, g_requests[1].symbol);
    EXPECT_EQ(g_requests[0].decimals, 1);

    // Cancel makes nothing.
    g_acceptNewChannel = false;
    EXPECT_EQ(Dialog().NewColumn(CjeSOBKind::Variable), nullptr);
}

TEST_F(DialogTest, AFormulaColumnTheEditorRefusesIsDeletedAgain) {
    ASSERT_TRUE(m_doc.InitNewDocument());
    // A new document has objects of its own, such as the time channel, so the count is compared
    // with this and not with 0.
    const int before = m_doc.GetSys()->GetAll().Count();
    std::vector<std::u16string> shown;
    // The hook answers in place of a real box, which would stop the test. It refers to the local
    // `shown`, so it must be removed before that goes.
    MessageBoxHook previousBox = SetMessageBoxHook([&shown](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    EXPECT_EQ(Dialog().NewFormula(), nullptr);
    SetMessageBoxHook(previousBox);
    // Made, offered to the editor, and deleted again; nothing failed on the way.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(m_doc.GetSys()->GetAll().Count(), before);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].name, u"Formula");

    // Without a formula to edit, "Build or edit a formula" asks for a new formula column.
    g_requests.clear();
    // With the request refused, EditFormula stops after asking, and the recorded request is all
    // that has to be checked.
    g_acceptNewChannel = false;
    Dialog().EditFormula();
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].kind, CjeSOBKind::Formula);
}

namespace {

// A value setter that shows the channel it was opened on and remembers the flag it got.
class ValueDouble : public CjeValueWindow {
public:
    ValueDouble(CjeChannel* channel, bool whole) : m_channel(channel), m_whole(whole) {}
    void Close() override {}
    void OnDocumentChange(const CjeHintNote&) override {}
    void GetSettings() override {}
    CjeChannel* GetChannel() override { return m_channel; }
    CjeChannel* m_channel;
    bool m_whole;
};

} // namespace

TEST_F(DialogTest, TheValueSetterOffersWholeNumbersOnlyForASwitchAndMakesItsChannelLive) {
    ASSERT_TRUE(m_doc.InitNewDocument());
    m_seams.dialogs.valueSetter = [](CjeDialog&, CjeSOB* object, bool whole, void*, int, double) {
        return std::make_unique<ValueDouble>(dynamic_cast<CjeChannel*>(object), whole);
    };
    struct Case {
        int decimals;
        double low;
        double high;
        bool whole;
    };
    // Whole numbers need no decimals and a range of exactly 0 to 1. Each of the other cases breaks
    // one of these: the upper end, the decimals, the lower end.
    const Case cases[] = {{0, 0, 1, true}, {0, 0, 10, false}, {1, 0, 1, false}, {0, -1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        auto* channel = static_cast<CjeChannel*>(m_doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
        ASSERT_NE(channel, nullptr);
        channel->m_decimals = c.decimals;
        channel->GetScale().SetDefaultRange({c.low, c.high});
        // Cleared so that the flag found set afterwards must come from opening the setter.
        channel->SetLiveFlag(false);
        auto* window = static_cast<ValueDouble*>(Dialog().OpenValueSetter(channel, 0.0, nullptr, 0));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_whole, c.whole);
        EXPECT_TRUE(channel->GetLiveFlag());
        EXPECT_TRUE(Dialog().IsValueSetterChannel(channel));
    }
    Dialog().CloseAll();
}
