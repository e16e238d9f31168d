#pragma once

#include <QLocale>
#include <QObject>
#include <QPageLayout>
#include <QString>

class QPrinter;

namespace bw {

// The application's page setup, which printing and PDF export start from: the page layout and
// the printer last chosen in the print dialog. Until then, Letter where the measurement system is
// the US one and A4 elsewhere, with one-inch margins. Main thread only.
class PrintSetup final : public QObject {
    Q_OBJECT

public:
    explicit PrintSetup(
        QLocale::MeasurementSystem measurement = QLocale::system().measurementSystem(), QObject* parent = nullptr);

    static PrintSetup& shared();

    const QPageLayout& pageLayout() const { return m_layout; }
    const QString& printerName() const { return m_printerName; }

    // Gives the printer this setup.
    void applyTo(QPrinter& printer) const;
    // Keeps what the print dialog chose on the printer.
    void remember(const QPrinter& printer);

signals:
    // What was remembered has another paper, orientation or margins.
    void pageLayoutChanged();

private:
    QPageLayout m_layout;
    QString m_printerName;
};

} // namespace bw
