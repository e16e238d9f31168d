#pragma once

#include "document/CommentThreads.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace bw {

// What one comment popup edits: a new comment, or a reply to the thread whose entries it lists.
// The coordinator's comment editing sets the actions, which do nothing until then.
class CommentEditorModel final : public QObject {
    Q_OBJECT

public:
    // Without a name the popup asks for one.
    CommentEditorModel(
        std::vector<CommentThreads::Entry> entries, const std::optional<QString>& name, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const std::vector<CommentThreads::Entry>& entries() const { return m_entries; }
    bool asksForName() const { return m_asksForName; }
    bool isReply() const { return !m_entries.empty(); }
    // The text and the name both hold more than white space.
    bool canCommit() const;

    std::function<void(CommentEditorModel&)> onCommit = [](CommentEditorModel&) {};
    std::function<void()> onResolve = [] {};
    std::function<void()> onCancel = [] {};

signals:
    void textChanged();
    void nameChanged();

private:
    QString m_text;
    QString m_name;
    const std::vector<CommentThreads::Entry> m_entries;
    const bool m_asksForName;
};

} // namespace bw
