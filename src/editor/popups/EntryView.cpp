/*
 * Lays out one comment as a header of author and date, each present only if the entry has it,
 * above the comment's text. The labels are filled once in the constructor, so a changed entry
 * needs a new view.
 */
#include "editor/popups/EntryView.h"

#include "commands/LongDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace bw {

EntryView::EntryView(const CommentThreads::Entry& entry, const QLocale& locale, QWidget* parent)
    : QWidget(parent)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    if (entry.author || entry.date) {
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        if (entry.author) {
            m_author = new QLabel(*entry.author, this);
            // Plain text keeps a name holding markup from being rendered as rich text.
            m_author->setTextFormat(Qt::PlainText);
            QFont semibold = m_author->font();
            semibold.setWeight(QFont::DemiBold);
            m_author->setFont(semibold);
            header->addWidget(m_author, 0, Qt::AlignBaseline);
        }
        if (entry.date) {
            m_date = new QLabel(dateText(*entry.date, locale), this);
            QFont caption = m_date->font();
            // A label font of 10 points gives a date of 8.5; baseline alignment keeps the two
            // sizes on one line.
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            m_date->setFont(caption);
            m_date->setForegroundRole(QPalette::PlaceholderText);
            header->addWidget(m_date, 0, Qt::AlignBaseline);
        }
        header->addStretch(1);
        rows->addLayout(header);
    }
    m_text = new QLabel(entry.text, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->addWidget(m_text);
}

// Converts the stamp to the reader's own time zone before splitting it, since the day can change
// along with the hour.
QString EntryView::dateText(const QDateTime& date, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    const QString abbreviated = LongDate::pattern(locale).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Some locales' short time still shows the seconds.
    const QString shortTime
        = locale.timeFormat(QLocale::ShortFormat).remove(QRegularExpression(QStringLiteral("[:.]ss")));
    return locale.toString(local.date(), abbreviated) + QStringLiteral(", ") + locale.toString(local.time(), shortTime);
}

} // namespace bw
