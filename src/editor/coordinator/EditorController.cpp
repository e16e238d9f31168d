/*
 * Turns formatting and insertion commands into undoable edits and keeps the state shown for them
 * in step with the caret. An editing command checks for a host, ends any composition, reads the
 * text and selection, has a command function work out a ProposedChange and hands that to the host.
 * The host then calls for a refresh, which works out the state from the text and the parsed
 * document and signals just the fields that differ. Highlighting and commenting decide from those
 * stored fields, so they rely on a refresh having followed the last edit or caret move.
 */
#include "editor/coordinator/EditorController.h"

#include "analytics/UsageData.h"
#include "commands/BlockStyleCommands.h"
#include "commands/HighlightCommands.h"
#include "commands/InlineStyleCommands.h"
#include "commands/InsertionCommands.h"
#include "commands/StyleSpanFinder.h"
#include "commands/TaskBox.h"
#include "document/CommentThreads.h"
#include "document/files/BundleAssets.h"
#include "document/markdown/CodeRangeCollector.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownParser.h"
#include "document/markdown/PipeTable.h"
#include "editor/screenplay/ScreenplayEditing.h"
#include "platform/UserDefaults.h"
#include "settings/CommentAuthor.h"
#include "text/StepCounts.h"

#include <algorithm>

namespace bw {

namespace {

using MarkdownCommands::BlockStyle;
using MarkdownCommands::InlineStyle;
using MarkdownExtensions::HighlightColour;

// The getter, the setter and the change listener in the constructor share this key; the listener
// compares against it, so they have to agree for penColourChanged to be emitted.
const QString penKey = QStringLiteral("highlightColour");

UsageFeature featureOf(InlineStyle style)
{
    // The optional is read unchecked, so the raw value of an inline style passed here has to name
    // a usage feature. A new style needs its feature as well.
    return *usageFeature(MarkdownCommands::rawValue(style));
}

UsageFeature featureOf(BlockStyle style)
{
    return *usageFeature(MarkdownCommands::rawValue(style));
}

// Whether the document was parsed from exactly this text.
bool isCurrent(const MarkdownDocument& document, const QString& text)
{
    // Sharing one buffer settles it without reading a character; the full comparison runs only
    // when the two strings have separate storage.
    return document.text().isSharedWith(text) || document.text() == text;
}

// The document when it is the text's Markdown, parsed: a script's blocks are no Markdown's.
const MarkdownDocument* parsedMarkdown(const MarkdownDocument& document, const QString& text)
{
    return isCurrent(document, text) && !document.screenplay() ? &document : nullptr;
}

// The top-level Markdown paragraph that holds the location, if one does.
TextRange markdownParagraphAt(const MarkdownDocument& document, qsizetype location)
{
    const BlockList& blocks = document.blockRanges();
    const auto block = blocks.firstReaching(location);
    // The block found can begin after the location, as when the caret stands on a blank line
    // between two blocks, so its start is checked too. The empty range stands for no known
    // paragraph.
    if (block == blocks.end() || block->kind != BlockKind::paragraph || block->utf16Range.location > location)
        return {};
    return block->utf16Range;
}

// A Markdown paragraph holds no blank line, so the search for those around the selection passes
// over the one that holds it: in a paragraph of thousands of lines, over all but a few units.
TextRange paragraphAtStart(const QString& text, TextRange selection, const MarkdownDocument* parsed = nullptr)
{
    // The public commentAction passes its caller's selection on as it came, so the location is
    // brought into the text before it is searched from.
    const qsizetype at = std::clamp<qsizetype>(selection.location, 0, text.size());
    return CommentThreads::paragraphAround(text, at, parsed ? markdownParagraphAt(*parsed, at) : TextRange{});
}

// Without a brace there is no thread to reply to, and a caret wraps nothing. The paragraph is
// found once a refresh: in a paragraph of thousands of lines every search of it costs a key.
EditorController::CommentAction commentActionIn(
    const QString& text, TextRange selection, const std::vector<TextRange>& code, TextRange paragraph)
{
    using CommentAction = EditorController::CommentAction;
    if (selection.isEmpty() && !QStringView(text).mid(paragraph.location, paragraph.length).contains(u'{'))
        return CommentAction::none;
    const auto thread = CommentThreads::thread(selection.location, text, code, paragraph);
    // A thread at the selection's start wins over adding a new comment, even when text is
    // selected. One without entries has nothing to reply to and falls through to the check for
    // adding.
    if (thread && !thread->entries.empty())
        return CommentAction::reply;
    return CommentThreads::addRange(text, selection, code) ? CommentAction::add : CommentAction::none;
}

} // namespace

// The defaults are referred to and not owned, so a store passed in has to outlive the controller.
// An empty counter falls back to the shared usage data.
EditorController::EditorController(UsageCounter count, UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_count(count ? std::move(count) : [](UsageFeature feature) { UsageData::shared().count(feature); })
    , m_defaults(defaults ? *defaults : UserDefaults::standard())
{
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == penKey)
            emit penColourChanged();
    });
}

