#pragma once

#include "document/DocumentStatistics.h"
#include "editor/coordinator/EditorController.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace bw {

// The counts in the page's bottom corner, on a glass capsule: the selection's while text is
// selected, else the document's without its front matter; then the proofreading summary, where
// found issues are a button (fixButton(), which the window binds to its editor) that shows the
// spelling panel on the next one.
class StatusLine final : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // "… Selected" for a selection; else the document's counts.
    static QString statisticsText(const DocumentStatistics& document, const std::optional<DocumentStatistics>& selection);

    // "Fix 1 Issue", "Fix 12 Issues".
    static QString fixTitle(int issues);

    // Empty statistics and no proofreading hide the line.
    void setContent(const QString& statistics, const std::optional<EditorController::Proofreading>& proofreading);
    // What it reads, the Fix button's title included; empty while hidden.
    QString text() const;
    QPushButton& fixButton() const { return *m_fix; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The label and the button in the window text at reduced strength, from the line's palette.
    void applySecondaryText();

    QLabel* m_label;
    QPushButton* m_fix;
};

} // namespace bw
