/*
 * Supplies the surroundings that media insertion and opening a bundle need: a text with a change
 * log, a controller that opens documents, and small helpers for alerts, pictures and files. The
 * surface's revision is the length of its change log, so code that waits can ask what was replaced
 * in the meantime. The controller keeps its editors by local path, and later window lookups go by
 * that same path.
 */
#pragma once

#include "EditorFixture.h"
#include "document/files/BundleAssets.h"
#include "editor/media/MediaSurface.h"
#include "shell/DocumentController.h"
#include "styling/StylingStores.h"
#include "support/FakeAlerts.h"
#include "support/TestPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace bw::test {

// An editor's text, selection, window and document as media insertion sees them.
class FakeMediaSurface final : public MediaSurface {
public:
    bool viewPresent = true;
    QString content;
    TextRange selection;
    // Kept separate from inWindow, so a test can take the editor out of its window without
    // destroying the widget.
    std::unique_ptr<QWidget> shownWindow = std::make_unique<QWidget>();
    bool inWindow = true;
    std::optional<QUrl> url;
    std::shared_ptr<BundleAssets> pending = std::make_shared<BundleAssets>();
    int edits = 0;
    int beeps = 0;
    // Every replacement, oldest first: the revision is how many were made.
    std::vector<TextChange> changes;

    bool hasTextView() const override { return viewPresent; }
    QString text() const override { return content; }
    TextRange selectedRange() const override { return selection; }
    quint64 revision() const override { return changes.size(); }
    std::optional<std::vector<TextChange>> changesSince(quint64 revision) const override
    {
        // The revision doubles as an index into the log. After three replacements, asking since 1
        // gives the second and third, and asking since 3 gives an empty list. It must not exceed
        // the current revision, or the range would begin past the end.
        return std::vector<TextChange>(changes.begin() + qsizetype(revision), changes.end());
    }
    void replace(TextRange range, const QString& replacement) override
    {
        content.replace(range.location, range.length, replacement);
        // The caret goes behind the new text: putting two characters over the range at 4 of length
        // 3 leaves it at 6.
        selection = {range.location + replacement.size(), 0};
        // Logs where the new text lies, how long the old text was and the new revision. For the
        // first change, replacing 4 to 7 by two characters gives the range 4 of length 2, old
        // length 3 and revision 1. The size is read before the entry is added, so adding one
        // matches what revision() returns afterwards.
        changes.push_back({{range.location, replacement.size()}, range.length, changes.size() + 1, true});
        ++edits;
    }
    QWidget* window() const override { return inWindow ? shownWindow.get() : nullptr; }
    void focusTextView() override { }
    void beep() override { ++beeps; }
    std::optional<QUrl> documentURL() const override { return url; }
    std::shared_ptr<BundleAssets> assets() const override { return pending; }
};

// Answers the question the alerts hold and lets what follows on the next turns run.
inline void answer(FakeAlerts& alerts, int button)
{
    // Taken out before it is called, so a completion that asks another question does not have its
    // new answer wiped.
    auto completion = std::exchange(alerts.answer, {});
    completion(button);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Opens each document in a real editor window of its own, reading the bundle's text; knows which
// window shows the untitled document, and records frames and closings.
class OpeningController final : public DocumentController {
public:
    // Acts as the shared controller for its whole lifetime and withdraws on destruction, so no
    // pointer to it is left there.
    OpeningController() { setShared(this); }
    ~OpeningController() override { setShared(nullptr); }

    std::optional<FileError> openError;
    WindowToken untitledWindow;
    QObject untitledDocument;
    std::map<QString, std::unique_ptr<EditorFixture>> openEditors;
    QList<QUrl> opened;
    std::vector<std::pair<WindowToken, QRect>> framesSet;
    std::vector<WindowToken> closed;

    QList<QUrl> recentDocumentURLs() const override { return {}; }
    void openDocument(const QUrl& url, OpenCompletion completion) override
    {
        // Noted before the outcome is known, so failed openings are listed too.
        opened.append(url);
        // With an error set no editor is created. Otherwise the bundle's text.markdown is read,
        // and opening the same path again replaces its earlier editor.
        if (!openError) {
            QFile text(QDir(url.toLocalFile()).filePath(QStringLiteral("text.markdown")));
            if (text.open(QIODevice::ReadOnly))
                openEditors[url.toLocalFile()] = std::make_unique<EditorFixture>(QString::fromUtf8(text.readAll()));
        }
        // Called before this method returns, so callers get their answer at once rather than on a
        // later turn. A text that could not be read leaves no editor but is not reported here.
        completion(openError);
    }
    void presentError(const FileError&) override { }
    DocumentToken openUntitledDocument(const ContentType&) override { return {}; }
    DocumentToken documentForWindow(WindowToken window) const override
    {
        // The address of untitledDocument serves as the identity of that document; its content is
        // never used. The cast is needed because the method is const.
        return window == untitledWindow ? DocumentToken{const_cast<QObject*>(&untitledDocument)} : DocumentToken{};
    }
    std::optional<WindowFrame> windowForDocument(const QUrl& url) const override
    {
        // The key is the path as spelled when opening, so another spelling of the same folder is
        // not found.
        const auto editor = openEditors.find(url.toLocalFile());
        if (editor == openEditors.end())
            return std::nullopt;
        QWidget* window = editor->second->editor.get();
        return WindowFrame{WindowToken{window}, QRect(window->pos(), window->size())};
    }
    void setWindowFrame(WindowToken window, const QRect& frame) override { framesSet.emplace_back(window, frame); }
    void closeWithoutAsking(WindowToken window) override { closed.push_back(window); }
    // Reports success at once and writes nothing.
    void autosave(DocumentToken, AutosaveCompletion completion) override { completion(std::nullopt); }
};

// For tests that need some valid picture and do not care about its size; the helper it forwards to
// takes a size as well.
inline QByteArray pngBytes(QColor colour = Qt::red)
{
    return test::pngBytes(QSize(4, 3), colour);
}


inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace bw::test
