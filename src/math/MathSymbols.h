#pragma once

#include "MathAtom.h"

#include <QStringView>

#include <optional>

namespace bw::math {

// The characters behind symbol commands and how each one spaces.
namespace MathSymbols {

struct Symbol {
    char32_t character;
    AtomClass atomClass;
};

// A command such as "alpha" or "leq" (without the backslash).
std::optional<Symbol> command(QStringView name);
// A character typed as itself: its class, with '-' as the minus sign and '*' as the asterisk operator.
Symbol character(char32_t typed);
// The large-operator character of a command such as "sum" or "int", and whether it takes
// its limits above and below in display style.
struct BigOperator {
    char32_t character;
    bool limitsInDisplay;
};
std::optional<BigOperator> bigOperator(QStringView name);
// Named operators set in upright text (\sin, \lim …), and whether they take limits in display style.
std::optional<bool> namedOperator(QStringView name);
// The accent character of \hat, \widehat … and whether it stretches over its base.
struct Accent {
    char32_t character;
    bool stretchy;
};
std::optional<Accent> accent(QStringView name);
// A delimiter for \left, \right, \big …: a character, a command with its backslash ("\\langle"), or
// "." for none (0).
std::optional<char32_t> delimiter(QStringView token);
// The character in another alphabet; characters the alphabet lacks stay as they are.
char32_t styled(char32_t character, MathVariant variant);

} // namespace MathSymbols
} // namespace bw::math
