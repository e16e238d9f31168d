#pragma once

#include <QMenu>
#include <QUrl>

class QAction;

namespace bw {

// What sharing a saved document means on this desktop: showing it in the file manager, and
// attaching it to a new mail when the desktop's mail tool is installed.
class ShareMenu final : public QMenu {
    Q_OBJECT

public:
    explicit ShareMenu(QWidget* parent = nullptr);

    void setFileURL(const QUrl& url) { m_fileURL = url; }
    QAction* showInFileManagerAction() const { return m_showInFileManager; }
    // Absent when the mail tool is not installed.
    QAction* sendByEmailAction() const { return m_sendByEmail; }

private:
    void showInFileManager() const;
    void sendByEmail() const;

    QUrl m_fileURL;
    QAction* m_showInFileManager = nullptr;
    QAction* m_sendByEmail = nullptr;
};

} // namespace bw
