#pragma once

#include "document/CommentThreads.h"

#include <QLocale>
#include <QWidget>

class QLabel;

namespace bw {

// One comment of a thread in the comment popup: the author in semibold and the date over the text
// exactly as the document holds it, selectable and wrapping.
class EntryView final : public QWidget {
    Q_OBJECT

public:
    EntryView(const CommentThreads::Entry& entry, const QLocale& locale, QWidget* parent = nullptr);

    // The date as an abbreviated date with a short time ("Mar 7, 2025, 14:05" in some locales).
    static QString dateText(const QDateTime& date, const QLocale& locale);

    QLabel* authorLabel() const { return m_author; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_author = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace bw
