#pragma once

#include <QFrame>

namespace bw {

// The thin line between the sections of a settings page.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
};

} // namespace bw
