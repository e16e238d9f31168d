/*
 * Adds, answers and resolves comments that are stored as markup in the text itself. editComment()
 * opens a popup on a model and leaves the model handlers that later lead to commit() or resolve().
 * The text may change while the popup is open, so those steps read it again and look the thread up
 * by its start, or compare the selected words, before they build one change for the surface. Reply
 * and the context menu lead into the same paths. Services are optional, each tested before it is
 * called.
 */
#include "editor/popups/CommentEditing.h"

#include "document/markdown/CodeRangeCollector.h"
#include "editor/coordinator/EditingSurface.h"
#include "editor/popups/CommentEditor.h"
#include "editor/popups/CommentEditorModel.h"
#include "editor/popups/EditingPopup.h"
#include "text/CharacterSets.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace bw {

namespace {

// The thread whose full range starts exactly at the location. Threads never overlap, so it is the
// one holding the next position.
std::optional<CommentThreads::Thread> threadStartingAt(
    qsizetype location, const QString& text, const std::vector<TextRange>& code)
{
    if (location < 0 || location >= text.size())
        return std::nullopt;
    auto thread = CommentThreads::thread(location + 1, text, code);
    // Rejects a thread that merely covers the location: asked for 5, a thread running from 2 to 20
    // is found at 6 but starts at 2.
    if (!thread || thread->full.location != location)
        return std::nullopt;
    return thread;
}

bool isBlank(const QString& text)
{
    return CharacterSets::trimmedWhitespaceAndNewlines(text).isEmpty();
}

} // namespace

CommentEditing::CommentEditing(EditingSurface& surface, Services services, QObject* parent)
    : QObject(parent)
    , m_surface(surface)
    , m_services(std::move(services))
{
}

CommentEditing::~CommentEditing()
{
    // The popup is made with the surface's widget rather than this object, so it has to be closed
    // explicitly.
    closePopup();
}

CommentEditor* CommentEditing::popup() const
{
    return m_popup;
}

void CommentEditing::closePopup()
{
    if (m_popup)
        m_popup->close();
}

void CommentEditing::editComment()
{
    if (!m_surface.hasView())
        return;
    // Must come before m_model is replaced below, because the old popup was built on the old
    // model.
    closePopup();
    const QString text = m_surface.text();
    const TextRange selection = m_surface.selection();
    const std::vector<TextRange> code = CodeRangeCollector::codeRanges(text);
    // A snapshot for the commit: the thread's start finds it again, and the selected words show
    // whether a new comment still fits its place.
    Opening opening{CommentThreads::thread(selection.location, text, code), selection,
        text.mid(selection.location, selection.length)};
    TextRange anchor = selection;
    if (opening.thread && !opening.thread->entries.empty()) {
        // The popup points at the commented words, or at the whole thread when it has none.
        anchor = opening.thread->words.value_or(opening.thread->full);
    } else {
        // A thread without entries is treated as no thread, so the commit takes the path for a new
        // comment. The range is tested now so that an impossible comment beeps before anything is
        // typed; commitNew() works it out again.
        opening.thread.reset();
        if (!CommentThreads::addRange(text, selection, code)) {
            m_surface.beep();
            return;
        }
    }
    m_model = std::make_unique<CommentEditorModel>(
        opening.thread ? opening.thread->entries : std::vector<CommentThreads::Entry>{},
        m_services.author ? m_services.author() : std::nullopt);
    const QPointer<CommentEditing> self(this);
    auto* popup = new CommentEditor(*m_model, m_surface.widget());
    // The handlers live in the model and can run after the popup or this object has gone, so both
    // are held weakly.
    const QPointer<CommentEditor> weakPopup(popup);
    const auto close = [weakPopup] {
        if (weakPopup)
            weakPopup->close();
    };
    // The opening is captured by value, as the local one is gone by the time the handler runs. The
    // popup closes first, and self is checked after that.
    m_model->onCommit = [self, close, opening](CommentEditorModel& model) {
        close();
        if (self)
            self->commit(opening, model);
    };
    // For a new comment there is no thread, and this just closes the popup.
    m_model->onResolve = [self, close, thread = opening.thread] {
        close();
        if (self && thread)
            self->resolve(thread->full.location);
    };
    m_model->onCancel = close;
    m_popup = popup;
    EditingPopup::show(*popup, m_surface.globalRect(anchor).value_or(QRect()));
}

void CommentEditing::commit(const Opening& opening, const CommentEditorModel& model)
{
    if (!m_surface.hasView())
        return;
    // Kept even when the comment then cannot be written.
    if (model.asksForName() && m_services.rememberAuthor)
        m_services.rememberAuthor(model.name());
    // The thread recorded at opening decides, not what now stands at the selection.
    if (opening.thread)
        commitReply(*opening.thread, model);
    else
        commitNew(opening, model);
}

QString CommentEditing::written(const CommentEditorModel& model) const
{
    // The name is trimmed here, while the comment's text is passed on as typed.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    return CommentThreads::written(
        model.text(), CharacterSets::trimmedWhitespaceAndNewlines(model.name()), now, m_services.zone);
}

