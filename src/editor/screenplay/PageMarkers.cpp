/*
 * Turns a changed screenplay into page markers. update() puts the newest request in a single
 * waiting slot, startIfIdle() moves it to a pool thread once the pause is over and no run is
 * going, and finished() shows the result. The slot, flag and generation are touched only on this
 * object's thread, so they need no lock.
 */
#include "editor/screenplay/PageMarkers.h"

#include "document/markdown/MarkdownDocument.h"
#include "editor/view/MarkdownTextView.h"
#include "export/screenplay/ScreenplayPages.h"
#include "export/screenplay/ScreenplayPrinting.h"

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

std::vector<PageMarker> PageMarkers::paginate(const Screenplay& screenplay, const QString& text, int linesPerPage)
{
    ScreenplayPages::Layout layout;
    layout.linesPerPage = linesPerPage;
    const ScreenplayPages pages(screenplay, text, layout);
    std::vector<PageMarker> markers;
    for (const ScreenplayPages::PageStart& start : pages.pageStarts())
        markers.push_back({start.location, start.number, start.isForced});
    return markers;
}

QPageSize PageMarkers::localePaper(QLocale::MeasurementSystem measurement)
{
    return QPageSize(measurement == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

bool PageMarkers::setPaper(const QPageSize& paper)
{
    if (paper.isEquivalentTo(m_paper))
        return false;
    m_paper = paper;
    // Forgetting the paged text makes the next update() page again even if the text is the same,
    // and without the pause, since it then counts as a first request.
    m_pagedText.reset();
    return true;
}

void PageMarkers::attach(MarkdownTextView* view)
{
    m_view = view;
}

void PageMarkers::update(const MarkdownDocument& document)
{
    if (!document.screenplay()) {
        // Whatever is waiting or running belongs to another kind of document now.
        ++m_generation;
        m_waiting.reset();
        m_pause.stop();
        show({});
        return;
    }
    // A restyle that left the text alone ends here, without a new request or a restarted pause.
    if (m_pagedText == document.text())
        return;
    // Read before m_pagedText is assigned below, which would make it false every time.
    const bool first = !m_pagedText;
    m_pagedText = document.text();
    const int lines = ScreenplayPrinting::linesPerPage(m_paper.size(QPageSize::Point).height());
    // Replaces a request still waiting, so edits in quick succession cost one pagination after the
    // last of them.
    m_waiting = Request{*document.screenplay(), document.text(), lines, ++m_generation};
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
    // When a run is going, the request stays in its slot and finished() comes back for it.
    if (m_paginating || !m_waiting)
        return;
    Request request = std::move(*m_waiting);
    m_waiting.reset();
    m_paginating = true;
    // The task captures copies and not this object, so it can outlive it.
    m_running.setFuture(QtConcurrent::run([paginate = m_paginate, request = std::move(request)] {
        return Result{paginate(request.screenplay, request.text, request.linesPerPage), request.generation};
    }));
}

void PageMarkers::finished()
{
    m_paginating = false;
    const Result result = m_running.result();
    // If generation 3 was running when an edit made generation 4, the result of 3 is dropped here
    // and the markers of 4 follow later.
    if (result.generation == m_generation)
        show(result.markers);
    // A newer request that waited for this one starts now, unless its pause is still running.
    if (!m_pause.isActive())
        startIfIdle();
}

void PageMarkers::show(const std::vector<PageMarker>& markers)
{
    // Equal markers cause no repaint and no signal, as when an edit moves no page start.
    if (!m_view || m_view->canvas().pageMarkers == markers)
        return;
    m_view->canvas().pageMarkers = markers;
    m_view->viewport()->update();
    emit markersChanged();
}

} // namespace bw
