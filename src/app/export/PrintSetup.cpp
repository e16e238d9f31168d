/*
 * Carries a page layout and a printer name from one print job to the next: applyTo puts them on a
 * QPrinter, and remember reads them back from one.
 */
#include "app/export/PrintSetup.h"

#include <QPrinter>

namespace bw {

PrintSetup::PrintSetup(QLocale::MeasurementSystem measurement, QObject* parent)
    : QObject(parent)
    , m_layout(QPageSize(measurement == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4),
          QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point)
{
}

PrintSetup& PrintSetup::shared()
{
    static PrintSetup setup;
    return setup;
}

void PrintSetup::applyTo(QPrinter& printer) const
{
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    printer.setPageLayout(m_layout);
}

void PrintSetup::remember(const QPrinter& printer)
{
    const QPageLayout before = m_layout;
    m_layout = printer.pageLayout();
    // With PDF output there is no device to keep, so the printer named before stays.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        m_printerName = printer.printerName();
    // The new layout is already stored here, so a slot that reads pageLayout() gets it.
    if (!m_layout.isEquivalentTo(before))
        emit pageLayoutChanged();
}

} // namespace bw
