/*
 * Runs the spelling checks of one editor, keeps the marks they produce and carries out the
 * spelling panel's actions. A check goes from checkSoon through the timer to checkNow, which hands
 * the text to the spelling service, and ends in finish, which filters the results and shows them.
 * m_latest numbers the requests so that an overtaken answer can be told apart, and m_markedText
 * records which text the marks belong to. The search for the next word depends on that record: it
 * reads the marks while they fit the text and scans otherwise.
 */
#include "editor/proofreading/Proofreader.h"

#include "editor/coordinator/CommandHost.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/proofreading/ProofreadingRules.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "platform/SpellingWords.h"
#include "text/LineRule.h"
#include "text/SortedRanges.h"

#include <QTimer>

#include <cmath>

namespace bw {

namespace {

class SingleShot final : public Proofreader::Timer {
public:
    SingleShot()
    {
        m_timer.setSingleShot(true);
        // The callback is looked up when the timer fires, so fired may be assigned after
        // construction.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (fired)
                fired();
        });
    }
    // Starting a running QTimer begins its interval anew, which gives the debounce.
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

Proofreader::Proofreader(EditorCoordinator& coordinator, SpellingService& spelling, std::unique_ptr<Timer> timer)
    : m_coordinator(coordinator)
    , m_spelling(spelling)
    , m_timer(timer ? std::move(timer) : std::make_unique<SingleShot>())
    , m_document(SpellChecker::newDocument())
{
    skipped = [this](std::optional<TextRange> region) { return defaultSkips(region); };
    m_timer->fired = [this] { checkNow(); };
}

Proofreader::~Proofreader()
{
    m_spelling.checker().forget(m_document);
}

std::vector<TextRange> Proofreader::defaultSkips(std::optional<TextRange> region) const
{
    const DocumentEngine& engine = m_coordinator.engine();
    // For a region only the code ranges around it are fetched, which keeps the line by line search
    // in next cheap.
    return ProofreadingRules::skips(engine.text(),
        region ? engine.result().codeRanges.around(*region) : engine.result().codeRanges.toVector(),
        m_coordinator.hiddenMarkdown(), region);
}

void Proofreader::checkSoon(double seconds)
{
    // The delay is rounded to whole milliseconds: 0.75 seconds becomes 750.
    m_timer->start(int(std::lround(seconds * 1000)));
}

void Proofreader::setSpellingChecked(bool on)
{
    // Only the flag changes here; marks and status follow at the next checkNow.
    m_spellingOn = on;
}

void Proofreader::checkNow()
{
    // A direct call replaces a pending one, so the timer does not start a second check of the same
    // text.
    m_timer->stop();
    MarkdownTextView* view = m_coordinator.view();
    if (!view)
        return;
    // Without a dictionary nothing would be found, and "No issues" would read as a clean document.
    if (!m_spellingOn || !m_spelling.checker().isAvailable()) {
        // Taking a new number makes finish drop an answer still under way, which would otherwise
        // bring the marks back after they were cleared.
        ++m_latest;
        setStatusAbsent();
        return;
    }
    EditorController* controller = m_coordinator.controller();
    const QString text = view->text();
    if (text.isEmpty()) {
        if (controller)
            controller->setProofreading(EditorController::Proofreading::found(0));
        return;
    }
    // "Checking" appears only when there is no status yet; during a later check the last count
    // stays in place.
    if (controller && !controller->proofreading())
        controller->setProofreading(EditorController::Proofreading::checking());
    const quint64 request = ++m_latest;
    // The answer may arrive after this object is gone, hence the QPointer. The skipped ranges are
    // computed now and travel with the text, so both describe the same state of the document.
    const QPointer<Proofreader> self(this);
    m_spelling.check(
        m_document, text, [self, request, text, skip = skipped(std::nullopt)](std::vector<TextRange> results) {
            if (self)
                self->finish(request, text, std::move(results), skip);
        });
}

void Proofreader::finish(
    quint64 request, const QString& text, std::vector<TextRange> results, const std::vector<TextRange>& skip)
{
    MarkdownTextView* view = m_coordinator.view();
    // Ranges are positions in the examined text and would mark the wrong characters in any other,
    // so a matching request number alone is not enough.
    if (request != m_latest || !view || view->text() != text)
        return;
    std::vector<TextRange> marks = ProofreadingRules::filter(results, skip);
    // The count is taken after filtering, and before the marks are moved away.
    const int count = int(marks.size());
    m_markedText = text;
    showMarks(std::move(marks));
    if (EditorController* controller = m_coordinator.controller())
        controller->setProofreading(EditorController::Proofreading::found(count));
}

void Proofreader::setStatusAbsent()
{
    if (EditorController* controller = m_coordinator.controller(); controller && controller->proofreading())
        controller->setProofreading(std::nullopt);
    // clear() leaves a null string, which next takes to mean that no check's marks can be used.
    m_markedText.clear();
    showMarks({});
}

void Proofreader::showMarks(std::vector<TextRange> marks)
{
    TextMarks& shown = m_coordinator.engine().spellingMarks();
    // Most checks find what the last one found: the text is redrawn only for a change.
    if (shown.ranges() == marks)
        return;
    shown.replace(std::move(marks));
    if (MarkdownTextView* view = m_coordinator.view())
        view->viewport()->update();
}

std::optional<TextRange> Proofreader::next(qsizetype after)
{
    MarkdownTextView* view = m_coordinator.view();
    if (!view)
        return std::nullopt;
    const QString& text = view->text();
    // A null QString equals an empty one, so the comparison alone would accept an empty text as
    // checked.
    if (!m_markedText.isNull() && m_markedText == text) {
        const std::vector<TextRange>& marks = m_coordinator.engine().spellingMarks().ranges();
        if (marks.empty())
            return std::nullopt;
        // Relies on the marks being in ascending order. With marks at 3, 20 and 41, a search from
        // 25 gives 41 and one from 50 wraps round to 3.
        const auto at = std::find_if(marks.begin(), marks.end(), [after](TextRange m) { return m.location >= after; });
        return at != marks.end() ? *at : marks.front();
    }
    // Only the lines of misspelled words are asked about: the whole document's skipped ranges
    // would cost more than the scan.
    TextRange line = TextRange::invalid();
    std::optional<SortedRanges> skip;
    const auto isSkipped = [&](TextRange word) {
        // The skipped ranges are kept for one line and computed again only when a word lies
        // outside it, so several misspelled words on a line share one lookup.
        if (!line.isFound() || !line.contains(word)) {
            line = LineRule::lineRange(text, word);
            skip.emplace(skipped(line));
        }
        return skip->meets(word);
    };
    const SpellChecker& checker = m_spelling.checker();
    // A location past the end becomes an empty range at the end, and the search then goes on from
    // the start.
    const qsizetype from = std::clamp<qsizetype>(after, 0, text.size());
    if (auto found = checker.firstMisspelled(text, {from, text.size() - from}, m_document, isSkipped))
        return found;
    // Nothing was found from the location on, so this pass covers the text from the beginning and
    // completes the wrap.
    return checker.firstMisspelled(text, {0, text.size()}, m_document, isSkipped);
}

QWidget* Proofreader::editorWindow() const
{
    MarkdownTextView* view = m_coordinator.view();
    return view ? view->window() : nullptr;
}

QStringList Proofreader::suggestions(const QString& word) const
{
    return m_spelling.checker().suggestions(word);
}

void Proofreader::change(const QString& word, const QString& replacement)
{
    MarkdownTextView* view = m_coordinator.view();
    if (!view || replacement.isEmpty())
        return;
    const TextRange selected = view->selectedRange();
    // The selection may have moved or its text changed since the panel showed the word; replacing
    // it then would overwrite something else.
    if (selected.isEmpty() || view->text().mid(selected.location, selected.length) != word)
        return;
    // The last argument is the position just past the new word: five characters put in at 10 give
    // 15.
    m_coordinator.commands().applyCommand(
        ProposedChange::replacing(selected, replacement, selected.location + replacement.size()));
    findNext();
}

void Proofreader::findNext()
{
    if (MarkdownTextView* view = m_coordinator.view())
        view->checkSpelling();
}

void Proofreader::forgetMarksOf(const QString& word)
{
    MarkdownTextView* view = m_coordinator.view();
    if (!view)
        return;
    const QString& text = view->text();
    // Both sides are normalized, so marks on variants that normalize to the same word go as well.
    const QString normal = SpellingWords::normalized(word);
    std::vector<TextRange> kept;
    for (const TextRange mark : m_coordinator.engine().spellingMarks().ranges())
        if (SpellingWords::normalized(QStringView(text).mid(mark.location, mark.length)) != normal)
            kept.push_back(mark);
    showMarks(std::move(kept));
}

void Proofreader::ignore(const QString& word)
{
    // Ignoring is tied to m_document, while learn passes the word without a document. In both, the
    // marks go before findNext, since next reads them and would return the same word again.
    m_spelling.checker().ignore(word, m_document);
    forgetMarksOf(word);
    findNext();
}

void Proofreader::learn(const QString& word)
{
    m_spelling.checker().learn(word);
    forgetMarksOf(word);
    findNext();
}

} // namespace bw
