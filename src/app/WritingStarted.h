#pragma once

#include <QObject>

namespace bw {

// The application-wide "BrellonwickWritingStarted" notice: posted by each document window's title
// band for every key press that types, heard by the toolbars (which close their popovers) and the
// writing sprint.
class WritingStarted final : public QObject {
    Q_OBJECT

public:
    static WritingStarted& shared();

    void post() { emit posted(); }

signals:
    void posted();

private:
    WritingStarted() = default;
};

} // namespace bw
