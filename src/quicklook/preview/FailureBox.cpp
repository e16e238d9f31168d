/*
 * Hands the caller an unshown error box without a parent, set to plain text before the message
 * goes in.
 */
#include "quicklook/preview/FailureBox.h"

#include <QMessageBox>

namespace bw::FailureBox {

std::unique_ptr<QMessageBox> make(const QString& message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QObject::tr("Preview"), QString(), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    return box;
}

} // namespace bw::FailureBox
