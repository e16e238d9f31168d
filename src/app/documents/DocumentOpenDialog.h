#pragma once

#include <QFileDialog>
#include <QStringList>

namespace bw {

// The Open dialog (Qt's own, so tests drive it) that treats a TextBundle folder as one document:
// entering a ".textbundle" folder chooses it, and choosing a member of one chooses the bundle.
class DocumentOpenDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit DocumentOpenDialog(QWidget* parent = nullptr);

    // What was chosen, once accepted.
    QStringList chosenPaths() const { return m_chosen; }

    // The document a chosen path stands for: the bundle for a bundle's member, else the path.
    static QString documentPath(const QString& path);
    static bool isBundle(const QString& path);

    void accept() override;

private:
    void choose(const QStringList& paths);

    QStringList m_chosen;
};

} // namespace bw
