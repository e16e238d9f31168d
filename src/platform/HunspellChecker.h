#pragma once

#include "platform/SpellChecker.h"

#include <QStringConverter>

#include <memory>
#include <optional>

class Hunspell;

namespace bw {

// The spell checker over a Hunspell dictionary. Hunspell is not thread-safe: one lock guards it,
// taken per word, so a check running on a worker delays a suggestion on the GUI thread by one word
// at most. Words cross into the dictionary's own encoding.
class HunspellChecker final : public SpellChecker {
public:
    struct Dictionary {
        QString name;
        QString affix;
        QString words;
    };

    // The folders Debian installs Hunspell dictionaries into.
    static QStringList systemFolders();
    // The locale's dictionary among those in the folders (the exact name, then another of its
    // language), falling back to en_US; nothing when there is none.
    static std::optional<Dictionary> find(const QStringList& folders, const QString& localeName);
    // The system locale's dictionary, with the learned words kept beside the settings. Without a
    // usable dictionary the checker is unavailable and one warning says what to install.
    static std::unique_ptr<HunspellChecker> forSystem();

    // Learned words are read from wordList and written back to it, whole, on every learn().
    HunspellChecker(const std::optional<Dictionary>& dictionary, const QString& wordList);
    ~HunspellChecker() override;

    bool isAvailable() const override { return m_hunspell != nullptr; }
    QStringList suggestions(const QString& word) const override;
    void learn(const QString& word) override;

protected:
    bool accepts(const QString& word) const override;

private:
    // The word in the dictionary's encoding; nothing when it has characters the encoding lacks.
    std::optional<QByteArray> encoded(const QString& word) const;
    void addLearned(const QString& word);

    QString m_wordList;
    QStringList m_learned;
    mutable std::mutex m_lock;
    std::unique_ptr<Hunspell> m_hunspell;
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
};

} // namespace bw
