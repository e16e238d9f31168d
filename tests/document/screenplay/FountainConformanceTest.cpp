/*
 * Parses each fixture script under several line terminators and compares the described elements
 * with a single expected list. It then holds each element's range against the lines that
 * test::fountainLines splits by hand, so a parser that shifts by a unit under CR LF fails even
 * where the descriptions agree.
 */
#include "FountainDescription.h"
#include "support/TestOutput.h"

#include "document/screenplay/Screenplay.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bw;

namespace {

QString readFixture(const QString& path)
{
    QFile file(path);
    // ADD_FAILURE lets the function go on and return a value, which the ASSERT macros do not allow
    // here. An unreadable file therefore counts as a failure and yields empty text.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// GoogleTest prints std::string as readable text when a comparison fails.
std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& item : list)
        result.push_back(item.toStdString());
    return result;
}

} // namespace

// Each folder under fountain/ holds one element kind's input and its expected element list,
// checked under every line terminator: positions in the list are counted from line starts.
TEST(Screenplay, ConformsToFixturesUnderEveryLineEnding)
{
    const QDir root(test::fixturePath(QStringLiteral("fountain")));
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without this, a missing or empty folder would pass with nothing checked.
    ASSERT_FALSE(cases.isEmpty());
    const std::pair<const char*, QString> endings[] = {
        {"LF", QStringLiteral("\n")},
        {"CR LF", QStringLiteral("\r\n")},
        {"CR", QStringLiteral("\r")},
        {"U+2028", QString(QChar(0x2028))},
    };
    for (const QString& name : cases) {
        const QString input = readFixture(root.filePath(name + QStringLiteral("/input.fountain")));
        const QStringList expected = readFixture(root.filePath(name + QStringLiteral("/expected.txt")))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const auto& [endingName, ending] : endings) {
            SCOPED_TRACE(name.toStdString() + " with " + endingName);
            // The replacement works on a copy, because it changes the string in place and the next
            // terminator needs the "\n" of the input again.
            const QString text = QString(input).replace(QLatin1Char('\n'), ending);
            const Screenplay screenplay = Screenplay::parse(text);
            EXPECT_EQ(toStd(test::describe(screenplay, text)), toStd(expected));
            const std::vector<TextRange> lines = test::fountainLines(text);
            // The loop below indexes both lists by the same i, so unequal sizes must stop the test
            // first.
            ASSERT_EQ(screenplay.elements.size(), lines.size());
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(screenplay.elements[i].range, lines[i]) << "line " << i + 1;
        }
    }
}
