#pragma once

#include "support/QtPrinting.h"

#include "text/ProposedChange.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>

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

// A key handler's answer for a text and its selection.
using KeyHandler = std::function<std::optional<ProposedChange>(const QString&, TextRange)>;

// One row of a key table: the marked text before the key and after it ("none": no change).
struct KeyCase {
    const char16_t* before;
    const char16_t* after;
};

void expectKeys(const KeyHandler& handler, std::initializer_list<KeyCase> cases);

} // namespace bw::test
