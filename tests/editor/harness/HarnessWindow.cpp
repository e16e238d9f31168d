/*
 * Hosts one text editor in a window and turns key presses into results that another process can
 * read: a saved file, a line of JSON or a PNG. A bare text view is built in the constructor, but
 * the full editor has to wait for load(), when there is a document to bind to, so load() must come
 * before saving or reading state. From then on m_view points at the text view in either mode, and
 * the JSON methods work through it alone. They carry rectangles from the canvas through the
 * viewport to window coordinates.
 */
#include "HarnessWindow.h"

#include "canvas/TextCanvas.h"
#include "editor/coordinator/EditorInputs.h"
#include "editor/media/MediaPlayerView.h"
#include "editor/media/MediaViews.h"
#include "editor/popups/BubbleWindow.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstdio>

namespace bw {

namespace {

// Keeps fractions of a pixel, unlike windowRects(), which gives whole pixels.
QJsonArray rectJson(const QRectF& rect)
{
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

HarnessWindow::HarnessWindow(const Options& options)
    : m_options(options)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (options.bare) {
        // Built in order of dependence: the styler takes the stores' context, the engine takes the
        // styler, and the view works on the engine. The engine starts with empty text, which
        // load() replaces.
        m_stores = std::make_unique<StylingStores>();
        m_bareEngine = std::make_unique<DocumentEngine>(QString(), false,
            std::make_shared<MarkdownStyler>(MarkdownTheme::current(false), m_stores->context()));
        m_view = new MarkdownTextView(*m_bareEngine, this);
        m_view->setCaretBlinks(options.blinks);
        layout->addWidget(m_view);
    }
    setWindowTitle(QStringLiteral("Brellonwick editor harness"));
    resize(800, 600);

    // The window owns each shortcut and deletes it as a child. The window context lets the keys
    // work whichever widget inside has the focus, the text view included.
    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Save, [this] { save(); });
    shortcut(Qt::Key_F12, [this] {
        std::fputs((stateJson() + '\n').toUtf8().constData(), stdout);
        // Output to a pipe is buffered in blocks, so without the flush a reader waiting for this
        // line could wait until much more was printed.
        std::fflush(stdout);
    });
    shortcut(Qt::Key_F11, [this] { grab(); });
}

// Members are destroyed before the QWidget base deletes its children, so leaving the views to Qt
// would let them outlive what they point at.
HarnessWindow::~HarnessWindow()
{
    // The editor works on the stores and on this window's document, a bare view on its engine.
    delete m_editor;
    // In full mode m_view points into the editor deleted just above, so it may be deleted here
    // only when it is the bare view.
    if (m_bareEngine)
        delete m_view;
}

QString HarnessWindow::load()
{
    QFile file(m_options.file);
    QString text;
    // A missing file is no error: the window opens on empty text and a later save creates the
    // file. Only a file that exists but cannot be opened gives a message.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        text = QString::fromUtf8(file.readAll());
    }
    if (!m_options.bare) {
        // The document must be set before the editor is built, because the editor reads it through
        // document().
        m_document = MarkdownDocument(text, m_options.screenplay);
        showEditor();
        return {};
    }
    m_view->replaceAllText(text);
    m_view->updateMeasureInset();
    m_view->scrollToTopOfText();
    return {};
}

void HarnessWindow::showEditor()
{
    m_stores = std::make_unique<StylingStores>();
    EditorInputs inputs;
    // The window is its own binding: changes come back through write(), which replaces m_document.
    inputs.document = this;
    inputs.theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
    inputs.showsMarkdown = m_options.showsMarkdown;
    inputs.typewriterScrolling = m_options.typewriter;
    inputs.focusHighlighting = m_options.focus;
    // The options name restrictions and the inputs name permissions, so this one and the paste
    // option are negated.
    inputs.allowsEarlierParagraphs = !m_options.locksEarlier;
    inputs.allowsPaste = !m_options.blocksPaste;
    // Links to pictures and media beside the file resolve against it.
    inputs.fileURL = QUrl::fromLocalFile(QFileInfo(m_options.file).absoluteFilePath());
    m_editor = new MarkdownEditorView(inputs, m_stores->context(), this);
    m_view = &m_editor->textView();
    m_view->setCaretBlinks(m_options.blinks);
    layout()->addWidget(m_editor);
    m_editor->setFocus();
}

