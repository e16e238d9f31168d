#pragma once

class QWidget;

namespace bw {

class AppDocument;

// Makes the window that shows one document. The controller owns the window it gets: it titles,
// sizes, places, shows and closes it, and deletes it once the document is closed.
class DocumentWindowFactory {
public:
    virtual ~DocumentWindowFactory() = default;

    virtual QWidget* makeWindow(AppDocument& document) = 0;
};

} // namespace bw
