#pragma once

#include "platform/ContentType.h"
#include "shell/SavePanel.h"

#include <QList>

namespace bw {

// The Save dialog offering only the given types. The chosen name gets the chosen type's extension;
// a TextBundle folder is an item to replace, never a folder to enter.
class DocumentSaveDialog : public SavePanel {
    Q_OBJECT

public:
    DocumentSaveDialog(const QList<ContentType>& types, const QString& folder, const QString& name, QWidget* parent = nullptr);

    ContentType chosenType() const;

    static QString filterName(const ContentType& type);
    static QStringList filterNames(const QList<ContentType>& types);

protected:
    QString extension() const override;
    bool isItem(const QString& folder, const QString& path) const override;

private:
    QList<ContentType> m_types;
};

} // namespace bw
