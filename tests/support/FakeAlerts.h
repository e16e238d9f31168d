/*
 * Stands in for the shared alerts while it lives, so that tests can read what would have been
 * shown and answer questions themselves. It has to exist before the code under test raises an
 * alert.
 */
#pragma once

#include "shell/Alerts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bw::test {

// Records alerts and keeps the question's completion for the test to answer.
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        QString message;
        QString informative;
        QStringList buttons;
        WindowToken window;
    };

    FakeAlerts() { setShared(this); }
    ~FakeAlerts() override { setShared(nullptr); }

    std::vector<Shown> said;
    std::vector<Shown> asked;
    std::function<void(int)> answer;

    void say(const QString& message, const QString& informative, WindowToken window) override
    {
        said.push_back({message, informative, {}, window});
    }
    // Returns without answering; the test calls answer later. Each question replaces the kept
    // completion, while asked goes on growing.
    void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
        std::function<void(int)> completion) override
    {
        asked.push_back({message, informative, buttons, window});
        answer = std::move(completion);
    }
};

} // namespace bw::test
