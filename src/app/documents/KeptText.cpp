#include "app/documents/KeptText.h"

#include <QtConcurrent/QtConcurrentRun>

namespace bw {

KeptText::KeptText(QObject* parent)
    : QObject(parent)
{
    connect(&m_copying, &QFutureWatcher<QString>::finished, this, &KeptText::takeCopy);
}

void KeptText::keep(const QString& text)
{
    m_text = text;
    ++m_kept;
    if (m_text.isEmpty())
        return;
    m_copied = m_kept;
    // The worker lets go of the shared string as soon as it has copied it.
    m_copying.setFuture(QtConcurrent::run([shared = m_text]() mutable {
        QString copy(shared.constData(), shared.size());
        shared = QString();
        return copy;
    }));
}

void KeptText::takeCopy()
{
    // A signal left over from a copy that was replaced finds the current one still running.
    if (m_copied == m_kept && m_copying.isFinished())
        m_text = m_copying.result();
}

} // namespace bw
