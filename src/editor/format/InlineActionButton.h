#pragma once

#include "editor/format/FormatControl.h"

namespace bw {

// An insertion or command of the popover: its symbol, with the title as help text.
class InlineActionButton final : public FormatControl {
    Q_OBJECT

public:
    InlineActionButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

} // namespace bw
