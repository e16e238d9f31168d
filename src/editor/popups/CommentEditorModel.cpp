/*
 * Holds the text and signing name typed into one comment popup, signals real changes to either,
 * and decides whether they are enough to submit.
 */
#include "editor/popups/CommentEditorModel.h"

#include "text/CharacterSets.h"

namespace bw {

// Without a name m_name starts empty, so canCommit stays false until one is typed.
CommentEditorModel::CommentEditorModel(
    std::vector<CommentThreads::Entry> entries, const std::optional<QString>& name, QObject* parent)
    : QObject(parent)
    , m_name(name.value_or(QString()))
    , m_entries(std::move(entries))
    , m_asksForName(!name)
{
}

void CommentEditorModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void CommentEditorModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

bool CommentEditorModel::canCommit() const
{
    return !CharacterSets::trimmedWhitespaceAndNewlines(m_text).isEmpty()
        && !CharacterSets::trimmedWhitespaceAndNewlines(m_name).isEmpty();
}

} // namespace bw
