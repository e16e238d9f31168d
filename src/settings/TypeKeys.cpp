/*
 * Builds the screen and print key sets, each on first use, and keeps them until the program ends,
 * so the returned references stay valid. The print names are derived from the screen names, while
 * the default values are given separately for each set. Renaming a screen key therefore renames
 * its print twin, and values stored under either old name are no longer found.
 */
#include "settings/TypeKeys.h"

namespace bw {

namespace {

QString printKey(const QString& screenKey)
{
    // For "fontFamily" this joins "print", "F" and "ontFamily" into "printFontFamily".
    return QStringLiteral("print") + screenKey.left(1).toUpper() + screenKey.mid(1);
}

} // namespace

const TypeKeys& TypeKeys::screen()
{
    static const TypeKeys keys{
        .defaults = {.fontFamily = QStringLiteral("Gelasio"),
            .baseSize = 20,
            .lineHeight = 1.15,
            .paragraphSpacing = 0,
            .measure = 65,
            .bookFormatting = false},
        .fontFamily = QStringLiteral("fontFamily"),
        .baseSize = QStringLiteral("baseSize"),
        .lineHeight = QStringLiteral("lineHeight"),
        .paragraphSpacing = QStringLiteral("paragraphSpacing"),
        .measure = QStringLiteral("measure"),
        .bookFormatting = QStringLiteral("bookFormatting"),
    };
    return keys;
}

const TypeKeys& TypeKeys::printing()
{
    static const TypeKeys keys = [] {
        // Calling screen() here completes that set first, whichever set is asked for first.
        const TypeKeys& base = screen();
        return TypeKeys{
            .defaults = {.fontFamily = QStringLiteral("Gelasio"),
                .baseSize = 12,
                .lineHeight = 1.0,
                .paragraphSpacing = 0,
                .measure = 80,
                .bookFormatting = false},
            .fontFamily = printKey(base.fontFamily),
            .baseSize = printKey(base.baseSize),
            .lineHeight = printKey(base.lineHeight),
            .paragraphSpacing = printKey(base.paragraphSpacing),
            .measure = printKey(base.measure),
            .bookFormatting = printKey(base.bookFormatting),
        };
    }();
    return keys;
}

} // namespace bw
