#pragma once

#include "editor/proofreading/SpellingService.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace bw {

// The one thread that checks whole documents. Each request carries its number; between
// paragraphs the thread looks whether a newer request for the same document came and then drops
// the one it is on, so checks of a long document never pile up behind each other.
class SpellingWorker final : public SpellingService {
public:
    using Loader = std::function<std::unique_ptr<SpellChecker>()>;

    explicit SpellingWorker(std::unique_ptr<SpellChecker> checker);
    // The checker is loaded on the worker's thread once prepare() or a first use asks for it.
    explicit SpellingWorker(Loader load);
    ~SpellingWorker() override;

    // Over the system's dictionary, loaded once a window has painted (loading takes tens of
    // milliseconds) or when first needed.
    static SpellingWorker& shared();

    // Starts loading the checker on the worker's thread; returns at once.
    void prepare();
    // Waits for the checker while it loads.
    SpellChecker& checker() override;
    void check(SpellChecker::Document document, const QString& text, Done done) override;

private:
    struct Request {
        quint64 number = 0;
        QString text;
        Done done;
    };

    void run();
    // The misspelled words, or nothing when a newer request came (or the worker is stopping).
    std::optional<std::vector<TextRange>> checkWhole(SpellChecker::Document document, const Request& request);
    bool isSuperseded(SpellChecker::Document document, quint64 number);

    void load();

    Loader m_load;
    std::unique_ptr<SpellChecker> m_checker;
    bool m_loadAsked = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_loaded;
    std::map<SpellChecker::Document, Request> m_waiting;
    std::map<SpellChecker::Document, quint64> m_latest;
    quint64 m_lastNumber = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace bw
