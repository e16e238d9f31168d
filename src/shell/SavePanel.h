#pragma once

#include <QFileDialog>

namespace bw {

// A save dialog (Qt's own) whose chosen name gets the extension of the kind of file it saves.
// Qt's default suffix is added only to a name without a dot, so "Chapter v1.2" would keep ".2" as
// its extension. A name that meets an existing item asks, through the Alerts and by its final
// name, to replace it; a name longer than file systems take is refused with an alert; a plain
// folder is entered instead.
class SavePanel : public QFileDialog {
    Q_OBJECT

public:
    // A panel offering one kind of file.
    SavePanel(const QString& nameFilter, const QString& extension, QWidget* parent = nullptr);

    // Once accepted: the chosen path with the extension.
    QString chosenPath() const { return m_chosen; }

    // The longest file name, in bytes, that Linux file systems take.
    static constexpr qsizetype maximumNameBytes = 255;

    void accept() override;

protected:
    // A panel offering several kinds, which answers for the chosen one's extension.
    SavePanel(const QStringList& nameFilters, QWidget* parent);
    virtual QString extension() const { return m_extension; }
    // A folder that is saved as an item of its own rather than entered.
    virtual bool isItem(const QString& folder, const QString& path) const { return folder == path; }

private:
    // The path of the name in the name field.
    QString typedPath() const;

    QString m_extension;
    QString m_chosen;
};

} // namespace bw
