/*
 * Builds the action with its shortcut and sends it to the focused widget by slot name.
 */
#include "editor/actions/PasteCommands.h"

#include "editor/actions/FirstResponder.h"

#include <QAction>

namespace bw {

PasteCommands::PasteCommands(QObject* parent)
    : QObject(parent)
    , m_pasteAndMatchStyle(new QAction(tr("Paste and Match Style"), this))
{
    m_pasteAndMatchStyle->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V));
    // The name is looked up at run time, without a compile-time check.
    connect(m_pasteAndMatchStyle, &QAction::triggered, this, [] { FirstResponder::send("pasteAsPlainText"); });
}

} // namespace bw
