#pragma once

#include "canvas/PageMarker.h"
#include "document/screenplay/Screenplay.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace bw {

class MarkdownDocument;
class MarkdownTextView;

// Where each printed page of a screenplay begins, for the text view's markers. Paging a long
// screenplay takes a while, so it runs on another thread, after a pause in typing, on copies of
// the screenplay and the text. At most one pagination runs at a time: a newer request waits for
// it, and only the newest request's result reaches the view.
class PageMarkers final : public QObject {
    Q_OBJECT

public:
    using Paginate
        = std::function<std::vector<PageMarker>(const Screenplay& screenplay, const QString& text, int linesPerPage)>;

    static constexpr int pauseMilliseconds = 250;

    // By default the screenplay is paged as it prints, on the locale's paper.
    explicit PageMarkers(Paginate paginate = {}, QObject* parent = nullptr);
    ~PageMarkers() override;

    // After every restyle. Returns at once; the markers arrive later. The first request of an
    // editor is paged without the pause.
    void update(const MarkdownDocument& document);
    // The view the markers are shown in; none shows them nowhere.
    void attach(MarkdownTextView* view);
    // Another pause after an edit; one running waits the new one from now.
    void setPauseMilliseconds(int milliseconds) { m_pause.setInterval(milliseconds); }
    // Ends the pause after an edit now, as when it runs out.
    void endPause();
    // The paper the document will print on. True when it changed: the next update pages again.
    bool setPaper(const QPageSize& paper);
    const QPageSize& paper() const { return m_paper; }

    static std::vector<PageMarker> paginate(const Screenplay& screenplay, const QString& text, int linesPerPage);
    // Letter where the measurement system is the US one, A4 elsewhere.
    static QPageSize localePaper(QLocale::MeasurementSystem measurement = QLocale::system().measurementSystem());

signals:
    // The view's markers changed and it was marked for redisplay.
    void markersChanged();

private:
    struct Request {
        Screenplay screenplay;
        QString text;
        int linesPerPage = 0;
        quint64 generation = 0;
    };
    struct Result {
        std::vector<PageMarker> markers;
        quint64 generation = 0;
    };

    void startIfIdle();
    void finished();
    void show(const std::vector<PageMarker>& markers);

    Paginate m_paginate;
    QPageSize m_paper = localePaper();
    QPointer<MarkdownTextView> m_view;
    // The text whose page starts were last asked for.
    std::optional<QString> m_pagedText;
    // A text waits for the pause after an edit, or for the pagination running before it.
    std::optional<Request> m_waiting;
    // Until its result is handled on this thread, not only until the worker returns.
    bool m_paginating = false;
    // Raised by every request and by a document that is no screenplay: a result of an older
    // generation is dropped.
    quint64 m_generation = 0;
    QTimer m_pause;
    QFutureWatcher<Result> m_running;
};

} // namespace bw
