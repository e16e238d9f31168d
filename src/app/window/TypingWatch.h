#pragma once

#include <QObject>
#include <QPointF>

class QKeyEvent;
class QWidget;
class QWindow;

namespace bw {

// One application-wide look at real input: key presses and mouse moves as they arrive at a
// top-level window, before they propagate through its widgets, so each counts once; and
// input-method commits, which go straight to the focused object.
class TypingWatch final : public QObject {
    Q_OBJECT

public:
    // Installed on the application when first asked for.
    static TypingWatch& shared();

    // A key press that types: no Ctrl or Meta, no Alt unless it produces a character other than
    // the key's own (AltGr characters do), no modifier key alone, no Tab in an open popup.
    static bool typesText(const QKeyEvent& event);
    // Widgets whose typing is a field's, not writing: line edits (the find field included), spin
    // boxes and editable combo boxes.
    static bool isFieldEditor(const QWidget* widget);

signals:
    // The window is nullptr for an input-method commit whose target has no window.
    void typed(QWindow* window);
    void mouseMoved(QWindow* window, QPointF position);

private:
    TypingWatch();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace bw
