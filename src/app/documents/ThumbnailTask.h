#pragma once

#include "styling/theme/MarkdownTheme.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace bw {

class BundleAssets;

// Keeps a JPEG of an untitled or TextBundle document's first page in its bundle assets, ready for
// the next save. Any change of the text, the theme or the file restarts a pause; only after an
// undisturbed pause is the page rendered, on the GUI thread, so typing renders nothing. The text
// is known by its revision and read only to render, so that no copy of it is held meanwhile.
class ThumbnailTask : public QObject {
    Q_OBJECT

public:
    struct Inputs {
        // The revision of the text that the text source reads.
        quint64 revision = 0;
        MarkdownTheme theme;
        std::optional<QUrl> fileURL;
        bool screenplay = false;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    using Renderer = std::function<std::optional<QByteArray>(
        const QString& text, const std::optional<QUrl>& fileURL, const MarkdownTheme& theme)>;
    // The text as it is now.
    using TextSource = std::function<QString()>;

    static constexpr int defaultInterval = 1000;

    ThumbnailTask(
        std::shared_ptr<BundleAssets> assets, TextSource text, Renderer renderer, QObject* parent = nullptr);

    // The pause in milliseconds; a pause under way starts again with the new length.
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    // Whether a render waits for the pause to end.
    bool isWaiting() const { return m_timer.isActive(); }

    // A value unlike the last one cancels the waiting render and, for an eligible document, starts
    // the pause again.
    void setInputs(const Inputs& inputs);

    // Untitled or a TextBundle (the extension in any case), and no screenplay.
    static bool isEligible(const Inputs& inputs);

private:
    void render();

    std::shared_ptr<BundleAssets> m_assets;
    TextSource m_text;
    Renderer m_renderer;
    std::optional<Inputs> m_inputs;
    QTimer m_timer;
};

} // namespace bw
