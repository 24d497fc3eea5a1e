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
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// Stands by a named pipe that nobody writes: should anything of the program open it to read,
// it would wait for good. After a bound this opens it for writing now and then, which lets
// such a read end, so that a fault fails the test rather than holding it.
class PipeRelease {
public:
    explicit PipeRelease(std::string path) : m_path(std::move(path)), m_thread([this] { Run(); }) {}
    ~PipeRelease() { Stop(); }
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // How often a reader was found waiting on the pipe.
    int Released() const { return m_released.load(); }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_changed.wait_for(hold, std::chrono::seconds(10), [this] { return m_done; }))
            return;
        while (!m_changed.wait_for(hold, std::chrono::milliseconds(20), [this] { return m_done; })) {
            // Without a reader this fails at once; with one, the reader's open and read return.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_released;
                ::close(fd);
            }
        }
    }

    std::string m_path;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    std::atomic<int> m_released{0};
    std::thread m_thread;
};

// Names the entries of a folder that were opened (or read) since it began to watch.
class OpenedEntries {
public:
    explicit OpenedEntries(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedEntries() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    std::set<std::string> Take() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder itself is opened to list it: that is no read of a file.
                if (e->len > 0 && !(e->mask & IN_ISDIR))
                    names.insert(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

// A folder that holds a named pipe, a picture under a name that says nothing and a text file.
// The dialog lists them and follows a name typed towards the pipe, and what it shows of each
// (type and icon) comes from the name and the kind of entry: it opens none of them. A read of
// the pipe would wait for a writer that never comes.
TEST(FileDialog, ANameTypedBesideANamedPipeLeavesTheDialogAnswering) {
    EnsureTestApplication();
    TempDir dir;
    const std::string pipe = dir.file("run.jsm");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WriteBytes(dir.file("picture"),
               {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    WriteBytes(dir.file("notes.txt"), {'a', '\n'});
    OpenedEntries opened(dir.path());
    ASSERT_TRUE(opened.Watching());
    PipeRelease release(pipe);
    QString typedText;
    bool listed = false;
    QString pictureType;
    QString notesType;
    WhenDialogShows([&](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        auto* model = d->findChild<QFileSystemModel*>();
        if (!edit || !model) {
            d->reject();
            return;
        }
        const QString folder = QString::fromStdString(dir.path());
        const auto typeOf = [&](const char* name) { return model->type(model->index(folder + "/" + name)); };
        QTest::keyClicks(edit, "ru");
        QTest::keyClicks(edit, "n.");
        typedText = edit->text();
        listed = RunUntil(
            [&] {
                return !typeOf("picture").isEmpty() && !typeOf("notes.txt").isEmpty() &&
                       model->index(folder + "/run.jsm").isValid();
            },
            20000);
        pictureType = typeOf("picture");
        notesType = typeOf("notes.txt");
        // Every entry is drawn once, as the list shows them.
        for (const char* name : {"picture", "notes.txt", "run.jsm"})
            model->data(model->index(folder + "/" + name), Qt::DecorationRole);
        d->reject();
    });
    CFileDialog save(FALSE, u"jsm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     u"All Files (*.*)|*.*||");
    save.m_request.initialDir = std::u16string(dir.path().begin(), dir.path().end());
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    release.Stop();
    EXPECT_EQ(release.Released(), 0) << "the dialog waited on a read of the named pipe";
    EXPECT_TRUE(typedText.startsWith("run.")) << typedText.toStdString();
    EXPECT_TRUE(listed);
    EXPECT_EQ(opened.Take(), std::set<std::string>{}) << "the dialog opened files to draw them";
    EXPECT_NE(pictureType, QMimeDatabase().mimeTypeForName("image/png").comment());
    EXPECT_EQ(notesType, QMimeDatabase().mimeTypeForName("text/plain").comment());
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
