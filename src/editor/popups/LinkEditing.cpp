/*
 * Runs the link popup and the clicks and menu actions around links. editLink records the range and
 * words it opened on, gives a new model its actions and shows the popup; when an action fires, the
 * popup closes first, and commit and remove check that the recorded words still stand there before
 * applying an edit. The menu and click handlers first move the caret and then go through editLink,
 * or change the text directly. Opening a link, from wherever, ends in open, which decides whether
 * to proceed, ask or refuse.
 */
#include "editor/popups/LinkEditing.h"

#include "commands/LinkCommands.h"
#include "document/WikiLinks.h"
#include "editor/coordinator/EditingSurface.h"
#include "editor/popups/EditingPopup.h"
#include "editor/popups/LinkEditor.h"
#include "editor/popups/LinkEditorModel.h"
#include "editor/popups/LinkOpening.h"
#include "editor/popups/UrlOpener.h"

#include <QWidget>

#include <algorithm>

namespace bw {

LinkEditing::LinkEditing(EditingSurface& surface, Services services, QObject* parent)
    : QObject(parent)
    , m_surface(surface)
    , m_services(std::move(services))
{
}

// The popup works on the model owned here, so it is closed before the model goes.
LinkEditing::~LinkEditing()
{
    closePopup();
}

LinkEditor* LinkEditing::popup() const
{
    return m_popup;
}

void LinkEditing::closePopup()
{
    if (m_popup)
        m_popup->close();
}

void LinkEditing::editLink()
{
    if (!m_surface.hasView())
        return;
    // The earlier popup has to close before its model is replaced below.
    closePopup();
    const QString text = m_surface.text();
    const TextRange selection = m_surface.selection();
    const auto link = MarkdownCommands::linkSpan(text, selection);
    // An existing link is anchored by its full markup, a new one by the selection, which may be
    // empty.
    Anchor anchor{link ? link->full : selection, {}};
    anchor.text = text.mid(anchor.range.location, anchor.range.length);
    if (link) {
        m_model = std::make_unique<LinkEditorModel>(
            text.mid(link->words.location, link->words.length), link->address, false, true);
    } else {
        const auto clipboard = m_services.clipboardText ? m_services.clipboardText() : std::nullopt;
        m_model = std::make_unique<LinkEditorModel>(
            anchor.text, LinkEditorModel::startingAddress(clipboard), selection.isEmpty(), false);
    }
    // The actions live in the model and can run after the popup or this object is gone, hence the
    // guarded pointers and the anchor copied by value. They must not replace m_model, since that
    // would destroy the action while it runs.
    const QPointer<LinkEditing> self(this);
    auto* popup = new LinkEditor(*m_model, m_surface.widget());
    const QPointer<LinkEditor> weakPopup(popup);
    const auto close = [weakPopup] {
        if (weakPopup)
            weakPopup->close();
    };
    m_model->onCommit = [self, close, anchor](LinkEditorModel& model) {
        close();
        if (self)
            self->commit(anchor, model);
    };
    m_model->onRemove = [self, close, anchor] {
        close();
        if (self)
            self->remove(anchor);
    };
    m_model->onOpen = [self, close, link] {
        close();
        if (self && link)
            self->openLink(*link);
    };
    m_model->onCancel = close;
    m_popup = popup;
    // Without a rectangle on screen the popup is placed from an empty one.
    EditingPopup::show(*popup, m_surface.globalRect(anchor.range).value_or(QRect()));
}

// Gives the recorded range if it still holds the recorded words, else beeps and gives none.
// Clamping first lets a text that has become shorter be compared too.
std::optional<TextRange> LinkEditing::currentAnchor(const Anchor& anchor)
{
    const QString text = m_surface.text();
    const TextRange range = anchor.range.clampedTo(text.size());
    // A document replaced from outside while the popup was open: other words now stand there.
    if (text.mid(range.location, range.length) != anchor.text) {
        m_surface.beep();
        return std::nullopt;
    }
    return range;
}

void LinkEditing::commit(const Anchor& anchor, const LinkEditorModel& model)
{
    if (!m_surface.hasView())
        return;
    const auto range = currentAnchor(anchor);
    if (!range)
        return;
    // No words are passed when the popup didn't ask for them; setLink may also yield no edit, and
    // then nothing is applied.
    const std::optional<QString> words = model.asksForWords() ? std::optional(model.words()) : std::nullopt;
    if (const auto edit = MarkdownCommands::setLink(model.address(), words, m_surface.text(), *range))
        m_surface.apply(*edit);
}

void LinkEditing::remove(const Anchor& anchor)
{
    if (!m_surface.hasView())
        return;
    const auto range = currentAnchor(anchor);
    if (!range)
        return;
    const QString text = m_surface.text();
    // The link is looked up afresh, because the anchor holds only a range and its text.
    if (const auto link = MarkdownCommands::linkSpan(text, *range))
        removeLink(*link, text);
}

// False tells the caller that nothing was removed, for lack of a view or of a link at the index.
bool LinkEditing::removeLinkFromMenu(qsizetype index)
{
    if (!m_surface.hasView())
        return false;
    const QString text = m_surface.text();
    const auto link = MarkdownCommands::linkSpan(text, TextRange{index, 0}.clampedTo(text.size()));
    if (!link)
        return false;
    removeLink(*link, text);
    return true;
}

// Replaces the whole markup with its words. For "[site](u)" at 10, the range {10, 9} becomes
// "site", and the range handed along is {10, 4}, where the words now stand.
void LinkEditing::removeLink(const MarkdownCommands::LinkSpan& link, const QString& text)
{
    const QString words = text.mid(link.words.location, link.words.length);
    m_surface.apply(ProposedChange::replacing(link.full, words, TextRange{link.full.location, words.size()}));
}

void LinkEditing::editLinkFromMenu(qsizetype index)
{
    moveIntoClickedLink(index);
    editLink();
}

// A click within the selection, both ends included, leaves it alone: with {5, 3}, a click at 8
// still counts. Elsewhere the caret goes to the end of the clicked link's words, or to the click
// itself, so that editLink works on what was clicked.
void LinkEditing::moveIntoClickedLink(qsizetype index)
{
    if (!m_surface.hasView())
        return;
    const QString text = m_surface.text();
    const qsizetype clicked = std::clamp<qsizetype>(index, 0, text.size());
    const TextRange selection = m_surface.selection();
    if (!selection.isEmpty() && clicked >= selection.location && clicked <= selection.max())
        return;
    const auto link = MarkdownCommands::linkSpan(text, {clicked, 0});
    m_surface.setSelection({link ? link->words.max() : clicked, 0});
}

// Wiki links go to their own handler whatever the modifiers, Control opens, and a plain click
// places the caret and edits the link found there. Each path returns true, so the click counts as
// handled even when nothing opens.
bool LinkEditing::clickedOnLink(const QString& link, qsizetype index, Qt::KeyboardModifiers modifiers)
{
    if (const auto name = WikiLinks::name(link)) {
        if (m_services.openWikiLink)
            m_services.openWikiLink(*name);
        return true;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        open(QUrl(link));
        return true;
    }
    if (!m_surface.hasView())
        return true;
    const qsizetype caret = std::clamp<qsizetype>(index, 0, m_surface.text().size());
    m_surface.setSelection({caret, 0});
    if (MarkdownCommands::linkSpan(m_surface.text(), {caret, 0}))
        editLink();
    return true;
}

void LinkEditing::openLink(const MarkdownCommands::LinkSpan& link)
{
    if (!m_surface.hasView())
        return;
    // The address the view holds at the link's words comes before the one parsed from the markup.
    open(QUrl(m_surface.linkAt(link.words.location).value_or(link.address)));
}

// Only the ask case goes past the switch; without alerts or an opener it beeps instead of asking.
void LinkEditing::open(const QUrl& url)
{
    switch (LinkOpening::way(url)) {
    case LinkOpening::Way::ignore:
        return;
    case LinkOpening::Way::refuse:
        m_surface.beep();
        return;
    case LinkOpening::Way::open:
        if (m_services.urlOpener)
            m_services.urlOpener->open(url);
        return;
    case LinkOpening::Way::ask:
        break;
    }
    Alerts* alerts = m_services.alerts ? m_services.alerts : Alerts::shared();
    if (!alerts || !m_services.urlOpener) {
        m_surface.beep();
        return;
    }
    const QPointer<LinkEditing> self(this);
    QWidget* view = m_surface.widget();
    alerts->ask(QStringLiteral("Open this link?"),
        QStringLiteral("The document links to %1. Opening it may start a program.").arg(url.toDisplayString()),
        {QStringLiteral("Open"), QStringLiteral("Cancel")}, WindowToken{view ? view->window() : nullptr},
        [self, url](int button) {
            // The answer may come after this object is gone. Button 0 is "Open", the first title
            // in the list; any other answer opens nothing.
            if (self && button == 0 && self->m_services.urlOpener)
                self->m_services.urlOpener->open(url);
        });
}

} // namespace bw