// Before load() in full mode both pointers are null, so this must not be called then.
QString HarnessWindow::savedText() const
{
    return m_editor ? m_document.text() : m_view->text();
}

bool HarnessWindow::save()
{
    // A temporary file renamed over the old one: the file is never half-written.
    QSaveFile file(m_options.file);
    // The steps stop at the first failure, and commit() does the rename, so a failed open or write
    // leaves the old file as it was. write() gives 0 for empty text and -1 for an error, hence the
    // test for less than 0: an empty document can be saved.
    if (!file.open(QIODevice::WriteOnly) || file.write(savedText().toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(m_options.file), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QJsonArray HarnessWindow::windowRects(const std::vector<TextRange>& ranges) const
{
    QJsonArray rects;
    for (const TextRange& range : ranges) {
        // The layout's rectangle does not include the container's origin, so it is added first: x
        // 5 with an origin of 20 is 25 on the canvas.
        const QRectF canvas = m_view->canvas().layout().boundingRect(range).translated(m_view->textContainerOrigin());
        // Rounds outward to the pixels that hold the whole rectangle: x 10.4 with width 5.2 ends
        // at 15.6 and becomes x 10 with width 6.
        const QRect inView = m_view->viewportRect(canvas).toAlignedRect();
        const QPoint topLeft = m_view->viewport()->mapTo(this, inView.topLeft());
        rects.append(QJsonArray{topLeft.x(), topLeft.y(), inView.width(), inView.height()});
    }
    return rects;
}

QString HarnessWindow::stateJson() const
{
    std::vector<TextRange> footnotes;
    const AttributedText& styled = *m_view->canvas().layout().text();
    styled.enumerateAttribute(TextAttribute::footnote, {0, styled.length()}, [&](const TextAttributes& a, TextRange run) {
        if (a.footnote)
            footnotes.push_back(run);
    });
    const TextRange selection = m_view->selectedRange();
    const QRectF caret = m_view->caretViewportRect();
    // The position is rounded to whole pixels, while the height reported below keeps its fraction.
    const QPoint topLeft = m_view->viewport()->mapTo(this, caret.topLeft().toPoint());
    const QColor caretColor = m_view->canvas().theme.caretColor.isValid() ? m_view->canvas().theme.caretColor : Qt::black;
    QJsonObject state{
        {"selection", QJsonArray{qint64(selection.location), qint64(selection.length)}},
        {"scroll", m_view->scrollY()},
        {"length", qint64(m_view->text().size())},
        {"preedit", m_view->markedText()},
        {"caret", QJsonObject{{"x", topLeft.x()}, {"y", topLeft.y()}, {"height", caret.height()},
                      {"color", caretColor.name()}}},
        {"window", QJsonObject{{"width", width()}, {"height", height()}}},
        {"live", liveViewsJson()},
        {"checkboxes", windowRects(m_view->canvas().checkboxHitRanges)},
        {"footnotes", windowRects(footnotes)},
        {"bubble", m_view->bubble() ? QJsonValue(m_view->bubble()->plainText()) : QJsonValue()},
    };
    // The drawing's keys join the top level, and insert() replaces a value already there, so a new
    // key in drawingJson() must not reuse one from above.
    const QJsonObject drawing = drawingJson();
    for (auto item = drawing.begin(); item != drawing.end(); ++item)
        state.insert(item.key(), item.value());
    // Compact form has no line breaks, and breaks inside strings are escaped, so the state stays
    // on one line.
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

QJsonArray HarnessWindow::liveViewsJson() const
{
    QJsonArray live;
    const MediaViews& views = m_view->mediaViews();
    for (const QString& key : views.keys()) {
        const QWidget* view = views.view(key);
        if (!view)
            continue;
        const QPoint topLeft = view->mapTo(this, QPoint(0, 0));
        // The frame is the widget's whole size, not cut to the viewport, so it can reach outside
        // the window.
        QJsonObject entry{{"key", key},
            {"frame", QJsonArray{topLeft.x(), topLeft.y(), view->width(), view->height()}},
            {"visible", view->isVisible()}};
        if (const auto* player = qobject_cast<const MediaPlayerView*>(view))
            entry.insert("position", qint64(player->position()));
        live.append(entry);
    }
    return live;
}

// Expects canvas coordinates, with the container's origin already included. It only shifts the
// result, so fractions stay.
QRectF HarnessWindow::inWindow(const QRectF& canvasRect) const
{
    return m_view->viewportRect(canvasRect).translated(m_view->viewport()->mapTo(this, QPoint(0, 0)));
}

QJsonObject HarnessWindow::drawingJson() const
{
    const TextCanvas& canvas = m_view->canvas();
    // Joins the line of a range's first character with that of its last. The end is one past the
    // last character, hence the minus 1: location 10 with length 5 asks for 10 and 14. The ranges
    // must not be empty.
    const auto linesOf = [&](const std::vector<TextRange>& ranges) {
        QJsonArray rects;
        for (const TextRange& range : ranges)
            rects.append(rectJson(inWindow(canvas.lineRect(range.location).united(canvas.lineRect(range.max() - 1)))));
        return rects;
    };
    // A picture or page marker without a rectangle is left out, so these lists can be shorter than
    // the canvas's own.
    QJsonArray pictures;
    for (const ImagePlacement& placement : canvas.imagePlacements)
        if (const auto rect = canvas.pictureRect(placement))
            pictures.append(rectJson(inWindow(*rect)));
    QJsonArray markers;
    for (const PageMarker& marker : canvas.pageMarkers)
        if (const auto rect = canvas.pageMarkerRect(marker))
            markers.append(QJsonObject{{"page", marker.number}, {"rect", rectJson(inWindow(*rect))}});
    // Only the x values matter here; the height of 1 is filler. With an origin of 40, padding of 5
    // and a column 500 wide, the canvas edges are 45 and 545 before the move to window
    // coordinates.
    const qreal left = canvas.textContainerOrigin().x() + canvas.layout().lineFragmentPadding();
    const QRectF column = inWindow(QRectF(left, 0, canvas.columnWidth(), 1));
    return QJsonObject{
        {"pictures", pictures},
        {"codeBlocks", linesOf(canvas.codeBlockRanges)},
        {"breaks", linesOf(canvas.thematicBreakRanges)},
        {"pageMarkers", markers},
        {"drawnCaret", rectJson(inWindow(canvas.insertionPointRect(m_view->caret(), m_view->selectedRange(), 1)))},
        {"column", QJsonObject{{"left", column.left()}, {"right", column.right()}}},
        {"prompt", canvas.isPromptVisible()},
        {"background", canvas.theme.backgroundColor.name()},
        {"codeBackground", canvas.theme.codeBackgroundColor.name()},
    };
}

bool HarnessWindow::grab() const
{
    if (m_options.grabPath.isEmpty())
        return false;
    // Window 0 means the whole screen, so the window's area is cut out by its global position, and
    // whatever covers the window is in the picture too.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QPixmap pixels = screen()->grabWindow(0, origin.x(), origin.y(), width(), height());
    // The checks poll for the file, so it appears only once whole.
    QSaveFile file(m_options.grabPath);
    // If encoding the PNG fails, commit() is not reached and no new file appears.
    return file.open(QIODevice::WriteOnly) && pixels.save(&file, "PNG") && file.commit();
}

} // namespace bw
