/*
 * Declares the adapter that lets code written against the editing surface interface work on a
 * coordinator's view without knowing the coordinator.
 */
#pragma once

#include "editor/coordinator/EditingSurface.h"

namespace bw {

class EditorCoordinator;

// The editing surface of a coordinator's text view.
class CoordinatorSurface final : public EditingSurface {
public:
    explicit CoordinatorSurface(EditorCoordinator& coordinator);

    bool hasView() const override;
    QString text() const override;
    TextRange selection() const override;
    void setSelection(TextRange selection) override;
    void apply(const ProposedChange& edit) override;
    std::optional<QRect> globalRect(TextRange range) const override;
    QWidget* widget() const override;
    std::optional<QString> linkAt(qsizetype index) const override;
    bool isScreenplay() const override;
    void beep() override;

private:
    // Held by reference and not owned: the coordinator must outlive this object.
    EditorCoordinator& m_coordinator;
};

} // namespace bw
