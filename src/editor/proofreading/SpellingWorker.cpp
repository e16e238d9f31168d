/*
 * Checks texts on a single thread that lives as long as the object. check() files a request under
 * its document, run() takes one out, checks it line by line with the lock released, and posts the
 * result to the application object's thread. One mutex guards the requests, numbers and flags;
 * m_wake rouses the worker, and m_loaded rouses callers waiting for the checker.
 */
#include "editor/proofreading/SpellingWorker.h"

#include "platform/HunspellChecker.h"
#include "text/LineRule.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace bw {

// The checker is already here, so m_loadAsked starts true and load() returns without calling a
// loader. m_thread is the last member declared, so everything run() touches is built before the
// thread starts.
SpellingWorker::SpellingWorker(std::unique_ptr<SpellChecker> checker)
    : m_checker(std::move(checker))
    , m_loadAsked(true)
    , m_thread([this] { run(); })
{
}

SpellingWorker::SpellingWorker(Loader load)
    : m_load(std::move(load))
    , m_thread([this] { run(); })
{
}

SpellingWorker::~SpellingWorker()
{
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits out a load or the line being checked; requests still waiting are dropped without
    // calling done.
    m_thread.join();
}

SpellingWorker& SpellingWorker::shared()
{
    static SpellingWorker worker(Loader([] { return std::unique_ptr<SpellChecker>(HunspellChecker::forSystem()); }));
    return worker;
}

void SpellingWorker::prepare()
{
    {
        const std::lock_guard lock(m_lock);
        if (m_loadAsked)
            return;
        m_loadAsked = true;
    }
    m_wake.notify_one();
}

SpellChecker& SpellingWorker::checker()
{
    prepare();
    std::unique_lock lock(m_lock);
    m_loaded.wait(lock, [this] { return m_checker != nullptr; });
    return *m_checker;
}

void SpellingWorker::load()
{
    {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_loadAsked || m_stopping; });
        if (m_checker || m_stopping)
            return;
    }
    // Runs without the lock, so prepare() and check() return promptly during a slow load.
    std::unique_ptr<SpellChecker> checker = m_load();
    {
        const std::lock_guard lock(m_lock);
        m_checker = std::move(checker);
    }
    m_loaded.notify_all();
}

void SpellingWorker::check(SpellChecker::Document document, const QString& text, Done done)
{
    prepare();
    {
        const std::lock_guard lock(m_lock);
        const quint64 number = ++m_lastNumber;
        // Overwriting both entries replaces a waiting request and outdates a running one. If 4 is
        // being checked when 5 arrives for the same document, the worker next compares 4 with 5
        // and gives up.
        m_latest[document] = number;
        m_waiting[document] = Request{number, text, std::move(done)};
    }
    m_wake.notify_one();
}

void SpellingWorker::run()
{
    load();
    for (;;) {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        // Takes the lowest document key, not the oldest request.
        const auto next = m_waiting.begin();
        const SpellChecker::Document document = next->first;
        const Request request = std::move(next->second);
        m_waiting.erase(next);
        lock.unlock();

        std::optional<std::vector<TextRange>> found = checkWhole(document, request);
        QCoreApplication* app = QCoreApplication::instance();
        if (!found || !app)
            continue;
        QMetaObject::invokeMethod(
            app, [done = request.done, found = std::move(*found)]() mutable { done(std::move(found)); },
            Qt::QueuedConnection);
    }
}

std::optional<std::vector<TextRange>> SpellingWorker::checkWhole(
    SpellChecker::Document document, const Request& request)
{
    std::vector<TextRange> found;
    const QString& text = request.text;
    qsizetype start = 0;
    while (start < text.size()) {
        if (isSuperseded(document, request.number))
            return std::nullopt;
        // For "ab", a newline and "cd", the ranges are {0, 2} and {3, 2}; start then becomes 6,
        // past the size of 5, and the loop ends.
        qsizetype end = start;
        while (end < text.size() && !LineRule::isLineTerminator(text[end]))
            ++end;
        const std::vector<TextRange> words = m_checker->misspelledRanges(text, {start, end - start}, document);
        found.insert(found.end(), words.begin(), words.end());
        start = end + 1;
    }
    return found;
}

bool SpellingWorker::isSuperseded(SpellChecker::Document document, quint64 number)
{
    const std::lock_guard lock(m_lock);
    return m_stopping || m_latest[document] != number;
}

} // namespace bw
