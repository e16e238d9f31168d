#include "app/startup/AlertText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace bw::AlertText {

namespace {

// Without a screen to measure, a line of this many characters is taken as the widest.
constexpr int charactersWithoutScreen = 80;

// Fonts and screens are the window's thread's alone. Documents named at launch are read on
// threads of their own while the application is still being made, and a reading that fails
// words its alert there.
bool onWindowsThread()
{
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

QString visible(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\n' || code == 0x2028 || code == 0x2029)
            result += QChar(0x2424); // SYMBOL FOR NEWLINE
        else if (code < 0x20)
            result += QChar(char16_t(0x2400 + code)); // the control pictures block
        else if (code == 0x7f)
            result += QChar(0x2421); // SYMBOL FOR DELETE
        else
            result += c;
    }
    return result;
}

} // namespace

QString shown(const QString& text, int maxWidth)
{
    const QString line = visible(text);
    if (!onWindowsThread()) {
        if (line.size() <= charactersWithoutScreen)
            return line;
        const qsizetype half = (charactersWithoutScreen - 1) / 2;
        return line.left(half) + QChar(0x2026) + line.right(half);
    }
    return QFontMetrics(QGuiApplication::font()).elidedText(line, Qt::ElideMiddle, maxWidth);
}

QString shown(const QString& text)
{
    const QScreen* screen = onWindowsThread() ? QGuiApplication::primaryScreen() : nullptr;
    // An alert is at most about half as wide as the screen.
    const int width = screen ? std::max(320, screen->availableGeometry().width() / 2) : 480;
    return shown(text, width);
}

} // namespace bw::AlertText