void CommentEditing::commitReply(const CommentThreads::Thread& thread, const CommentEditorModel& model)
{
    const QString text = m_surface.text();
    // The old thread supplies nothing but its start; the end comes from the current text, so
    // entries added meanwhile are kept in front of the reply. If an edit above has moved the
    // thread, no match is found and the reply ends in a beep.
    const auto found = threadStartingAt(thread.full.location, text, CodeRangeCollector::codeRanges(text));
    if (!found || isBlank(model.text()) || found->full.max() > text.size()) {
        m_surface.beep();
        return;
    }
    const qsizetype threadEnd = found->full.max();
    const QString entry = written(model);
    TextRange selection = m_surface.selection();
    // Keeps the selection on the same characters: with the thread ending at 40 and a 12-character
    // entry, a selection at 45 moves to 57 and one at 30 stays.
    if (selection.location >= threadEnd)
        selection.location += entry.size();
    if (m_services.count)
        m_services.count(UsageFeature::commentReply);
    m_surface.apply(ProposedChange::replacing({threadEnd, 0}, entry, selection));
}

void CommentEditing::commitNew(const Opening& opening, const CommentEditorModel& model)
{
    const QString text = m_surface.text();
    // The text may have become shorter since the popup opened, so the old range is brought inside
    // it before comparing.
    const TextRange selection = opening.selection.clampedTo(text.size());
    // A document replaced from outside while the popup was open: other words now stand there.
    if (text.mid(selection.location, selection.length) != opening.selected) {
        m_surface.beep();
        return;
    }
    // This range, not the selection, is what gets wrapped and replaced, and the two may differ.
    const auto range = CommentThreads::addRange(text, selection, CodeRangeCollector::codeRanges(text));
    if (!range || isBlank(model.text())) {
        m_surface.beep();
        return;
    }
    // "cat" at 10 becomes "{==cat==}", 9 characters, followed directly by the comment. If that has
    // 20 characters, the caret lands at 10 + 29 = 39.
    const QString replacement
        = QStringLiteral("{==") + text.mid(range->location, range->length) + QStringLiteral("==}") + written(model);
    if (m_services.count)
        m_services.count(UsageFeature::comment);
    m_surface.apply(ProposedChange::replacing(*range, replacement, range->location + replacement.size()));
}

void CommentEditing::resolve(qsizetype threadStart)
{
    if (!m_surface.hasView())
        return;
    const QString text = m_surface.text();
    const auto thread = threadStartingAt(threadStart, text, CodeRangeCollector::codeRanges(text));
    const auto edit = thread ? CommentThreads::resolve(*thread, text) : std::nullopt;
    // Unlike a failed commit, a thread that is gone or cannot be resolved is passed over without a
    // beep.
    if (!edit)
        return;
    if (m_services.count)
        m_services.count(UsageFeature::commentResolve);
    m_surface.apply(*edit);
}

void CommentEditing::reply(qsizetype threadStart)
{
    if (!m_surface.hasView())
        return;
    const QString text = m_surface.text();
    // The caret goes where the popup finds the thread: after its words, or after a bare comment.
    if (const auto thread = threadStartingAt(threadStart, text, CodeRangeCollector::codeRanges(text)))
        m_surface.setSelection({thread->words ? thread->words->max() : thread->full.max(), 0});
    // Reads the selection afresh, so the caret has to be set before this call.
    editComment();
}

// Offers reply and resolve when the click is in a thread with entries, otherwise adding a comment
// when the click is in a selection that can take one. In other cases the menu is left as it was.
void CommentEditing::addMenuItems(QMenu& menu, qsizetype index)
{
    if (!m_surface.hasView() || m_surface.isScreenplay())
        return;
    const QString text = m_surface.text();
    const TextRange selection = m_surface.selection();
    // An index outside the text is moved to its nearest end, so -1 counts as 0.
    const qsizetype clicked = std::clamp<qsizetype>(index, 0, text.size());
    const std::vector<TextRange> code = CodeRangeCollector::codeRanges(text);
    QList<QAction*> items;
    const QPointer<CommentEditing> self(this);
    const auto thread = CommentThreads::thread(clicked, text, code);
    if (thread && !thread->entries.empty()) {
        // The actions keep just the start, and the thread is looked up again when one is
        // triggered.
        const qsizetype start = thread->full.location;
        auto* reply = new QAction(QStringLiteral("Reply to Comment…"), &menu);
        connect(reply, &QAction::triggered, this, [self, start] {
            if (self)
                self->reply(start);
        });
        auto* resolve = new QAction(QStringLiteral("Resolve Comment"), &menu);
        connect(resolve, &QAction::triggered, this, [self, start] {
            if (self)
                self->resolve(start);
        });
        items = {reply, resolve};
    } else if (!selection.isEmpty() && clicked >= selection.location && clicked <= selection.max()
        && CommentThreads::addRange(text, selection, code)) {
        auto* add = new QAction(QStringLiteral("Add Comment…"), &menu);
        connect(add, &QAction::triggered, this, [self] {
            if (self)
                self->editComment();
        });
        items = {add};
    }
    if (items.isEmpty())
        return;
    // The new items go above the existing ones with a separator between; in an empty menu the null
    // position makes Qt append them.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst();
    menu.insertActions(first, items);
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    menu.insertAction(first, separator);
}

} // namespace bw
