// File dialogs on screen: the toolkit's own dialog (the headless platform has no other),
// driven the way a user would, and the hook that answers instead of it.
#include "platform/qt/WindowTestSupport.h"

#include "platform/system/DesktopOpener.h"
#include "platform/controls/FileDialog.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

namespace {

// Runs `act` on the file dialog once it is up (a bounded number of looks).
void WhenDialogShows(std::function<void(QFileDialog*)> act) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 1000)
            return;
        poll->stop();
        poll->deleteLater();
        if (dialog)
            act(dialog);
    });
    poll->start(5);
}

} // namespace

TEST(FileDialog, FilterTextBecomesPairsUpToTheClosingBars) {
    auto pairs =
        ParseFileFilter(u"Audio (*.wav)|*.wav|Pictures|*.bmp;*.png|All Files (*.*)|*.*||ignored|*.x|");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].first, u"Pictures");
    EXPECT_EQ(pairs[1].second, u"*.bmp;*.png");
    EXPECT_TRUE(ParseFileFilter(u"").empty());
    EXPECT_EQ(ParseFileFilter(u"Text|*.txt").size(), 1u); // without the closing bars
}

TEST(FileDialog, SaveDialogOnScreenAddsTheDefaultExtensionAndCancelGivesNothing) {
    EnsureTestApplication();
    TempDir dir;
    QStringList filters;
    QString suffix;
    bool overwriteAsked = false;
    WhenDialogShows([&](QFileDialog* d) {
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        overwriteAsked = !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->selectFile("take1");
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    CFileDialog save(FALSE, u"wav", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     u"Audio (*.wav)|*.wav|Pictures|*.bmp;*.png|All Files (*.*)|*.*||");
    save.m_request.initialDir = std::u16string(dir.path().begin(), dir.path().end());
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(filters, (QStringList{"Audio (*.wav)", "Pictures (*.bmp *.png)", "All Files (*)"}));
    EXPECT_EQ(suffix, "wav");
    EXPECT_TRUE(overwriteAsked);
    EXPECT_EQ(QString::fromStdU16String(save.GetPathName()), QString::fromStdString(dir.file("take1.wav")));
    EXPECT_EQ(save.GetFileTitle(), u"take1");
    EXPECT_EQ(save.GetFileExt(), u"wav");

    WhenDialogShows([](QFileDialog* d) { d->reject(); });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, u"All Files (*.*)|*.*||");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(open.GetPathName().empty());
}

TEST(FileDialog, HookAnswersInsteadOfTheScreen) {
    FileDialogRequest seen;
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& r) {
        seen = r;
        r.result = u"/data/run.csv";
        return INT_PTR(IDOK);
    });
    CFileDialog open(TRUE, nullptr, u"old.csv", OFN_FILEMUSTEXIST, u"Tables|*.csv||");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetFileName(), u"run.csv");
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.fileName, u"old.csv");
    EXPECT_TRUE(seen.flags & OFN_FILEMUSTEXIST);

    // A hook that cancels leaves no name behind, whatever it wrote.
    SetFileDialogHook([](FileDialogRequest& r) {
        r.result = u"/half/typed";
        return INT_PTR(IDCANCEL);
    });
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(open.GetPathName().empty());
    SetFileDialogHook(previous);
}

TEST(DesktopOpener, OneArgumentThatCannotPassForAnOption) {
    const std::string here = QDir::currentPath().toStdString();
    struct Case {
        std::u16string given;
        std::string argument;
    } cases[] = {
        {u"https://example.org/a b?q=1", "https://example.org/a%20b?q=1"},
        {u"mailto:lab@example.org", "mailto:lab@example.org"},
        {u"-rf", here + "/-rf"},
        {u"Demos\\Run.upx", here + "/Demos/Run.upx"},
        {u"/data/x y.upx", "/data/x y.upx"},
        {u"C:\\x.upx", here + "/C:/x.upx"}, // a drive letter is no scheme
        {u"  ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopOpenArgument(c.given), c.argument)
            << QString::fromStdU16String(c.given).toStdString();

    std::vector<std::string> seen;
    DesktopOpenHook previous = SetDesktopOpenHook([&](const std::string& a) {
        seen.push_back(a);
        return a.find("refused") == std::string::npos;
    });
    std::vector<DesktopOpenOutcome> told;
    const auto tell = [&told](const DesktopOpenOutcome& outcome) { told.push_back(outcome); };
    EXPECT_TRUE(OpenWithDesktop(u"https://example.org/", tell));
    EXPECT_FALSE(OpenWithDesktop(u"", tell));
    EXPECT_FALSE(OpenWithDesktop(u"https://refused.example.org/", tell));
    EXPECT_EQ(seen, (std::vector<std::string>{"https://example.org/", "https://refused.example.org/"}));
    // Told at once, each open once, a failure with its reason.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_TRUE(told[0].opened);
    EXPECT_FALSE(told[1].opened);
    EXPECT_FALSE(told[2].opened);
    EXPECT_FALSE(told[2].reason.empty());
    SetDesktopOpenHook(previous);
}

// The real opener: its end is waited for beside the program and told on the interface
// thread, so that an opener that found no program is heard of.
TEST(DesktopOpener, TheOpenersEndIsToldWithItsReason) {
    struct Told {
        bool done = false;
        DesktopOpenOutcome outcome;
        std::thread::id thread;
    };
    const auto open = [](const std::u16string& what, Told& told) {
        return OpenWithDesktop(what, [&told](const DesktopOpenOutcome& outcome) {
            told.done = true;
            told.outcome = outcome;
            told.thread = std::this_thread::get_id();
        });
    };
    // The event loop runs until the end is told (bounded, for a fault that never tells).
    const auto waitFor = [](Told& told) {
        QEventLoop loop;
        QTimer look, bound;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (told.done)
                loop.quit();
        });
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        look.start(5);
        bound.start(30000);
        loop.exec();
        return told.done;
    };
    {
        // No browser: xdg-open ends with its status 3.
        FakeDesktopOpener opener(3);
        Told told;
        ASSERT_TRUE(open(u"/data/a page; rm -rf x.html", told));
        EXPECT_FALSE(told.done) << "the end is told later, from the event loop";
        ASSERT_TRUE(waitFor(told));
        EXPECT_FALSE(told.outcome.opened);
        EXPECT_NE(told.outcome.reason.find(u"status 3"), std::u16string::npos);
        EXPECT_EQ(told.thread, std::this_thread::get_id());
        EXPECT_EQ(opener.Arguments(), (std::vector<std::string>{"1", "/data/a page; rm -rf x.html"}));
    }
    {
        FakeDesktopOpener opener(0);
        Told told;
        ASSERT_TRUE(open(u"https://example.org/", told));
        ASSERT_TRUE(waitFor(told));
        EXPECT_TRUE(told.outcome.opened);
        EXPECT_TRUE(told.outcome.reason.empty());
    }
    {
        // No opener installed: told at once.
        FakeDesktopOpener none;
        Told told;
        EXPECT_FALSE(open(u"https://example.org/", told));
        EXPECT_TRUE(told.done);
        EXPECT_FALSE(told.outcome.opened);
        EXPECT_NE(told.outcome.reason.find(u"xdg-open"), std::u16string::npos);
    }
}
