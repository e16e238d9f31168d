#include "editor/input/KeyText.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace bw::KeyText {

namespace {

// X's state bit for ISO_Level3_Shift, which AltGr sets on the common layouts.
constexpr quint32 kXLevelThreeMask = 0x80;

bool isKeysOwnCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    return text.size() == 1 && int(text.front().toUpper().unicode()) == event.key();
}

bool isPrintable(const QString& text)
{
    return !text.isEmpty() && text != QStringLiteral("\t")
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == u'\t'; });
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
