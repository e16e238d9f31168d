#pragma once

#include "editor/proofreading/SpellingService.h"
#include "text/TextRange.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace bw {

class EditorCoordinator;

// Checks one editor's whole document for misspelled words after the writer pauses, marks them
// over the text and reports the count to the window's controller. Code, hidden markup, link
// addresses and wiki links are left out. A check runs on the spelling service's thread; its
// result is applied only when it answers the latest request and the text is still the one
// examined. Grammar has no engine here: its switch alone checks nothing.
class Proofreader final : public QObject {
    Q_OBJECT

public:
    // The debounce: a single shot that each start restarts.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void start(int milliseconds) = 0;
        virtual void stop() = 0;
        std::function<void()> fired;
    };

    Proofreader(EditorCoordinator& coordinator, SpellingService& spelling, std::unique_ptr<Timer> timer = {});
    ~Proofreader() override;

    // The ranges to leave out that meet a region of whole lines (or the whole text), asked afresh
    // for every check; by default the rules over the coordinator's text, code ranges and hidden
    // markup.
    std::function<std::vector<TextRange>(std::optional<TextRange> region)> skipped;

    // Replaces any pending check by one after the delay.
    void checkSoon(double seconds);
    void checkNow();
    // The writer's spelling switch. Grammar has no engine, so it is not one of the switches.
    void setSpellingChecked(bool on);
    // The first misspelled word at or after the location, else the first of all; none when the
    // text is clean. From the last check's marks while they belong to the text, else by a scan
    // that stops at the first word it finds.
    std::optional<TextRange> next(qsizetype after);

    SpellChecker::Document document() const { return m_document; }
    // The window of the editor it checks; none without a view.
    QWidget* editorWindow() const;

    // The spelling panel's actions, on the word it shows.
    QStringList suggestions(const QString& word) const;
    // Replaces the selected word, when it is still the word the panel shows, as one change.
    void change(const QString& word, const QString& replacement);
    void findNext();
    void ignore(const QString& word);
    void learn(const QString& word);

private:
    void finish(
        quint64 request, const QString& text, std::vector<TextRange> results, const std::vector<TextRange>& skip);
    void setStatusAbsent();
    void showMarks(std::vector<TextRange> marks);
    // Takes the word's marks away at once; the next check confirms.
    void forgetMarksOf(const QString& word);
    std::vector<TextRange> defaultSkips(std::optional<TextRange> region) const;

    EditorCoordinator& m_coordinator;
    SpellingService& m_spelling;
    std::unique_ptr<Timer> m_timer;
    SpellChecker::Document m_document;
    bool m_spellingOn = false;
    quint64 m_latest = 0;
    // The text the last applied check examined: while the view shows it, its marks are current.
    QString m_markedText;
};

} // namespace bw
