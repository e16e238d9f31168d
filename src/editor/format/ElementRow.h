#pragma once

#include "commands/screenplay/ScreenplayElementStyle.h"
#include "commands/screenplay/ScreenplayExtra.h"
#include "editor/format/FormatRow.h"

namespace bw {

// A screenplay element or extra in the popover's lists; the extras that the styler tints carry
// that tint behind their titles.
class ElementRow final : public FormatRow {
    Q_OBJECT

public:
    explicit ElementRow(ScreenplayElementStyle style, QWidget* parent = nullptr);
    explicit ElementRow(ScreenplayExtra extra, QWidget* parent = nullptr);

    static std::optional<QColor> tint(ScreenplayExtra extra);
};

} // namespace bw
