#pragma once

#include <QString>

#include <memory>

class QMessageBox;

namespace bw {

// The previewer's alert when it cannot show a file. The message names the file, so it is shown as
// it is, never read as markup.
namespace FailureBox {

std::unique_ptr<QMessageBox> make(const QString& message);

} // namespace FailureBox
} // namespace bw
