#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace bw {

// The update feed's one answer: a small JSON object naming the newest release and the page that
// describes it, {"version": "1.4.2", "url": "https://…"}.
struct ReleaseFeed {
    QString version;
    QUrl releasePage;

    // Nothing unless the text is such an object with a version of dot-separated numbers and an
    // absolute address.
    static std::optional<ReleaseFeed> parse(const QByteArray& json);

    // Whether `candidate` is a later version than `current`, component by component as numbers
    // ("0.10" is later than "0.9"; missing components count as 0). False when either is not a
    // version.
    static bool isNewer(const QString& candidate, const QString& current);
};

} // namespace bw
