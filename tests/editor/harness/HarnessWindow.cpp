#include "HarnessWindow.h"

#include "editor/MarkdownTextView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <cstdio>

namespace bw {

HarnessWindow::HarnessWindow(const Options& options)
    : m_options(options)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new MarkdownTextView(this);
    m_view->setCaretBlinks(options.blinks);
    layout->addWidget(m_view);
    setWindowTitle(QStringLiteral("Brellonwick editor harness"));
    resize(800, 600);

    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::Save, [this] { save(); });
    shortcut(Qt::Key_F12, [this] {
        std::fputs((stateJson() + '\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    });
    shortcut(Qt::Key_F11, [this] { grab(); });
}

QString HarnessWindow::load()
{
    QFile file(m_options.file);
    if (!file.exists()) {
        m_view->replaceAllText(QString());
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    m_view->replaceAllText(QString::fromUtf8(file.readAll()));
    m_view->updateMeasureInset();
    m_view->scrollToTopOfText();
    return {};
}

bool HarnessWindow::save()
{
    // A temporary file renamed over the old one: the file is never half-written.
    QSaveFile file(m_options.file);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_view->text().toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(m_options.file), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QString HarnessWindow::stateJson() const
{
    const TextRange selection = m_view->selectedRange();
    const QRectF caret = m_view->caretViewportRect();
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
    };
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

bool HarnessWindow::grab() const
{
    if (m_options.grabPath.isEmpty())
        return false;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QPixmap pixels = screen()->grabWindow(0, origin.x(), origin.y(), width(), height());
    return pixels.save(m_options.grabPath, "PNG");
}

} // namespace bw
