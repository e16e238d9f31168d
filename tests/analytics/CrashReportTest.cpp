/*
 * Builds crash reports in memory and checks how they turn into a flat map of crash entries, or
 * into nothing. The helpers make a header and a body and join them as text, and the tests bend one
 * part at a time: the thread index, a frame's fields, the bundle or the JSON itself. The default
 * body has two threads, of which only the second, index 1, holds the frames passed in, so finding
 * those frames shows that this thread was chosen.
 */
#include "analytics/CrashReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace bw {
namespace {

QJsonObject header(const QString& bundle = QStringLiteral("com.osterlaine.brellonwick"),
    const QString& bugType = QStringLiteral("309"))
{
    return {{"bundleID", bundle}, {"bug_type", bugType}, {"app_version", "1.4"}, {"build_version", "212"},
        {"slice_uuid", "4c1f00aa"}};
}

// A frame's imageIndex points into usedImages: 0 is the program, 1 the Qt library.
QJsonObject body(const QJsonArray& frames, const QJsonValue& faultingThread = 1)
{
    return {{"exception", QJsonObject{{"type", "SEGV_MAPERR"}, {"signal", "SIGSEGV"}}},
        {"usedImages", QJsonArray{QJsonObject{{"name", "Brellonwick"}}, QJsonObject{{"name", "libQt6Core.so.6"}}}},
        {"threads", QJsonArray{QJsonObject{{"frames", QJsonArray{}}}, QJsonObject{{"frames", frames}}}},
        {"faultingThread", faultingThread}};
}

// The compact header stays on one line while the indented body spans many, so the parser has to
// take all that follows the header line as one object.
QString reportText(const QJsonObject& header, const QJsonObject& body, const QString& before = QString())
{
    return before + QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + QLatin1Char('\n')
        + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Indented));
}

// Even frames lie in image 0 and odd ones in image 1. Frame 11 has 11 % 2 = 1 and offset 1000 +
// 11, so it reads "libQt6Core.so.6 +1011".
QJsonArray manyFrames(int count)
{
    QJsonArray frames;
    for (int i = 0; i < count; ++i)
        frames.append(QJsonObject{{"imageIndex", i % 2}, {"imageOffset", 1000 + i}});
    return frames;
}

TEST(CrashReport, SummarisesVersionsExceptionAndFirstTwelveFrames)
{
    // Forty frames are more than the twelve kept, and the two leading line breaks must be skipped
    // to find the header.
    const auto report = CrashReport::fromReportText(reportText(header(), body(manyFrames(40)), QStringLiteral("\n\n")));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->payload.value("crash.version"), "1.4");
    EXPECT_EQ(report->payload.value("crash.build"), "212");
    EXPECT_EQ(report->payload.value("crash.binary"), "4c1f00aa");
    EXPECT_EQ(report->payload.value("crash.type"), "SEGV_MAPERR");
    EXPECT_EQ(report->payload.value("crash.signal"), "SIGSEGV");
    EXPECT_EQ(report->payload.value("crash.frame.00"), "Brellonwick +1000");
    EXPECT_EQ(report->payload.value("crash.frame.11"), "libQt6Core.so.6 +1011");
    EXPECT_FALSE(report->payload.contains("crash.frame.12"));
    // Five entries besides the twelve frames; an unexpected extra key would show here.
    EXPECT_EQ(report->payload.size(), 5 + 12);
}

TEST(CrashReport, FormatsFramesWithFallbacks)
{
    // In turn: an index past the two images, a missing offset, a symbol to append, and values of
    // the wrong kind (text as index, a fraction as offset), which count as missing.
    const QJsonArray frames{
        QJsonObject{{"imageIndex", 7}, {"imageOffset", 16}},
        QJsonObject{{"imageIndex", 0}},
        QJsonObject{{"imageIndex", 1}, {"imageOffset", 42}, {"symbol", "QObject::event"}},
        QJsonObject{{"imageIndex", "0"}, {"imageOffset", 1.5}},
    };
    const auto report = CrashReport::fromReportText(reportText(header(), body(frames)));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->payload.value("crash.frame.00"), "? +16");
    EXPECT_EQ(report->payload.value("crash.frame.01"), "Brellonwick +0");
    EXPECT_EQ(report->payload.value("crash.frame.02"), "libQt6Core.so.6 +42 QObject::event");
    EXPECT_EQ(report->payload.value("crash.frame.03"), "? +0");
}

TEST(CrashReport, CrashedThreadChoice)
{
    struct Case {
        const char* name;
        QJsonValue faultingThread;
        QString firstFrame;
    };
    // For -1 and 5 a report is still made, but without a first frame: value() gives a null string
    // for the absent key, which equals the expected QString().
    const Case cases[] = {
        {"given", 1, "Brellonwick +1000"},
        {"not an integer falls back to the first thread", "1", QString()},
        {"negative", -1, QString()},
        {"beyond the threads", 5, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject content = body(manyFrames(3), c.faultingThread);
        // Thread 0 has no frames in body(), so falling back to it would look like finding no
        // thread. A frame of its own makes the fallback visible.
        if (c.faultingThread.isString()) {
            QJsonArray threads = content.value("threads").toArray();
            threads[0] = QJsonObject{{"frames", QJsonArray{QJsonObject{{"imageIndex", 1}, {"imageOffset", 8}}}}};
            // toArray() gave a copy, so the changed array has to be put back.
            content.insert("threads", threads);
        }
        const auto report = CrashReport::fromReportText(reportText(header(), content));
        ASSERT_TRUE(report);
        const QString expected = c.faultingThread.isString() ? QStringLiteral("libQt6Core.so.6 +8") : c.firstFrame;
        EXPECT_EQ(report->payload.value("crash.frame.00"), expected);
    }
}

TEST(CrashReport, RefusesWhatIsNotACrashOfThisApplication)
{
    const QString goodBody = QString::fromUtf8(QJsonDocument(body(manyFrames(2))).toJson(QJsonDocument::Compact));
    const QString goodHeader = QString::fromUtf8(QJsonDocument(header()).toJson(QJsonDocument::Compact));
    // In turn: another bundle, another bug type, no body, a blank body, a body cut short, an array
    // as body, a header that is not JSON, and an empty text.
    const QString cases[] = {
        reportText(header(QStringLiteral("org.example.other")), body(manyFrames(2))),
        reportText(header(QStringLiteral("com.osterlaine.brellonwick"), QStringLiteral("288")), body(manyFrames(2))),
        goodHeader,
        goodHeader + QStringLiteral("\n   \n"),
        goodHeader + QStringLiteral("\n{\"exception\":"),
        goodHeader + QStringLiteral("\n[1, 2]"),
        QStringLiteral("not json\n") + goodBody,
        QString(),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(CrashReport::fromReportText(text).has_value());
    }
}

} // namespace
} // namespace bw
