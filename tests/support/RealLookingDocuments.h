#pragma once

// Documents with one of every construct the styler knows, repeated with variations: for the tests
// and the fuzz target that edit them at random.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace bw::test {

// The lines joined by single line breaks, over and over until the text holds `length` characters:
// one Markdown paragraph, as a text pasted with a line per paragraph makes.
inline QString paragraphOfLines(const QStringList& lines, qsizetype length)
{
    QString paragraph;
    for (qsizetype i = 0; paragraph.size() < length; ++i)
        paragraph += lines.at(i % lines.size()) + QLatin1Char('\n');
    return paragraph;
}

// A document with one of every construct the styler knows, repeated with variations.
inline QString realLookingDocument(QRandomGenerator& random)
{
    const QStringList blocks{
        QStringLiteral("# Heading one\n"),
        QStringLiteral("## A *second* heading\n"),
        QStringLiteral("Setext title\n===\n"),
        QStringLiteral("Plain words with **bold**, *italic*, `code` and a [link](http://x.org/a \"t\").\n"),
        QStringLiteral("A line with ~~strike~~ and ==marked== text, \\*escaped\\* and &amp; entities.\nA lazy "
                       "second line with www.example.com in it.\n"),
        QStringLiteral("- first item\n- second **item**\n  - nested item\n- [ ] task\n- [x] done\n"),
        QStringLiteral("1. one\n2. two\n3. three\n"),
        QStringLiteral("> A quote with *emphasis*\n> over two lines\n"),
        QStringLiteral("> [!note] Callout\n> body text\n"),
        QStringLiteral("```swift\nlet x = 1 // comment\nprint(\"s\")\n```\n"),
        QStringLiteral("    indented code\n"),
        QStringLiteral("---\n"),
        QStringLiteral("***\n"),
        QStringLiteral("| a | b |\n|---|:-:|\n| 1 | **2** |\n"),
        QStringLiteral("Some math $x^2 + 1$ inline.\n"),
        QStringLiteral("$$\n\\frac{a}{b}\n$$\n"),
        QStringLiteral("![A picture](pictures/p.png)\n"),
        QStringLiteral("Text with a footnote[^1] and a [[Wiki Link]].\n"),
        QStringLiteral("[^1]: The note itself.\n"),
        QStringLiteral("<!-- a hidden comment -->\n"),
        QStringLiteral("<div>html</div>\n"),
        QStringLiteral("Café naïve — “quotes” 😀 emoji.\n"),
    };
    QString text;
    const int count = random.bounded(12, 30);
    for (int i = 0; i < count; ++i) {
        text += blocks.at(random.bounded(blocks.size()));
        text += random.bounded(5) == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
    }
    return text;
}

// A paragraph followed by a list, then tables, quotes and code one after another, as the corpus
// has them: an edit in the paragraph must not reparse or restyle the blocks past them.
inline QString paragraphBeforeListAndTables()
{
    return QStringLiteral("His come our years would where have she his. Were another he know.\n\n"
                          "Or **under** its came by against through into same.\n\n"
                          "You **on** men through we each man man before. Here most the do go great also over out "
                          "make then. Down **made that** those no any great same go.\n\n"
                          "1. old great on\n"
                          "2. you people might good about also great three well too when\n\n"
                          "| Has | Now | Men |\n| --- | --- | --- |\n| more | its | first |\n\n"
                          "> Just three because over see d\u00e9j\u00e0 world go can.\n"
                          "> Here **there its own** another other be were under after man can between.\n\n"
                          "| Than | Years |\n| --- | ---: |\n| a under same | all |\n\n"
                          "```swift\n    might = 525  # said my of\n```\n\n"
                          "| Way | People |\n| --- | :--- |\n| any up before | where there na\u00efve |\n\n"
                          "### Years When These State Now Off\n\n"
                          "> Were **same** has through into many what.\n\n"
                          "No good used people under more just and [being than](https://example.org/then).\n\n"
                          "An here but way r\u00e9sum\u00e9 be long most said they and through great.\n");
}

inline QString realLookingScreenplay(QRandomGenerator& random)
{
    const QStringList elements{
        QStringLiteral("INT. KITCHEN - NIGHT\n"),
        QStringLiteral("EXT. GARDEN - DAY\n"),
        QStringLiteral("Rain drums on the *window*. A kettle **screams**.\n"),
        QStringLiteral("MARY\nWhere were you?\n"),
        QStringLiteral("JOHN\n(quietly)\nOut.\n"),
        QStringLiteral("CUT TO:\n"),
        QStringLiteral("> THE END <\n"),
        QStringLiteral(".FLASHBACK\n"),
        QStringLiteral("[[A note to self]]\n"),
        QStringLiteral("/* boneyard */\n"),
        QStringLiteral("/* a boneyard\n\nMARY\nover groups */\n"),
        QStringLiteral("# Act One\n"),
        QStringLiteral("= A synopsis.\n"),
        QStringLiteral("===\n"),
        QStringLiteral("~Singing in the rain~\n"),
    };
    QString text = random.bounded(3) == 0 ? QStringLiteral("Title: The Test\nAuthor: Someone\n\n") : QString();
    const int count = random.bounded(10, 25);
    for (int i = 0; i < count; ++i)
        text += elements.at(random.bounded(elements.size())) + QStringLiteral("\n");
    return text;
}

} // namespace bw::test
