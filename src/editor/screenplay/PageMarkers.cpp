#include "editor/screenplay/PageMarkers.h"

#include "document/markdown/MarkdownDocument.h"
#include "editor/view/MarkdownTextView.h"
#include "export/screenplay/ScreenplayPages.h"

#include <QtConcurrent/QtConcurrentRun>

namespace bw {

PageMarkers::PageMarkers(Paginate paginate, QObject* parent)
    : QObject(parent)
    , m_paginate(paginate ? std::move(paginate) : Paginate(&PageMarkers::paginate))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMilliseconds);
    connect(&m_pause, &QTimer::timeout, this, &PageMarkers::startIfIdle);
    connect(&m_running, &QFutureWatcher<Result>::finished, this, &PageMarkers::finished);
}

// A pagination still running finishes on its own thread with its copies; nothing is stored.
PageMarkers::~PageMarkers() = default;

std::vector<PageMarker> PageMarkers::paginate(const Screenplay& screenplay, const QString& text)
{
    // The editor's markers follow the printed pages at the default layout.
    const ScreenplayPages pages(screenplay, text, ScreenplayPages::Layout{});
    std::vector<PageMarker> markers;
    for (const ScreenplayPages::PageStart& start : pages.pageStarts())
        markers.push_back({start.location, start.number, start.isForced});
    return markers;
}

void PageMarkers::update(const MarkdownDocument& document, MarkdownTextView* view)
{
    m_view = view;
    if (!document.screenplay()) {
        // Whatever is waiting or running belongs to another kind of document now.
        ++m_generation;
        m_waiting.reset();
        m_pause.stop();
        show({});
        return;
    }
    if (m_pagedText == document.text())
        return;
    const bool first = !m_pagedText;
    m_pagedText = document.text();
    m_waiting = Request{*document.screenplay(), document.text(), ++m_generation};
    if (first)
        startIfIdle();
    else
        m_pause.start();
}

void PageMarkers::endPause()
{
    m_pause.stop();
    startIfIdle();
}

void PageMarkers::startIfIdle()
{
    if (m_paginating || !m_waiting)
        return;
    Request request = std::move(*m_waiting);
    m_waiting.reset();
    m_paginating = true;
    m_running.setFuture(QtConcurrent::run([paginate = m_paginate, request = std::move(request)] {
        return Result{paginate(request.screenplay, request.text), request.generation};
    }));
}

void PageMarkers::finished()
{
    m_paginating = false;
    const Result result = m_running.result();
    if (result.generation == m_generation)
        show(result.markers);
    // A newer request that waited for this one starts now, unless its pause is still running.
    if (!m_pause.isActive())
        startIfIdle();
}

void PageMarkers::show(const std::vector<PageMarker>& markers)
{
    if (!m_view || m_view->canvas().pageMarkers == markers)
        return;
    m_view->canvas().pageMarkers = markers;
    m_view->viewport()->update();
    emit markersChanged();
}

} // namespace bw
