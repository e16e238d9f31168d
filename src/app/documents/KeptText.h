#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

namespace bw {

// A text kept beside the editor's, such as the text last saved. The editor changes its string in
// place only while nothing else shares it, so a kept text that shares it would make the editor's
// next keystroke copy the whole text. The text kept is copied on a worker instead, and the shared
// string let go when the copy arrives. Main thread only.
class KeptText : public QObject {
public:
    explicit KeptText(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void keep(const QString& text);

private:
    void takeCopy();

    QString m_text;
    // Which keep() the copy under way is for: a copy of a text kept before is dropped.
    quint64 m_kept = 0;
    quint64 m_copied = 0;
    QFutureWatcher<QString> m_copying;
};

} // namespace bw
