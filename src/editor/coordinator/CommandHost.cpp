/*
 * Carries out editor commands by passing them to the coordinator and its helpers, holding no text
 * or selection of its own. A key command is first turned into a route by the Markdown rules, and
 * the route then decides whether the text changes, only the caret moves, or the view gets the key
 * back. The view is asked of the coordinator at each use and may be missing, so most entry points
 * check for it first. The outline menu ends in a heading jump, which sets the caret at once and
 * then scrolls to the heading. The running scroll is the one piece of state kept between calls.
 */
#include "editor/coordinator/CommandHost.h"

#include "canvas/TextCanvas.h"
#include "commands/DocumentOutline.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditPresenter.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/input/InputHandlers.h"
#include "editor/input/KeyRouting.h"
#include "editor/media/MediaInsertion.h"
#include "editor/outline/HeadingScroll.h"
#include "editor/outline/OutlineMenu.h"
#include "editor/popups/CommentEditing.h"
#include "editor/popups/LinkEditing.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "styling/MarkdownStyler.h"
#include "text/LineRule.h"

#include <QAction>
#include <QMenu>
#include <QVariantAnimation>

namespace bw {

namespace {

constexpr int headingScrollMilliseconds = 250;

} // namespace

CommandHost::CommandHost(EditorCoordinator& coordinator)
    : m_coordinator(coordinator)
{
}

MarkdownTextView* CommandHost::view() const
{
    return m_coordinator.view();
}

bool CommandHost::doCommand(EditCommand command)
{
    if (!view())
        return false;
    // The rules get the whole editing state at once: the command, Shift, text, selection,
    // screenplay flag, marker visibility, editing map and code ranges. They only return a
    // decision; follow() carries it out.
    const KeyRouting::Route route = KeyRouting::route(
        {command, view()->commandModifiers().testFlag(Qt::ShiftModifier), view()->text(), view()->selectedRange(),
            m_coordinator.engine().document().screenplay().has_value(), m_coordinator.styler().showsMarkdown,
            m_coordinator.editingMap(), &m_coordinator.engine().result().codeRanges},
        m_coordinator.inputHandlers());
    return follow(route);
}

// Returns whether the key was dealt with, which is not the same as whether anything changed.
bool CommandHost::follow(const KeyRouting::Route& route)
{
    using Action = KeyRouting::Route::Action;
    switch (route.action) {
    case Action::none:
        return false;
    // The key is consumed without effect, unlike none, which returns false to the caller.
    case Action::nothing:
        return true;
    case Action::table:
        applyTableEdit(route.change);
        return true;
    case Action::lineBreak: {
        // The ordinary change path: the filter may put the newline elsewhere, and then the
        // selection it set stands.
        const TextReplacement& newline = route.change.replacements.front();
        view()->applyChange({newline}, EditKind::typing, route.change.selection);
        return true;
    }
    case Action::moveCaret:
        m_coordinator.select(route.change.selection);
        return true;
    case Action::apply:
        m_coordinator.apply(route.change);
        return true;
    }
    return false;
}

void CommandHost::endComposition()
{
    if (view())
        view()->commitComposition();
}

void CommandHost::applyCommand(const ProposedChange& edit)
{
    // When the coordinator does not make the edit, the focus stays where it was.
    if (!m_coordinator.apply(edit))
        return;
    // A menu or a popover may have had the focus.
    view()->setFocus(Qt::OtherFocusReason);
}

void CommandHost::applyTableEdit(const ProposedChange& edit)
{
    if (!view())
        return;
    if (edit.movesOnly())
        m_coordinator.select(edit.selection);
    else
        applyCommand(edit);
}

std::optional<EditorCommandHost::TextView> CommandHost::textView() const
{
    if (!view())
        return std::nullopt;
    return TextView{view()->text(), view()->selectedRange()};
}

const MarkdownDocument& CommandHost::document() const
{
    return m_coordinator.engine().document();
}

const PositionedRanges& CommandHost::codeRanges() const
{
    return m_coordinator.engine().result().codeRanges;
}

bool CommandHost::endTypingStyle(const QString& marker)
{
    // A style still pending is released first and needs no caret move. Only when there is none to
    // release does the caret step past a closing marker already in the text.
    if (m_coordinator.typing().releases(marker, m_coordinator.engine().string()))
        return true;
    const HiddenMarkdown* map = m_coordinator.editingMap();
    // Finding a closing marker needs the editing map, so without one the answer is false and the
    // selection stays put.
    if (!view() || !map)
        return false;
    const auto caret = m_coordinator.typing().closes(*map, marker, view()->selectedRange());
    if (!caret)
        return false;
    m_coordinator.select({*caret, 0});
    return true;
}

bool CommandHost::hasHeadings() const
{
    return m_coordinator.presenter().hasHeadings();
}

void CommandHost::editComment()
{
    m_coordinator.commentEditing().editComment();
}

void CommandHost::editLink()
{
    m_coordinator.linkEditing().editLink();
}

void CommandHost::insertMedia()
{
    m_coordinator.media().insertMedia();
}

void CommandHost::showOutline()
{
    if (!view() || !view()->isVisible() || !hasHeadings())
        return;
    const std::vector<DocumentOutline::Heading> entries = DocumentOutline::outline(m_coordinator.engine().document());
    if (entries.empty())
        return;
    QMenu* menu = OutlineMenu::make(entries, view());
    const QPointer<CommandHost> self(this);
    // popup() returns at once, so the choice arrives later through this signal.
    connect(menu, &QMenu::triggered, this, [self](QAction* item) {
        if (self)
            self->goToHeading(*item);
    });
    menu->popup(OutlineMenu::popupPoint(*view()));
}

void CommandHost::goToHeading(const QAction& item)
{
    bool isNumber = false;
    const qsizetype location = item.data().toLongLong(&isNumber);
    // An item whose data is not a number is ignored before the use is counted.
    if (!isNumber)
        return;
    if (m_coordinator.countUsage)
        m_coordinator.countUsage(UsageFeature::outline);
    goToHeading(location);
}

void CommandHost::goToHeading(qsizetype location)
{
    // A location equal to the text's length is refused too, so an empty text has no place to jump
    // to.
    if (!view() || location < 0 || location >= view()->text().size())
        return;
    // For "# One" at the start of a text, location is 0 and lineEnd 5: the caret goes to 5 and the
    // scroll target is worked out for the range of length 5 from 0.
    const qsizetype lineEnd = LineRule::lineBounds(view()->text(), {location, 0}).contentsEnd;
    view()->setFocus(Qt::OtherFocusReason);
    view()->setSelectedRange({lineEnd, 0});
    // Typewriter scrolling places the caret's line itself, so the animated scroll to the top is
    // skipped.
    if (view()->isTypewriterScrolling()) {
        view()->centerCaretForTypewriter();
        return;
    }
    // The heading's paragraphs may just have been laid out: the scroll range follows their heights.
    view()->updateMeasureInset();
    const TextCanvas& canvas = view()->canvas();
    const auto target = HeadingScroll::target(canvas.layout(), {location, lineEnd - location},
        {view()->textContainerOrigin().y(), view()->topContentInset(), qreal(view()->viewport()->height()),
            canvas.documentHeight()});
    if (!target)
        return;
    // Two running animations would both set the scroll position. Stopping the old one before the
    // start value is read lets the new one set out from wherever the old one had got to.
    if (m_headingScroll)
        m_headingScroll->stop();
    auto* animation = new QVariantAnimation(view());
    animation->setDuration(headingScrollMilliseconds);
    animation->setStartValue(view()->scrollY());
    animation->setEndValue(*target);
    const QPointer<MarkdownTextView> scrolled = view();
    connect(animation, &QVariantAnimation::valueChanged, view(), [scrolled](const QVariant& value) {
        if (scrolled)
            scrolled->setScrollY(value.toReal());
    });
    m_headingScroll = animation;
    // The animation deletes itself when it ends or is stopped; m_headingScroll is a QPointer and
    // then becomes null instead of dangling.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CommandHost::showFindInterface()
{
    if (!view())
        return;
    view()->setFocus(Qt::OtherFocusReason);
    view()->performFindAction(FindAction::showFindInterface);
}

} // namespace bw
