#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The document content types the application reads and writes, as a fixed table: the identifiers
// documents and save panels speak of, what each conforms to, and their file-name extensions.
class ContentType {
public:
    static const ContentType data;
    static const ContentType text;
    static const ContentType plainText;
    static const ContentType package;
    static const ContentType markdown;
    static const ContentType fountain;
    static const ContentType textBundle;
    // Media a document can hold.
    static const ContentType image;
    static const ContentType audiovisualContent;
    static const ContentType pdf;

    // The known type with that identifier.
    static std::optional<ContentType> withIdentifier(const QString& identifier);
    // The known type whose extensions hold the extension (any letter case) and that conforms
    // to the given type.
    static std::optional<ContentType> forExtension(const QString& extension, const ContentType& conformingTo);

    QString identifier() const { return m_identifier; }
    QStringList extensions() const { return m_extensions; }
    QString preferredExtension() const { return m_extensions.value(0); }
    // Whether the type is the given one or descends from it.
    bool conforms(const ContentType& other) const;

    bool operator==(const ContentType& other) const { return m_identifier == other.m_identifier; }

private:
    ContentType(const char* identifier, const char* parent, QStringList extensions);

    QString m_identifier;
    QString m_parent;
    QStringList m_extensions;
};

} // namespace bw
