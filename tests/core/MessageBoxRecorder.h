// Records every message box shown while it lives and answers with a chosen button.
#pragma once

#include "platform/windows/MessageBox.h"

#include <vector>

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) : m_answer(answer) {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return m_answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void Answer(int answer) { m_answer = answer; }
    std::vector<MessageBoxRequest> boxes;

private:
    int m_answer;
    MessageBoxHook m_previous;
};
