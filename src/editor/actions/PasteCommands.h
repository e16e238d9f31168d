#pragma once

#include <QObject>

class QAction;

namespace bw {

// The Edit menu's "Paste and Match Style": the first responder pastes the clipboard's plain text.
// It stays enabled during a sprint; the text view refuses the paste when the sprint blocks pasting.
class PasteCommands final : public QObject {
    Q_OBJECT

public:
    explicit PasteCommands(QObject* parent = nullptr);

    QAction& pasteAndMatchStyle() const { return *m_pasteAndMatchStyle; }

private:
    QAction* m_pasteAndMatchStyle;
};

} // namespace bw
