#pragma once

#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace bw {

// What the coordinator lets its link and comment editors reach of the editor: the text, the
// selection, one undoable change, where a range stands on screen and the view's widget.
class EditingSurface {
public:
    virtual ~EditingSurface() = default;

    // False once the view is gone; nothing else then answers.
    virtual bool hasView() const = 0;
    virtual QString text() const = 0;
    virtual TextRange selection() const = 0;
    virtual void setSelection(TextRange selection) = 0;
    // One undoable change.
    virtual void apply(const ProposedChange& edit) = 0;
    // The range's rectangle in global coordinates, at least 1 wide; none while it is not laid out.
    virtual std::optional<QRect> globalRect(TextRange range) const = 0;
    // What popups are parented to.
    virtual QWidget* widget() const = 0;
    // The link the styling put on the character, as written.
    virtual std::optional<QString> linkAt(qsizetype index) const = 0;
    virtual bool isScreenplay() const = 0;
    virtual void beep() = 0;
};

} // namespace bw