EditorController::~EditorController() = default;

// Until rules are set here, the screenplay commands make no edit and a refresh leaves the
// screenplay extras as they were.
void EditorController::setScreenplayEditing(std::shared_ptr<const ScreenplayEditing> editing)
{
    m_screenplayEditing = std::move(editing);
}

// The field is written before the signal, so a slot that reads it back gets the new value. During
// a refresh the fields assigned further down still hold their old values at that moment, so a slot
// should not combine them.
template <typename T> void EditorController::assign(T& field, const T& value, void (EditorController::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

void EditorController::setReady(bool ready)
{
    assign(m_isReady, ready, &EditorController::isReadyChanged);
}

// Sets the flag alone. The state at the caret that depends on it, such as the element style and
// the comment action, follows at the next refresh.
void EditorController::setScreenplay(bool screenplay)
{
    assign(m_isScreenplay, screenplay, &EditorController::isScreenplayChanged);
}

void EditorController::setProofreading(const std::optional<Proofreading>& proofreading)
{
    assign(m_proofreading, proofreading, &EditorController::proofreadingChanged);
}

// Read from the defaults at each call, not kept in a field, so windows agree on it. A missing or
// unknown stored name gives yellow.
HighlightColour EditorController::penColour() const
{
    const std::optional<QString> stored = m_defaults.stringForKey(penKey);
    const auto colour = stored ? MarkdownExtensions::highlightColour(*stored) : std::nullopt;
    return colour.value_or(HighlightColour::yellow);
}

void EditorController::setPenColour(HighlightColour colour)
{
    // The defaults announce a real change, to this controller and every other window's.
    m_defaults.setString(MarkdownExtensions::rawValue(colour), penKey);
}

// Reading the editor

EditorController::Reading EditorController::read() const
{
    const auto view = host() ? host()->textView() : std::nullopt;
    if (!view)
        return {};
    // Clamping keeps the selection inside the text, which the slices taken from it later depend
    // on.
    return {view->string, view->selectedRange.clampedTo(view->string.size())};
}

// The host is used unchecked here, so a command has to make sure there is one before it calls
// this.
EditorController::Reading EditorController::readForEdit()
{
    // Nothing is written to the document while an input method composes: a command made then would
    // be lost to the next reload of the view.
    host()->endComposition();
    // Read only now, since ending the composition can change both the text and the selection.
    return read();
}

void EditorController::apply(const ProposedChange& edit)
{
    host()->applyCommand(edit);
}

// Refreshing the state at the caret

void EditorController::refresh()
{
    BW_COUNT_STEP("refresh");
    if (!host())
        return;
    const Reading reading = read();
    const MarkdownDocument& document = host()->document();
    // For a document that is no screenplay these fields keep their last values; they mean
    // something only while the screenplay flag is set.
    if (m_isScreenplay)
        refreshScreenplay(reading, document);
    assign(m_blockStyle, MarkdownCommands::blockStyle(reading.text, reading.selection),
        &EditorController::blockStyleChanged);
    assign(m_inlineStyles, inlineStylesAt(reading, document), &EditorController::inlineStylesChanged);
    assign(m_highlightColour, MarkdownCommands::highlightColour(reading.text, reading.selection),
        &EditorController::highlightColourChanged);
    assign(m_isInTable, TableInputHandler::table(reading.text, reading.selection.location).has_value(),
        &EditorController::isInTableChanged);
    assign(m_commentAction, m_isScreenplay ? CommentAction::none : commentActionAt(reading),
        &EditorController::commentActionChanged);
    assign(m_hasHeadings, host()->hasHeadings(), &EditorController::hasHeadingsChanged);
    // A caret has no statistics. A selection of 6 units at 4 is counted over units 4 to 9 as a
    // view, without copying the text.
    const auto statistics = reading.selection.isEmpty()
        ? std::nullopt
        : std::optional(
            DocumentStatistics(QStringView(reading.text).sliced(reading.selection.location, reading.selection.length)));
    assign(m_selectionStatistics, statistics, &EditorController::selectionStatisticsChanged);
}

void EditorController::refreshScreenplay(const Reading& reading, const MarkdownDocument& document)
{
    // The document's own screenplay is read where it is: a copy costs every element of the script.
    std::optional<Screenplay> parsed;
    if (!isCurrent(document, reading.text) || !document.screenplay())
        parsed = Screenplay::parse(reading.text);
    // The reference points either into the local parse or into the host's document, so the local
    // has to live until the last use below.
    const Screenplay& script = parsed ? *parsed : *document.screenplay();
    const Screenplay::Element* element = script.element(reading.selection.location);
    assign(m_screenplayStyle, element ? screenplayElementStyle(element->kind) : std::nullopt,
        &EditorController::screenplayStyleChanged);
    if (m_screenplayEditing) {
        assign(m_screenplayExtras, m_screenplayEditing->active(script, reading.text, reading.selection),
            &EditorController::screenplayExtrasChanged);
    }
    // Only the first element decides: an empty script, or one that opens with anything but a title
    // key, can take a title page.
    const bool opensWithTitlePage
        = !script.elements.empty() && script.elements.front().kind == Screenplay::Element::Kind::titleKey;
    assign(m_canInsertTitlePage, !opensWithTitlePage, &EditorController::canInsertTitlePageChanged);
}

// Emphasis never crosses a top-level block, so only the blocks at the selection are walked, in the
// document the editor keeps current; a fresh parse only when it is not the text's, and of a script
// only around the selection.
EditorController::InlineStyles EditorController::inlineStylesAt(
    const Reading& reading, const MarkdownDocument& document) const
{
    const TextRange selection = reading.selection;
    StyleSpanFinder finder{selection, {}, reading.text, 0, {}, {}};
    // The cheapest source comes first: blocks already parsed, then the paragraphs around the
    // selection in a script, then the whole text.
    if (const MarkdownDocument* parsed = parsedMarkdown(document, reading.text)) {
        finder = StyleSpanFinder::overBlocks(*parsed, reading.text, selection);
    } else if (document.screenplay()) {
        // A script is read as Markdown for its emphasis alone, which never crosses a blank line:
        // the paragraphs that hold the selection are parsed, never the whole script.
        const TextRange stretch = CommentThreads::paragraphAround(reading.text, selection.location)
                                      .unionWith(CommentThreads::paragraphAround(reading.text, selection.max()));
        // The finder works in positions of the slice, so the selection is shifted and the line
        // index built from the slice as well. With a stretch starting at 120, a selection at 130
        // of length 5 becomes 10 of length 5. Leaving one of the three in the script's positions
        // would match the wrong text.
        finder.text = reading.text.mid(stretch.location, stretch.length);
        finder.selection = {selection.location - stretch.location, selection.length};
        finder.lineIndex = LineIndex(finder.text);
        finder.visit(*MarkdownParser::parse(finder.text));
    } else {
        // Reached when the document was parsed from another text and is no script. The whole text
        // is parsed, so the selection needs no shift.
        finder.lineIndex = LineIndex(reading.text);
        finder.visit(*MarkdownParser::parse(reading.text));
    }
    InlineStyles styles;
    for (const InlineStyle style : {InlineStyle::bold, InlineStyle::italic, InlineStyle::strikethrough}) {
        if (finder.foundFor(style))
            styles.insert(style);
    }
    // The highlight is looked up in the text itself, apart from the three styles the finder is
    // asked for.
    if (MarkdownCommands::highlightSpan(reading.text, selection))
        styles.insert(InlineStyle::highlight);
    return styles;
}

// Actions

ProposedChange EditorController::caretAfterHighlight(ProposedChange edit, const QString& text)
{
    if (edit.selection.isEmpty())
        return edit;
    // The edit is tried on the text to see what it leaves. If the resulting selection is
    // highlighted, it shrinks to a caret at its end: 2 of length 5 becomes a caret at 7. If the
    // edit took the highlight off, the selection stays.
    if (MarkdownCommands::highlightColour(edit.applied(text), edit.selection))
        edit.selection = {edit.selection.max(), 0};
    return edit;
}

void EditorController::toggle(InlineStyle style)
{
    m_count(featureOf(style));
    // When the host can end the style at the caret without changing the text, the command is done.
    // This is asked before the composition is ended and the text read.
    if (!host() || host()->endTypingStyle(MarkdownCommands::marker(style)))
        return;
    const Reading reading = readForEdit();
    if (style != InlineStyle::highlight) {
        // The document is fetched after the composition has ended, so it is checked against the
        // text just read. When it does not match, the command gets null in place of a parse.
        apply(MarkdownCommands::toggleInline(
            style, reading.text, reading.selection, parsedMarkdown(host()->document(), reading.text)));
        return;
    }
    // Outside a highlight and with nothing selected there is nothing to mark, so the command stops
    // here, though it has been counted.
    if (!m_highlightColour && reading.selection.isEmpty())
        return;
    const HighlightColour pen = penColour();
    // Inside a highlight the toggle is used whatever the pen. Outside one, a yellow pen also takes
    // the plain toggle, and another colour goes through the call that names it.
    const ProposedChange edit = m_highlightColour || pen == HighlightColour::yellow
        ? MarkdownCommands::toggleInline(style, reading.text, reading.selection)
        : MarkdownCommands::highlight(pen, reading.text, reading.selection);
    apply(caretAfterHighlight(edit, reading.text));
}

void EditorController::setHighlightColour(HighlightColour colour)
{
    // The pen is stored before any check, so choosing a colour with no view or no selection still
    // sets it for the next highlight.
    setPenColour(colour);
    if (!host() || !host()->textView())
        return;
    const Reading reading = readForEdit();
    if (!m_highlightColour && reading.selection.isEmpty())
        return;
    m_count(UsageFeature::highlight);
    apply(caretAfterHighlight(MarkdownCommands::highlight(colour, reading.text, reading.selection), reading.text));
}

void EditorController::setBlockStyle(BlockStyle style)
{
    m_count(featureOf(style));
    if (!host())
        return;
    const Reading reading = readForEdit();
    apply(MarkdownCommands::applyBlock(style, reading.text, reading.selection));
}

void EditorController::setScreenplayElement(ScreenplayElementStyle style)
{
    m_count(UsageFeature::screenplayElement);
    if (!host() || !m_screenplayEditing)
        return;
    const Reading reading = readForEdit();
    // Only the start of the selection is passed on: 40 of length 12 goes in as a caret at 40.
    apply(m_screenplayEditing->apply(style, reading.text, {reading.selection.location, 0}));
}

void EditorController::toggleScreenplay(ScreenplayExtra extra)
{
    m_count(UsageFeature::screenplayElement);
    if (!host() || !m_screenplayEditing)
        return;
    const Reading reading = readForEdit();
    apply(m_screenplayEditing->toggle(extra, reading.text, reading.selection));
}

void EditorController::insertTitlePage()
{
    if (!host() || !m_screenplayEditing)
        return;
    const Reading reading = readForEdit();
    // An unknown author is passed as an empty name. When no edit comes back, nothing is counted or
    // changed.
    const auto edit = m_screenplayEditing->titlePage(
        reading.text, CommentAuthor::current().value_or(QString()), QDateTime::currentDateTime());
    if (!edit)
        return;
    m_count(UsageFeature::screenplayElement);
    apply(*edit);
}

void EditorController::toggleUnderline()
{
    m_count(UsageFeature::screenplayElement);
    if (!host() || !m_screenplayEditing)
        return;
    const Reading reading = readForEdit();
    apply(m_screenplayEditing->toggleUnderline(reading.text, reading.selection));
}

void EditorController::insertFootnote()
{
    m_count(UsageFeature::footnote);
    if (!host())
        return;
    const Reading reading = readForEdit();
    apply(MarkdownCommands::footnote(reading.text, reading.selection));
}

void EditorController::insertCode()
{
    m_count(UsageFeature::code);
    if (!host())
        return;
    const Reading reading = readForEdit();
    apply(MarkdownCommands::code(reading.text, reading.selection));
}

void EditorController::comment()
{
    // Goes by the action of the last refresh and does not search the text again.
    if (!host() || m_commentAction == CommentAction::none)
        return;
    host()->editComment();
}

void EditorController::resolveComment()
{
    if (!host())
        return;
    const Reading reading = readForEdit();
    // The code ranges are collected from the text just read, not taken from the host's last
    // styling as the refresh does.
    const auto thread = CommentThreads::thread(
        reading.selection.location, reading.text, CodeRangeCollector::codeRanges(reading.text));
    const auto edit = thread ? CommentThreads::resolve(*thread, reading.text) : std::nullopt;
    if (!edit)
        return;
    m_count(UsageFeature::commentResolve);
    apply(*edit);
}

void EditorController::toggleChecked()
{
    if (!host())
        return;
    const Reading reading = readForEdit();
    // A longer selection counts as a caret at its start. Without a box to toggle there, nothing is
    // counted or changed.
    const auto edit = TaskBox::toggled(reading.text, reading.selection.location, {reading.selection.location, 0});
    if (!edit)
        return;
    m_count(UsageFeature::checkItem);
    apply(*edit);
}

void EditorController::insertDivider()
{
    m_count(UsageFeature::divider);
    if (!host())
        return;
    const Reading reading = readForEdit();
    // The divider goes in after the selection, so selected text is kept. The caret lands after the
    // whole inserted string, including anything ownLine adds to the dashes: 5 units inserted at 10
    // put it at 15.
    const qsizetype end = reading.selection.max();
    const QString divider = BundleAssets::ownLine(QStringLiteral("---"), reading.text, end, 0);
    apply(ProposedChange::replacing({end, 0}, divider, end + divider.size()));
}

void EditorController::editLink()
{
    m_count(UsageFeature::link);
    if (host())
        host()->editLink();
}

void EditorController::insertMedia()
{
    m_count(UsageFeature::media);
    if (host())
        host()->insertMedia();
}

EditorController::CommentAction EditorController::commentAction(
    const QString& text, TextRange selection, const std::vector<TextRange>& code)
{
    // Takes no parsed document, so the paragraph is found by searching the text alone.
    return commentActionIn(text, selection, code, paragraphAtStart(text, selection));
}

// The command looks at the selection and the threads of its paragraph only, and so at the code
// there alone.
EditorController::CommentAction EditorController::commentActionAt(const Reading& reading) const
{
    const TextRange paragraph
        = paragraphAtStart(reading.text, reading.selection, parsedMarkdown(host()->document(), reading.text));
    // The selection can reach past the paragraph at its start, so the code ranges are taken around
    // both; otherwise code further along in the selection would be missed when a comment is to be
    // added.
    return commentActionIn(reading.text, reading.selection,
        host()->codeRanges().around(paragraph.unionWith(reading.selection)), paragraph);
}

std::optional<QString> EditorController::summary(const std::optional<Proofreading>& proofreading)
{
    if (!proofreading)
        return std::nullopt;
    // While a check runs the issue count is left out, whatever number is held.
    if (proofreading->state == Proofreading::State::checking)
        return QStringLiteral("Checking\u2026");
    switch (proofreading->issues) {
    case 0:
        return QStringLiteral("No issues");
    case 1:
        return QStringLiteral("1 issue");
    default:
        return QString::number(proofreading->issues) + QStringLiteral(" issues");
    }
}

} // namespace bw
