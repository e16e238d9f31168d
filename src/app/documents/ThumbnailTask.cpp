/*
 * Renders a document's page into its assets once its inputs have rested, through a single-shot
 * timer that setInputs() restarts.
 */
#include "app/documents/ThumbnailTask.h"

#include "document/files/BundleAssets.h"

#include <QFileInfo>

namespace bw {

ThumbnailTask::ThumbnailTask(std::shared_ptr<BundleAssets> assets, TextSource text, Renderer renderer, QObject* parent)
    : QObject(parent)
    , m_assets(std::move(assets))
    , m_text(std::move(text))
    , m_renderer(std::move(renderer))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &ThumbnailTask::render);
}

bool ThumbnailTask::isEligible(const Inputs& inputs)
{
    if (inputs.screenplay)
        return false;
    return !inputs.fileURL
        || QFileInfo(inputs.fileURL->path()).suffix().toLower() == QLatin1String("textbundle");
}

void ThumbnailTask::setInputs(const Inputs& inputs)
{
    // Equal inputs leave a running pause alone; restarting it for them could put the render off
    // again and again.
    if (m_inputs == inputs)
        return;
    m_inputs = inputs;
    // Stopped before the eligibility test, so that a document turned ineligible has no render left
    // waiting.
    m_timer.stop();
    if (isEligible(inputs))
        m_timer.start();
}

void ThumbnailTask::render()
{
    if (!m_inputs)
        return;
    m_assets->setPage(m_renderer(m_text(), m_inputs->fileURL, m_inputs->theme));
}

} // namespace bw
