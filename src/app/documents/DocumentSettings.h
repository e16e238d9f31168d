#pragma once

#include "app/documents/DocumentReading.h"
#include "app/documents/DraftDocuments.h"

#include <QString>

#include <chrono>

namespace bw {

// Where the document controller keeps drafts, what it refuses to open, and when it autosaves.
struct DocumentSettings {
    QString draftsFolder = DraftDocuments::defaultFolder();
    qint64 sizeCap = DocumentReading::defaultSizeCap;
    // An edited document is autosaved this long after the writer pauses, and at the latest this
    // long after its first unsaved change while typing goes on.
    std::chrono::milliseconds autosavePause{5000};
    std::chrono::milliseconds autosaveLatest{30000};
    // The window's edited mark shows the first change at once and then follows the text at most
    // once in this time: a new mark retitles the window, which the window manager then redraws,
    // and typing back and forth over the saved text would do that at every key.
    std::chrono::milliseconds editedMarkDelay{100};
};

} // namespace bw
