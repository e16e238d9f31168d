#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QString>
#include <QStringView>

namespace bw {

// A text as it stood before a change, read from the text after it and the characters the change
// replaced: a reader of the old text needs no copy of it, so the string can be changed in place.
// Holds a view of the text after the change, which must outlive it.
class TextBeforeChange {
public:
    TextBeforeChange(QStringView after, const TextChange& change, QString replaced);

    qsizetype size() const { return m_after.size() - m_change.changeInLength(); }
    // The characters the change replaced.
    const QString& replaced() const { return m_replaced; }
    // The characters of the range, given in the text before the change.
    QString mid(TextRange range) const;
    QString whole() const { return mid({0, size()}); }

private:
    QStringView m_after;
    TextChange m_change;
    QString m_replaced;
};

} // namespace bw
