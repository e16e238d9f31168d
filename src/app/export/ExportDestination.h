#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace bw {

// What an export asks of its save dialog: one kind of file, its suffix, and the name proposed.
struct ExportDestination {
    QString nameFilter;
    QString defaultSuffix;
    QString proposedName;

    // Asks on the window for a path; the answer comes later, and only when one was chosen.
    using Chooser
        = std::function<void(QWidget& window, const ExportDestination& request, std::function<void(const QString&)> chosen)>;

    // A save panel for the one kind of file (SavePanel), opened window-modal: the path chosen
    // carries the suffix.
    static void ask(QWidget& window, const ExportDestination& request, std::function<void(const QString&)> chosen);
};

} // namespace bw
