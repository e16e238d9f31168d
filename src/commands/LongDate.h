#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace bw {

// A locale's long date without the weekday ("March 7, 2025" in en_US). Qt's long format names
// the weekday, so the pattern is that format with its weekday field and the separator that goes
// with it taken out.
namespace LongDate {

QString pattern(const QLocale& locale);
QString format(QDate date, const QLocale& locale);

} // namespace LongDate
} // namespace bw
