#include "editor/input/KeyText.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace bw::KeyText {

namespace {

// X's state bit for ISO_Level3_Shift, which AltGr sets on the common layouts.
constexpr quint32 kXLevelThreeMask = 0x80;

bool isKeysOwnCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    return text.size() == 1 && int(text.front().toUpper().unicode()) == event.key();
}

// Read whole characters, not UTF-16 units: an emoji's two halves are no characters of their own.
// The invisible format characters (joiners, direction marks, the soft hyphen) are typed on purpose
// by writers of the scripts that need them; control characters never are.
bool isTypable(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return c == U'\t' || QChar::isPrint(c) || category == QChar::Other_Format || category == QChar::Other_PrivateUse;
}

bool isPrintable(const QString& text)
{
    if (text.isEmpty() || text == QStringLiteral("\t"))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // A lone half of a pair reads as a surrogate, which is no character.
        if (!isTypable(c))
            return false;
    }
    return true;
}

} // namespace

bool isAltGr(const QKeyEvent& event)
{
    if (event.modifiers() & Qt::GroupSwitchModifier)
        return true;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && (event.nativeModifiers() & kXLevelThreeMask))
        return true;
    return (event.modifiers() & Qt::AltModifier) && !event.text().isEmpty() && !isKeysOwnCharacter(event);
}

bool types(const QKeyEvent& event)
{
    if (!isPrintable(event.text()))
        return false;
    const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chord)
        return true;
    return (chord == Qt::AltModifier || chord == (Qt::ControlModifier | Qt::AltModifier)) && isAltGr(event);
}

} // namespace bw::KeyText
