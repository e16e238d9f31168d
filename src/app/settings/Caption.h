#pragma once

#include <QLabel>

namespace bw {

// A settings row's explanation: smaller, in the secondary text colour.
class Caption : public QLabel {
    Q_OBJECT
public:
    explicit Caption(const QString& text, QWidget* parent = nullptr);
};

} // namespace bw
