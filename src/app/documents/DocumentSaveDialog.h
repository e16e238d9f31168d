#pragma once

#include "platform/ContentType.h"

#include <QFileDialog>
#include <QList>

namespace bw {

// The Save dialog (Qt's own) offering only the given types. The chosen name gets the type's
// extension; a name that meets an existing item, a TextBundle folder included, asks to replace it
// instead of entering it. A name longer than file systems take is refused with an alert.
class DocumentSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    DocumentSaveDialog(const QList<ContentType>& types, const QString& folder, const QString& name, QWidget* parent = nullptr);

    // Once accepted.
    QString chosenPath() const { return m_chosen; }
    ContentType chosenType() const;

    static QString filterName(const ContentType& type);
    // The longest file name, in bytes, that Linux file systems take.
    static constexpr qsizetype maximumNameBytes = 255;

    void accept() override;

private:
    QList<ContentType> m_types;
    QString m_chosen;
};

} // namespace bw
