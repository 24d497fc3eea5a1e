// Records every message box shown while it lives (the whole request and its text) and
// answers with a chosen button.
#pragma once

#include "platform/windows/MessageBox.h"

#include <string>
#include <vector>

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) : m_answer(answer) {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            texts.push_back(r.text);
            return m_answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void Answer(int answer) { m_answer = answer; }
    std::vector<MessageBoxRequest> boxes;
    std::vector<std::u16string> texts;

private:
    int m_answer;
    MessageBoxHook m_previous;
};
