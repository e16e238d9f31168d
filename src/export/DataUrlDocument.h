#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextDocument>

#include <optional>

namespace bw {

// A text document that loads only the pictures its HTML carries inline as data: URLs. Anything
// else (a web address, a file) is never fetched or read, so reading HTML never waits on the
// network and never opens a file the HTML names; such a picture is left out.
class DataUrlDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

    // The encoded bytes of a picture by the name the HTML gave it; nothing for one not inline.
    std::optional<QByteArray> pictureBytes(const QString& name) const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    // Filled as the document asks for its pictures, which it does only when it needs them.
    mutable QHash<QString, QByteArray> m_pictures;
};

} // namespace bw
