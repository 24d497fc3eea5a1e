// The program's application object with its templates, an optional main frame, and
// recording doubles for the message boxes and file dialogs, for the tests of documents,
// windows and layouts.
#pragma once

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "core/CxxArchiveMem.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "tests/app/TestApp.h"
#include "platform/controls/FileDialog.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// RECT is a plain C struct without a comparison of its own. This operator and PrintTo sit in the
// global namespace beside it, so GoogleTest finds both by argument lookup and can compare
// rectangles and print them on failure.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Low byte first whatever the host's byte order: 0x1234 is appended as 34 12.
inline void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

inline void PutText(Bytes& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
}

// A class header as the archive writes it: schema, name length, name.
inline Bytes ClassHeader(std::uint16_t schema, const std::string& name) {
    Bytes b;
    Put16(b, schema);
    // The length field has 16 bits, so a name must stay below 65536 bytes. Schema 1 with the name
    // "CAb" gives 01 00 03 00 43 41 62.
    Put16(b, static_cast<std::uint16_t>(name.size()));
    PutText(b, name);
    return b;
}

inline void Append(Bytes& to, const Bytes& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Whether `bytes` holds `part` starting at `at`.
inline bool HasAt(const Bytes& bytes, std::size_t at, const Bytes& part) {
    // The size test comes first and keeps std::equal from reading past the end.
    return at + part.size() <= bytes.size() && std::equal(part.begin(), part.end(), bytes.begin() + at);
}

// The result counts from the start of `bytes`, not from `from`, and is npos when nothing matches.
// `from` must not exceed the size.
inline std::size_t Find(const Bytes& bytes, const Bytes& part, std::size_t from = 0) {
    auto it = std::search(bytes.begin() + from, bytes.end(), part.begin(), part.end());
    return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

// Stops after `count` bytes without marking the cut; 0A FF becomes "0A FF " with a trailing space.
inline std::string Hex(const Bytes& bytes, std::size_t count = 48) {
    std::string out;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size() && i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += ' ';
    }
    return out;
}

// What an object's Serialize writes into a fresh archive.
template <class T>
Bytes Stored(T& object) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    object.Serialize(ar);
    return Bytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

// Points an environment variable elsewhere for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied, because setenv may invalidate the pointer getenv returned. A
        // variable that was unset leaves m_old empty, and the destructor then removes it again.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

class AppTest : public testing::Test {
protected:
    AppTest() {
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            // Queued answers are used up in order, one per box; once they run out, the default for
            // the box type applies.
            if (!boxAnswers.empty()) {
                const int answer = boxAnswers.front();
                boxAnswers.pop_front();
                return answer;
            }
            return DefaultMessageBoxAnswer(r.type);
        });
        m_previousDialog = SetFileDialogHook([this](FileDialogRequest& r) -> INT_PTR {
            // Recorded before the result is filled in, so tests see the request as the caller made
            // it.
            dialogs.push_back(r);
            if (dialogAnswers.empty())
                return IDCANCEL;
            r.result = dialogAnswers.front();
            dialogAnswers.pop_front();
            return r.result.empty() ? IDCANCEL : IDOK;
        });
        app.CreateTemplates();
    }
    ~AppTest() override {
        // Documents close while the hooks are still installed, so a box raised here is recorded
        // instead of shown, and before the members, `dir` among them, are destroyed.
        app.CloseAllDocuments(true);
        if (frame) {
            // Cleared first so the application doesn't keep pointing at a frame that is being
            // destroyed.
            app.m_pMainWnd = nullptr;
            frame->DestroyWindow();
            AfxPumpWaitingMessages();
        }
        // A main frame that closed asked the loop to end; the next test needs it running.
        AfxTakeQuitCode();
        SetFileDialogHook(m_previousDialog);
        SetMessageBoxHook(m_previousBox);
    }
    // The main frame, offscreen, at its full-screen place.
    CMainFrame* MakeMainFrame() {
        // Call at most once per test: a second call would overwrite `frame`, and the destructor
        // would destroy only the newer one.
        frame = new CMainFrame;
        frame->m_bAutoDelete = TRUE;
        EXPECT_TRUE(frame->LoadFrame(128));
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
        return frame;
    }
    std::u16string File(const std::string& name) const { return Utf8ToUtf16(dir.file(name)); }

    TestVexloraApp app;
    CMainFrame* frame = nullptr;
    TempDir dir;
    std::vector<std::u16string> messages;
    std::deque<int> boxAnswers;
    std::vector<FileDialogRequest> dialogs;
    std::deque<std::u16string> dialogAnswers; // an empty answer cancels

private:
    MessageBoxHook m_previousBox;
    FileDialogHook m_previousDialog;
};
