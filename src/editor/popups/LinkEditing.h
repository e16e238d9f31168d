#pragma once

#include "commands/LinkSpan.h"
#include "editor/popups/LinkMenuHandling.h"
#include "shell/Alerts.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace bw {

class EditingSurface;
class LinkEditor;
class LinkEditorModel;
class UrlOpener;

// The coordinator's side of the link popup: opens it on the link at the selection or on the
// selection, turns what the writer confirmed into one undoable edit, removes and opens links, and
// answers clicks on links and the text view's link menu items.
class LinkEditing final : public QObject, public LinkMenuHandling {
    Q_OBJECT

public:
    struct Services {
        // The clipboard's plain text; none when it holds none.
        std::function<std::optional<QString>()> clipboardText;
        // Opens the document a wiki link names.
        std::function<void(const QString& name)> openWikiLink;
        UrlOpener* urlOpener = nullptr;
        // Asks before an address of another kind is opened; none for the shared alerts of the
        // moment. Without any such an address is not opened.
        Alerts* alerts = nullptr;
    };

    LinkEditing(EditingSurface& surface, Services services, QObject* parent = nullptr);
    ~LinkEditing() override;

    // The popup for the link at the selection, else for a new link on the selection.
    void editLink();
    // A click on text carrying a link; true when handled. A wiki link opens its document, Ctrl
    // opens the link, any other click places the caret and edits a Markdown link there.
    bool clickedOnLink(const QString& link, qsizetype index, Qt::KeyboardModifiers modifiers);
    void editLinkFromMenu(qsizetype index) override;
    bool removeLinkFromMenu(qsizetype index) override;
    // Hands the address to the desktop as far as it is safe.
    void open(const QUrl& url);

    LinkEditorModel* model() const { return m_model.get(); }
    LinkEditor* popup() const;

private:
    // What a popup remembers of the text it opened on.
    struct Anchor {
        TextRange range;
        QString text;
    };

    void moveIntoClickedLink(qsizetype index);
    void commit(const Anchor& anchor, const LinkEditorModel& model);
    void remove(const Anchor& anchor);
    void openLink(const MarkdownCommands::LinkSpan& link);
    void removeLink(const MarkdownCommands::LinkSpan& link, const QString& text);
    // The anchor in the current text; none, after a beep, when its words changed meanwhile.
    std::optional<TextRange> currentAnchor(const Anchor& anchor);
    void closePopup();

    EditingSurface& m_surface;
    Services m_services;
    std::unique_ptr<LinkEditorModel> m_model;
    QPointer<LinkEditor> m_popup;
};

} // namespace bw
