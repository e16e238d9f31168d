/*
 * Finds, from the focused widget upwards, the first one with a matching slot and calls it by name.
 */
#include "editor/actions/FirstResponder.h"

#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QWidget>

namespace bw::FirstResponder {

bool send(const char* action)
{
    const QByteArray signature = QMetaObject::normalizedSignature(QByteArray(action) + "()");
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const int index = widget->metaObject()->indexOfMethod(signature.constData());
        // A signal or invokable of that name does not count, and the search goes on upwards.
        if (index >= 0 && widget->metaObject()->method(index).methodType() == QMetaMethod::Slot)
            return widget->metaObject()->method(index).invoke(widget, Qt::DirectConnection);
    }
    return false;
}

} // namespace bw::FirstResponder
