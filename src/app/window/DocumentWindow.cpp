#include "app/window/DocumentWindow.h"

#include "analytics/UsageData.h"
#include "app/documents/AppDocument.h"
#include "app/documents/ThumbnailTask.h"
#include "app/export/PrintSetup.h"
#include "app/toolbar/EditorToolbar.h"
#include "app/window/OutlineButton.h"
#include "app/window/StatusLine.h"
#include "app/window/TitlebarStyler.h"
#include "app/window/WindowScheme.h"
#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/coordinator/WritingHelp.h"
#include "editor/outline/OutlineMenu.h"
#include "editor/proofreading/SpellingWorker.h"
#include "editor/screenplay/ScreenplayEditingCommands.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "export/DocumentRenderer.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "sessions/SprintConfirmation.h"
#include "settings/TypeKeys.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace bw {

namespace {

const QString appThemeKey = QStringLiteral("appTheme");
const QString fadeoutKey = QStringLiteral("uiFadeoutEnabled");
const QString statisticsKey = QStringLiteral("statisticsEnabled");
const QString typewriterKey = QStringLiteral("typewriterScrollingEnabled");
const QString focusKey = QStringLiteral("focusHighlightingEnabled");

// The status line sits this far inside the page's bottom trailing corner.
constexpr int kStatusInset = 12;
// While the text changes, the counts are shown anew at most this often: a fresh line on every key
// would lay it out and paint it faster than anyone reads it.
constexpr std::chrono::milliseconds kStatusRefresh{100};

bool boolOr(const UserDefaults& defaults, const QString& key, bool fallback)
{
    return defaults.hasKey(key) ? defaults.boolForKey(key) : fallback;
}

// Every screen type key, book formatting included, and the palette choice make the theme.
bool isThemeKey(const QString& key)
{
    const TypeKeys& keys = TypeKeys::screen();
    return key == appThemeKey || key == keys.fontFamily || key == keys.baseSize || key == keys.lineHeight
        || key == keys.paragraphSpacing || key == keys.measure || key == keys.bookFormatting;
}

} // namespace

