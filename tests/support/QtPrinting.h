#pragma once

#include <QColor>
#include <QString>

#include <ostream>

// Failing expectations show QStrings as text and colours by their hex names.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}
