#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace bw {

// What one link popup edits. The popup never touches the text: the coordinator's link editing
// sets the actions, which do nothing until then.
class LinkEditorModel final : public QObject {
    Q_OBJECT

public:
    LinkEditorModel(
        const QString& words, const QString& address, bool asksForWords, bool isExisting, QObject* parent = nullptr);

    const QString& words() const { return m_words; }
    void setWords(const QString& words);
    const QString& address() const { return m_address; }
    void setAddress(const QString& address);
    // No link and an empty selection: the words must be typed.
    bool asksForWords() const { return m_asksForWords; }
    // Edits a link already in the text.
    bool isExisting() const { return m_isExisting; }

    std::function<void(LinkEditorModel&)> onCommit = [](LinkEditorModel&) {};
    std::function<void()> onRemove = [] {};
    std::function<void()> onOpen = [] {};
    std::function<void()> onCancel = [] {};

    // The address prefilled for a new link from the clipboard's text: that text when it is one
    // web or mail address, else "https://".
    static QString startingAddress(const std::optional<QString>& clipboard);

signals:
    void wordsChanged();
    void addressChanged();

private:
    QString m_words;
    QString m_address;
    const bool m_asksForWords;
    const bool m_isExisting;
};

} // namespace bw