DocumentWindow::DocumentWindow(AppDocument& document, const Services& services, QWidget* parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_services(services)
    , m_defaults(UserDefaults::standard())
    , m_editor(new EditorController([&usage = services.usage](UsageFeature feature) { usage.count(feature); },
          &UserDefaults::standard(), this))
    , m_styler(new TitlebarStyler(this))
    , m_toolbar(new EditorToolbar(*m_editor, services.usage, services.offline, services.timer, this))
    , m_page(new QWidget(this))
    , m_statusLine(new StatusLine(m_page))
    , m_outlineButton(new OutlineButton(*m_editor, m_page))
    , m_statusTimer(new QTimer(this))
    , m_thumbnail(new ThumbnailTask(document.assets(), [&document] { return document.text(); }, DocumentRenderer::thumbnail, this))
    , m_sprint(SprintPermissions::read(m_defaults))
    , m_writtenRevision(document.document().revision())
    , m_statistics([this] { statisticsArrived(); }, services.counter)
{
    m_editor->setScreenplayEditing(std::make_shared<ScreenplayEditingCommands>());
    m_theme = theme();
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_inputs = makeInputs();
    m_editorView = new MarkdownEditorView(m_inputs, services.styling, m_page);
    m_document.lendToEditor(m_editorView->coordinator().engine().document());
    layout->addWidget(m_editorView);
    m_toolbar->setTextView(&m_editorView->textView());
    setCentralWidget(m_page);
    m_page->installEventFilter(this);
    // The find bar takes room at the top of the text: the outline button moves down with it.
    m_editorView->textView().viewport()->installEventFilter(this);
    m_statusLine->raise();
    m_outlineButton->raise();
    m_outlineButton->setVisible(m_editor->hasHeadings());
    setFocusProxy(m_editorView);
    // The window's first keys go to the text, whatever comes first in the focus chain.
    m_editorView->setFocus();

    m_styler->attach(this, m_toolbar, {m_statusLine, m_outlineButton});
    m_styler->setEnabled(boolOr(m_defaults, fadeoutKey, true));
    m_styler->setSprintLocked(!m_sprint.allowsToolbar);
    applyAppearance();
    updateToolbar();

    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(kStatusRefresh);
    connect(m_statusTimer, &QTimer::timeout, this, &DocumentWindow::updateStatusLine);

    connect(&m_editorView->textView(), &MarkdownTextView::writingStarted, m_styler, &TitlebarStyler::handleTyping);
    connect(m_styler, &TitlebarStyler::hiddenChanged, this, [this](bool hidden) {
        if (!hidden)
            updateStatusLine();
    });
    connect(&m_statusLine->fixButton(), &QPushButton::clicked, &m_editorView->textView(),
        &MarkdownTextView::showGuessPanel);
    for (const auto changed : {&EditorController::selectionStatisticsChanged, &EditorController::proofreadingChanged})
        connect(m_editor, changed, this, &DocumentWindow::refreshStatusLineSoon);
    connect(m_editor, &EditorController::hasHeadingsChanged, m_outlineButton,
        [this] { m_outlineButton->setVisible(m_editor->hasHeadings()); });
    connect(&m_document, &AppDocument::documentChanged, this, &DocumentWindow::documentChangedOutside);
    connect(&m_document, &AppDocument::nameChanged, this, &DocumentWindow::refresh);
    // Typing after a save began is a step of its own, so that undo comes back to the saved text.
    connect(
        &m_document, &AppDocument::writeStarted, this, [this] { m_editorView->coordinator().engine().endEditRun(); });
    connect(&PrintSetup::shared(), &PrintSetup::pageLayoutChanged, this, &DocumentWindow::refresh);
    connect(&m_defaults, &UserDefaults::changed, this, &DocumentWindow::settingChanged);
    connect(&SystemAppearance::Watcher::shared(), &SystemAppearance::Watcher::isDarkChanged, this,
        &DocumentWindow::refresh);
    connect(m_toolbar, &EditorToolbar::writingHelpPressed, this, [this] { setWritingHelp(!writingHelp()); });
    connect(m_toolbar, &EditorToolbar::typewriterScrollingPressed, this, [this](bool on) {
        m_typewriterOverride = on;
        refresh();
    });
    connect(m_toolbar, &EditorToolbar::focusHighlightingPressed, this, [this](bool on) {
        m_focusOverride = on;
        refresh();
    });
    connect(m_toolbar, &EditorToolbar::writingSprintPressed, this, [] { SprintConfirmation::start(); });
    connect(m_toolbar, &EditorToolbar::showsMarkdownPressed, this, [this](bool on) {
        m_showsMarkdown = on;
        refresh();
    });
}

DocumentWindow::~DocumentWindow()
{
    m_editorView->textView().viewport()->removeEventFilter(this);
    // The editor writes through this window while it goes, and its document goes with it.
    m_editorGoing = true;
    m_document.leaveEditor();
    delete m_editorView;
}

MarkdownTheme DocumentWindow::theme() const
{
    const MarkdownTheme theme = MarkdownTheme::current(SystemAppearance::Watcher::shared().isDark());
    return m_document.isScreenplay() ? theme.forScreenplay() : theme;
}

bool DocumentWindow::isDarkScheme() const
{
    return WindowScheme::isDark(
        m_defaults.stringForKey(appThemeKey).value_or(QStringLiteral("auto")), m_theme,
        SystemAppearance::Watcher::shared().isDark());
}

bool DocumentWindow::writingHelp() const
{
    return WritingHelp::isOn(m_defaults);
}

void DocumentWindow::setWritingHelp(bool)
{
    // The toolbar switch counts its own use.
    WritingHelp::toggle(m_defaults, false);
}

const MarkdownDocument& DocumentWindow::document() const
{
    return m_document.document();
}

void DocumentWindow::write(const MarkdownDocument& document)
{
    m_writtenRevision = document.revision();
    // A writing session starts from the words there were before its first key, or a word that key
    // begins would not count as added.
    const std::optional<DocumentStatistics> before
        = m_statistics.follows(document.updatedFrom()) ? m_statistics.latest() : std::nullopt;
    const std::optional<qint64> wordsBefore = before ? std::optional(before->words) : std::nullopt;
    followStatistics(document);
    // The editor's document goes with it.
    if (m_editorGoing)
        m_document.setDocument(document);
    else
        m_document.followEditor(document);
    if (documentStatistics())
        noteEditForUsage(wordsBefore);
    else
        m_editAwaitingCount = true;
}

void DocumentWindow::noteEditForUsage(std::optional<qint64> wordsBefore)
{
    m_editAwaitingCount = false;
    // Later samples take the latest counts rather than count on the window's thread.
    m_services.usage.noteEdit(
        this,
        [this] {
            const std::optional<DocumentStatistics> counts = m_statistics.latest();
            return counts ? counts->words : 0;
        },
        wordsBefore);
}

void DocumentWindow::followStatistics(const MarkdownDocument& after)
{
    // Counts that do not follow the text are counted afresh when next read.
    if (m_statistics.follows(after.updatedFrom()))
        m_statistics.update(after.text(), after.change(), after.revision());
}

std::optional<DocumentStatistics> DocumentWindow::documentStatistics()
{
    const MarkdownDocument& document = m_document.document();
    return m_statistics.of(document.text(), document.revision());
}

void DocumentWindow::statisticsArrived()
{
    updateStatusLine();
    if (m_editAwaitingCount && documentStatistics())
        noteEditForUsage();
}

EditorInputs DocumentWindow::makeInputs() const
{
    EditorInputs inputs;
    inputs.document = const_cast<DocumentWindow*>(this);
    inputs.editor = m_editor;
    inputs.theme = m_theme;
    inputs.allowsScrolling = m_sprint.allowsScrolling;
    inputs.allowsPaste = m_sprint.allowsPaste;
    inputs.allowsEarlierParagraphs = m_sprint.allowsEarlierParagraphs;
    inputs.typewriterScrolling = m_typewriterOverride.value_or(boolOr(m_defaults, typewriterKey, false));
    inputs.focusHighlighting = m_focusOverride.value_or(boolOr(m_defaults, focusKey, false));
    inputs.showsMarkdown = m_showsMarkdown;
    if (m_document.hasFile())
        inputs.fileURL = m_document.fileURL();
    inputs.assets = m_document.assets();
    // The page markers count the pages of the paper the document prints on.
    if (const QPageSize paper = PrintSetup::shared().pageLayout().pageSize(); paper.isValid())
        inputs.paper = paper;
    return inputs;
}

void DocumentWindow::settingChanged(const QString& key)
{
    if (key == fadeoutKey)
        m_styler->setEnabled(boolOr(m_defaults, fadeoutKey, true));
    else if (key == statisticsKey)
        updateStatusLine();
    else if (SprintPermissions::isSprintKey(key))
        sprintChanged();
    else if (isThemeKey(key) || key == typewriterKey || key == focusKey)
        refresh();
    else if (WritingHelp::isAssistanceKey(key))
        updateToolbar();
}

void DocumentWindow::sprintChanged()
{
    const SprintPermissions sprint = SprintPermissions::read(m_defaults);
    if (sprint == m_sprint)
        return;
    // A sprint's start and end show the display settings it stored, in every window.
    if (sprint.isActive != m_sprint.isActive) {
        m_typewriterOverride.reset();
        m_focusOverride.reset();
    }
    m_sprint = sprint;
    m_styler->setSprintLocked(!m_sprint.allowsToolbar);
    refresh();
}

void DocumentWindow::refresh()
{
    m_theme = theme();
    applyAppearance();
    const EditorInputs inputs = makeInputs();
    const bool changed = inputs.theme != m_inputs.theme || inputs.allowsScrolling != m_inputs.allowsScrolling
        || inputs.allowsPaste != m_inputs.allowsPaste
        || inputs.allowsEarlierParagraphs != m_inputs.allowsEarlierParagraphs
        || inputs.typewriterScrolling != m_inputs.typewriterScrolling
        || inputs.focusHighlighting != m_inputs.focusHighlighting || inputs.showsMarkdown != m_inputs.showsMarkdown
        || inputs.fileURL != m_inputs.fileURL || inputs.assets != m_inputs.assets || inputs.paper != m_inputs.paper;
    m_inputs = inputs;
    if (changed)
        m_editorView->setInputs(m_inputs);
    updateToolbar();
    updateThumbnail();
}

void DocumentWindow::documentChangedOutside()
{
    refreshStatusLineSoon();
    updateThumbnail();
    // Our own edits are already in the view; a reload is not.
    if (m_editorView && m_document.document().revision() != m_writtenRevision)
        m_editorView->setInputs(m_inputs);
}

void DocumentWindow::applyAppearance()
{
    setPalette(WindowScheme::palette(isDarkScheme(), m_theme));
    m_styler->setPageColor(m_theme.backgroundColor);
}

void DocumentWindow::updateToolbar()
{
    EditorToolbar::State state;
    state.fileURL = m_document.fileURL();
    state.isSprinting = !m_sprint.allowsToolbar;
    state.writingHelp = writingHelp();
    state.typewriterScrolling = m_inputs.typewriterScrolling;
    state.focusHighlighting = m_inputs.focusHighlighting;
    state.showsMarkdown = m_showsMarkdown;
    m_toolbar->setState(state);
}

void DocumentWindow::updateStatusLine()
{
    // Counting a long document would hold back the first paint. A line faded out while the writer
    // types is brought up to date when it shows again: each new count repaints the page beneath.
    if (!m_hasPainted || m_styler->isHidden())
        return;
    QString statistics;
    if (boolOr(m_defaults, statisticsKey, true)) {
        // The previous counts, or none, until the count under way arrives.
        std::optional<DocumentStatistics> counts = documentStatistics();
        if (!counts)
            counts = m_statistics.latest();
        if (counts)
            statistics = StatusLine::statisticsText(*counts, m_editor->selectionStatistics());
    }
    m_statusLine->setContent(statistics, m_editor->proofreading());
    placeOverlays();
}

// A change while a refresh is pending joins it rather than putting it off, so the counts keep
// up with steady typing.
void DocumentWindow::refreshStatusLineSoon()
{
    if (!m_statusTimer->isActive())
        m_statusTimer->start();
}

void DocumentWindow::placeOverlays()
{
    // A fixed size keeps a new count from laying out the page and the window again on every key:
    // the line stands over the page, outside its layout.
    const QSize size = m_statusLine->sizeHint();
    m_statusLine->setFixedSize(size);
    m_statusLine->move(m_page->width() - kStatusInset - size.width(), m_page->height() - kStatusInset - size.height());
    const QWidget* content = m_editorView->textView().viewport();
    m_outlineButton->move(content->mapTo(m_page, QPoint(OutlineMenu::buttonInset, OutlineMenu::buttonInset)));
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_hasPainted && watched == m_editorView->textView().viewport()) {
        m_hasPainted = true;
        refreshStatusLineSoon();
        // Loading the dictionary would compete with the paint for memory and time.
        QTimer::singleShot(0, this, [] { SpellingWorker::shared().prepare(); });
    }
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (moved && (watched == m_page || watched == m_editorView->textView().viewport()))
        placeOverlays();
    return QMainWindow::eventFilter(watched, event);
}

void DocumentWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_hasAppeared)
        noteAppeared();
}

void DocumentWindow::noteAppeared()
{
    m_hasAppeared = true;
    m_services.usage.count(m_document.hasFile() ? UsageFeature::documentOpened : UsageFeature::documentNew);
    m_editor->setScreenplay(m_document.isScreenplay());
    updateThumbnail();
}

void DocumentWindow::updateThumbnail()
{
    // The first page is drawn once the window shows its content.
    if (!m_hasAppeared)
        return;
    m_thumbnail->setInputs({m_document.document().revision(), m_theme,
        m_document.hasFile() ? std::optional(m_document.fileURL()) : std::nullopt, m_document.isScreenplay()});
}

} // namespace bw
