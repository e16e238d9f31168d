#pragma once

#include "shell/WindowToken.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace bw {

// The shell's alerts through the installed Alerts. Without one, nothing can be asked: a question
// answers its last button (the one that cancels) and a message goes to the log.
namespace Questions {

void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
    std::function<void(int button)> completion);
void tell(const QString& message, const QString& informative, WindowToken window);

} // namespace Questions
} // namespace bw
