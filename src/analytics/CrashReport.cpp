/*
 * Reduces the text of a crash report to a flat map of strings. The first line and the rest are
 * parsed as two separate JSON objects; the header decides whether the report is accepted, and the
 * body supplies the exception and the frames. Missing or mistyped details are left out or replaced
 * by a placeholder, while a broken header or body rejects the whole report.
 */
#include "analytics/CrashReport.h"
#include "analytics/JsonInteger.h"

#include "analytics/UsageIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace bw {

namespace {

std::optional<QJsonObject> parseObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Anything but a string, a missing key included, adds no entry, so readers of the payload must
// expect absent keys.
void copyString(QMap<QString, QString>& payload, const QString& key, const QJsonValue& value)
{
    if (value.isString())
        payload.insert(key, value.toString());
}

// The index comes from the file, so it is checked against the array before use. The "?" keeps the
// frame's line in the payload when its image is unknown.
QString imageName(const QJsonArray& images, const QJsonValue& index)
{
    const auto position = jsonInteger(index);
    if (!position || *position < 0 || *position >= images.size())
        return QStringLiteral("?");
    const QJsonValue name = images.at(*position).toObject().value(QLatin1String("name"));
    return name.isString() ? name.toString() : QStringLiteral("?");
}

void addFrames(QMap<QString, QString>& payload, const QJsonObject& body)
{
    // Without a usable thread number the first thread is taken. A number outside the array leaves
    // the payload without frames.
    const qint64 crashed = jsonInteger(body.value(QLatin1String("faultingThread"))).value_or(0);
    const QJsonArray threads = body.value(QLatin1String("threads")).toArray();
    if (crashed < 0 || crashed >= threads.size())
        return;
    const QJsonValue frames = threads.at(crashed).toObject().value(QLatin1String("frames"));
    if (!frames.isArray())
        return;
    const QJsonArray frameList = frames.toArray();
    // All frames are checked before the first is inserted, so a malformed list adds none instead
    // of a partial stack.
    for (const QJsonValue& frame : frameList) {
        if (!frame.isObject())
            return;
    }
    const QJsonArray images = body.value(QLatin1String("usedImages")).toArray();
    for (qsizetype i = 0; i < std::min<qsizetype>(frameList.size(), CrashReport::maximumFrames); ++i) {
        const QJsonObject frame = frameList.at(i).toObject();
        // Gives for example "libfoo.so +4660 run", or "libfoo.so +4660" when the frame has no
        // symbol. The offset is decimal.
        QString text = imageName(images, frame.value(QLatin1String("imageIndex"))) + QStringLiteral(" +")
            + QString::number(jsonInteger(frame.value(QLatin1String("imageOffset"))).value_or(0));
        const QJsonValue symbol = frame.value(QLatin1String("symbol"));
        if (symbol.isString())
            text += QLatin1Char(' ') + symbol.toString();
        // Two digits keep the map's key order equal to the stack order: "crash.frame.02" sorts
        // before "crash.frame.10", which "crash.frame.2" would not.
        payload.insert(QString::asprintf("crash.frame.%02d", int(i)), text);
    }
}

} // namespace

std::optional<CrashReport> CrashReport::fromReportText(const QString& text)
{
    // Leading newlines are skipped so that the header is the first line with content. For
    // "\n{h}\n{b}" start is 1, lineEnd is 4 and the body begins at 5.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('\n'))
        ++start;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
    if (lineEnd < 0)
        return std::nullopt;
    const QString headerText = text.mid(start, lineEnd - start);
    const QString bodyText = text.mid(lineEnd + 1);
    if (headerText.trimmed().isEmpty() || bodyText.trimmed().isEmpty())
        return std::nullopt;

    const auto header = parseObject(headerText);
    if (!header || header->value(QLatin1String("bundleID")).toString() != UsageIdentity::bundleIdentifier
        || header->value(QLatin1String("bug_type")).toString() != QLatin1String("309"))
        return std::nullopt;
    const auto body = parseObject(bodyText);
    if (!body)
        return std::nullopt;

    CrashReport report;
    copyString(report.payload, QStringLiteral("crash.version"), header->value(QLatin1String("app_version")));
    copyString(report.payload, QStringLiteral("crash.build"), header->value(QLatin1String("build_version")));
    copyString(report.payload, QStringLiteral("crash.binary"), header->value(QLatin1String("slice_uuid")));
    const QJsonValue exception = body->value(QLatin1String("exception"));
    if (exception.isObject()) {
        copyString(report.payload, QStringLiteral("crash.type"), exception.toObject().value(QLatin1String("type")));
        copyString(report.payload, QStringLiteral("crash.signal"), exception.toObject().value(QLatin1String("signal")));
    }
    addFrames(report.payload, *body);
    return report;
}

} // namespace bw
