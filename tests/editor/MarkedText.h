#pragma once

#include "platform/ProposedChange.h"

#include <QString>

#include <optional>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace bw::test {

// A text with its selection written inside it: "‸" for a caret, "⟦" and "⟧" around a selection.
struct MarkedText {
    QString text;
    TextRange selection;

    static MarkedText parse(const QString& marked);
    QString written() const;
};

// The marked text after the change, or "none" without one.
QString afterChange(const MarkedText& before, const std::optional<ProposedChange>& change);

} // namespace bw::test
