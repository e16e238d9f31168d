#pragma once

#include <QDBusVariant>
#include <QObject>

namespace bw::test {

// Answers the portal's settings call the way a desktop does, on its own connection and thread
// so that the blocking call of the code under test can be served.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakePortal(uint scheme, bool doublyWrapped)
        : m_scheme(scheme)
        , m_doublyWrapped(doublyWrapped)
    {
    }

public slots:
    QDBusVariant Read(const QString& space, const QString& key)
    {
        if (space != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QString());
        const QVariant value = QVariant::fromValue(m_scheme);
        return m_doublyWrapped ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }

private:
    uint m_scheme;
    bool m_doublyWrapped;
};

} // namespace bw::test
