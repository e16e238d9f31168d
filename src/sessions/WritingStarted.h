#pragma once

#include <QObject>

namespace bw {

// Tells the application that the writer started typing in a document. Document windows post it;
// the toolbar closes its popovers on it. It carries nothing.
class WritingStarted : public QObject {
    Q_OBJECT
public:
    static WritingStarted& shared();

    void post() { emit brellonwickWritingStarted(); }

signals:
    void brellonwickWritingStarted();
};

} // namespace bw
