#pragma once

#include "editor/proofreading/Proofreader.h"
#include "editor/proofreading/SpellingService.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace bw::test {

// Knows every word except those it is told are wrong.
class FakeSpellChecker final : public SpellChecker {
public:
    QSet<QString> wrong{QStringLiteral("xyzzy"), QStringLiteral("teh"), QStringLiteral("plugh")};
    bool available = true;

    bool isAvailable() const override { return available; }
    QStringList suggestions(const QString& word) const override
    {
        return word == QStringLiteral("teh") ? QStringList{QStringLiteral("the"), QStringLiteral("tech")}
                                             : QStringList{};
    }
    void learn(const QString& word) override { wrong.remove(word); }

protected:
    bool accepts(const QString& word) const override { return !wrong.contains(word); }
};

// Holds every request until the test answers it.
class FakeSpelling final : public SpellingService {
public:
    struct Call {
        SpellChecker::Document document;
        QString text;
        Done done;
    };

    FakeSpellChecker fake;
    std::vector<Call> calls;

    SpellChecker& checker() override { return fake; }
    void check(SpellChecker::Document document, const QString& text, Done done) override
    {
        calls.push_back({document, text, std::move(done)});
    }
    // Answers with what the checker finds in the request's text.
    void answer(size_t index)
    {
        const Call& call = calls.at(index);
        call.done(fake.misspelledRanges(call.text, {0, call.text.size()}, call.document));
    }
    void answerLast() { answer(calls.size() - 1); }
};

// A debounce the test fires by hand.
class FakeTimer final : public Proofreader::Timer {
public:
    // The delay it runs for, while it runs.
    std::optional<int> running;

    void start(int milliseconds) override { running = milliseconds; }
    void stop() override { running.reset(); }
    void fire()
    {
        running.reset();
        fired();
    }
};

} // namespace bw::test
