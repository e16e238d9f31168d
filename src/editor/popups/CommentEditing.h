#pragma once

#include "analytics/UsageFeature.h"
#include "document/CommentThreads.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace bw {

class CommentEditor;
class CommentEditorModel;
class EditingSurface;

// The coordinator's side of the comment popup: opens it on the thread at the caret or on the
// selected words, writes a new comment or a reply as one undoable edit, resolves threads, and adds
// the comment items to the text view's context menu.
class CommentEditing final : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::function<QDateTime()> now;
        // The zone comments are stamped in; none for the current one.
        std::optional<QTimeZone> zone;
        std::function<void(UsageFeature)> count;
        // The name new comments are signed with, and where a typed one is kept.
        std::function<std::optional<QString>()> author;
        std::function<void(const QString&)> rememberAuthor;
    };

    CommentEditing(EditingSurface& surface, Services services, QObject* parent = nullptr);
    ~CommentEditing() override;

    // A reply when the caret is in a thread with comments, else a new comment on the selected
    // words; a beep when there are none.
    void editComment();
    // Puts "Reply to Comment…" and "Resolve Comment" for the thread at the index, or "Add
    // Comment…" for a selection holding the index, at the top of the menu with a separator.
    // Never in a screenplay.
    void addMenuItems(QMenu& menu, qsizetype index);
    // Resolves the thread that starts at the location, if it is still there.
    void resolve(qsizetype threadStart);
    // Opens the reply popup on the thread that starts at the location.
    void reply(qsizetype threadStart);

    CommentEditorModel* model() const { return m_model.get(); }
    CommentEditor* popup() const;

private:
    // What a popup remembers of the text it opened on: the thread replied to, or the selection a
    // new comment wraps with the words under it.
    struct Opening {
        std::optional<CommentThreads::Thread> thread;
        TextRange selection;
        QString selected;
    };

    void commit(const Opening& opening, const CommentEditorModel& model);
    void commitReply(const CommentThreads::Thread& thread, const CommentEditorModel& model);
    void commitNew(const Opening& opening, const CommentEditorModel& model);
    QString written(const CommentEditorModel& model) const;
    void closePopup();

    EditingSurface& m_surface;
    Services m_services;
    std::unique_ptr<CommentEditorModel> m_model;
    QPointer<CommentEditor> m_popup;
};

} // namespace bw
