/*
 * Turns key presses, input-method commits and mouse moves seen by an application-wide event filter
 * into the typed and mouseMoved signals. The first call to shared() builds the watch and installs
 * the filter, so the QApplication must exist by then. Key presses pass through typesText() before
 * they are reported. Events are observed, not consumed: the filter hands each on to the base
 * class, which lets it travel to its receiver.
 */
#include "app/window/TypingWatch.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace bw {

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

QWindow* windowOf(QObject* object)
{
    if (auto* window = qobject_cast<QWindow*>(object))
        return window;
    // windowHandle() is null until the top-level widget has a native window, so the result may be
    // null here too.
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window()->windowHandle();
    return nullptr;
}

} // namespace

TypingWatch& TypingWatch::shared()
{
    // Held by pointer and not deleted, so no destructor runs during static teardown, when the
    // application object may be gone.
    static TypingWatch* watch = new TypingWatch;
    return *watch;
}

TypingWatch::TypingWatch()
{
    qApp->installEventFilter(this);
}

bool TypingWatch::typesText(const QKeyEvent& event)
{
    if (isModifierKey(event.key()))
        return false;
    // Tab moves between a popover's fields; taken for writing, it closed the popover instead.
    if ((event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) && QApplication::activePopupWidget())
        return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    if (!(modifiers & Qt::AltModifier))
        return true;
    // Alt with a key's own letter is a menu mnemonic (X reports the letter as the text); Alt that
    // yields another character is AltGr typing.
    const QString text = event.text();
    // Text "f" with Key_F gives 0x46 on both sides and is a mnemonic; text "ł" with Key_L compares
    // 0x141 with 0x4C and counts as typing.
    return !text.isEmpty() && !(text.size() == 1 && int(text.front().toUpper().unicode()) == event.key());
}

bool TypingWatch::isFieldEditor(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

bool TypingWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (auto* window = qobject_cast<QWindow*>(watched); window && typesText(*static_cast<QKeyEvent*>(event)))
            emit typed(window);
        break;
    case QEvent::InputMethod:
        // While a character is still being composed the commit string is empty, and nothing is
        // reported.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            emit typed(windowOf(watched));
        break;
    case QEvent::MouseMove:
        if (auto* window = qobject_cast<QWindow*>(watched))
            emit mouseMoved(window, static_cast<QMouseEvent*>(event)->position());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bw
