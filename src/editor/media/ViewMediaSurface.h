/*
 * Adapts an EditorCoordinator to the MediaSurface interface, so that insertion code can read and
 * change the text without knowing the view. It holds no text or view of its own; each query is
 * answered from the coordinator's state at that moment.
 */
#pragma once

#include "editor/media/MediaSurface.h"

#include <functional>

namespace bw {

class EditorCoordinator;

// The coordinator's text view, document URL and pending media as media insertion sees them.
class ViewMediaSurface final : public MediaSurface {
public:
    ViewMediaSurface(EditorCoordinator& coordinator, std::function<void()> beep);

    bool hasTextView() const override;
    QString text() const override;
    TextRange selectedRange() const override;
    quint64 revision() const override;
    std::optional<std::vector<TextChange>> changesSince(quint64 revision) const override;
    void replace(TextRange range, const QString& replacement) override;
    QWidget* window() const override;
    void focusTextView() override;
    void beep() override;
    std::optional<QUrl> documentURL() const override;
    std::shared_ptr<BundleAssets> assets() const override;

private:
    // Held by reference and not owned: the coordinator must outlive this object.
    EditorCoordinator& m_coordinator;
    std::function<void()> m_beep;
};

} // namespace bw
