#pragma once

#include "document/DocumentStatistics.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace bw {

// The counts in the page's bottom corner, on a glass capsule: the selection's while text is
// selected, else the document's without its front matter.
class StatusLine final : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    // "… Selected" for a selection; else the text counted from the line after a front-matter
    // block's closing line.
    static QString statisticsText(const QString& text, const std::optional<DocumentStatistics>& selection);

    // No text hides the line.
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

} // namespace bw
