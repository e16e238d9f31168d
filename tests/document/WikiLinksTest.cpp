/*
 * Checks how wiki links such as [[Note#Heading|words]] are found in text, exported as Markdown
 * links, carried in URLs, completed at the caret and resolved to documents on disk. Positions are
 * TextRange values of location and length, counted in QString units from the start of the text.
 * The text tests run tables of cases through the static functions of WikiLinks and stream the
 * input into the message, so a failing row names itself. The tests of offered and resolved names
 * build real folders; where recent documents matter, a second folder supplies them.
 */
#include "document/WikiLinks.h"

#include "document/files/FolderIndex.h"
#include "support/DocumentTestSupport.h"

using namespace bw;
using bw::test::Folder;

namespace {

// Searches the whole text, so only a test about the range itself needs to call WikiLinks::links
// directly. With no second argument nothing is avoided.
std::vector<WikiLinks::Link> linksIn(const QString& text, const std::vector<TextRange>& avoiding = {})
{
    return WikiLinks::links(text, {0, text.size()}, avoiding);
}

} // namespace

TEST(WikiLinks, FindsLinksWithTheirParts)
{
    using Link = WikiLinks::Link;
    // An expected link lists the whole link, the target, the heading and the shown words. The
    // heading range takes in its "#": in the second row {11, 5} is "#Plot", while {17, 8} starts
    // after the bar. That is why a bare "#" gives a range of length 1 and not an empty one.
    const struct {
        const char* text;
        std::vector<Link> expected;
    } cases[] = {
        {"[[Ideas]]", {{{0, 9}, {2, 5}, std::nullopt, std::nullopt}}},
        {"see [[Ideas#Plot|the plot]].", {{{4, 23}, {6, 5}, TextRange{11, 5}, TextRange{17, 8}}}},
        // Further bars and "#" signs belong to the shown words.
        {"[[a|b|c#d]]", {{{0, 11}, {2, 1}, std::nullopt, TextRange{4, 5}}}},
        // A bare "#" is an empty heading.
        {"[[a#]]", {{{0, 6}, {2, 1}, TextRange{3, 1}, std::nullopt}}},
        {"x[[a]] [[b]]", {{{1, 5}, {3, 1}, std::nullopt, std::nullopt}, {{7, 5}, {9, 1}, std::nullopt, std::nullopt}}},
        // A picture embed, a heading alone, a line break, an empty name.
        {"![[photo]]", {}},
        {"[[#Plot]]", {}},
        {"[[Ide\nas]]", {}},
        {"[[]]", {}},
        {"[[a|]]", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linksIn(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(WikiLinks, SearchesOnlyTheRangeAndSkipsAvoidedRanges)
{
    // The links start at 0, 7 and 14, five units each. All three are found when nothing is
    // avoided: backticks mean nothing to the search, so the caller has to pass the code ranges.
    const QString text = QStringLiteral("[[a]] `[[b]]` [[c]]");
    ASSERT_EQ(linksIn(text).size(), 3u);
    // Sharing one unit with a code range drops a link; touching it does not.
    const std::vector<WikiLinks::Link> found = linksIn(text, {{4, 10}});
    // {4, 10} covers units 4 to 13. It takes the last bracket of the first link and all of the
    // second, and stops just before the third at 14.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].full, (TextRange{14, 5}));
    const std::vector<WikiLinks::Link> touching = linksIn(text, {{5, 9}});
    // {5, 9} also ends at unit 13 but starts where the first link has ended, so only the middle
    // link is lost.
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(touching[1].full, (TextRange{14, 5}));

    // {6, 7} covers units 6 to 12, the code span with its backticks. The target is still reported
    // at 9, counted from the start of the text and not from the start of the range.
    const std::vector<WikiLinks::Link> inRange = WikiLinks::links(text, {6, 7}, {});
    ASSERT_EQ(inRange.size(), 1u);
    EXPECT_EQ(inRange[0].target, (TextRange{9, 1}));
}

TEST(WikiLinks, RewritesLinksAsMarkdownLinksForExport)
{
    // Without shown words the label is the name with its heading, while the destination drops the
    // heading. ".md" is added unless the name already ends in a document extension, in any letter
    // case: "chapter.2" becomes "chapter.2.md", but "Old.MARKDOWN" stays as it is.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[[My Note]]", "[My Note](My%20Note.md)"},
        {"[[Note#Intro|see intro]]", "[see intro](Note.md)"},
        {"[[Note#Intro]]", "[Note#Intro](Note.md)"},
        {"[[list.txt]] [[chapter.2]] [[Old.MARKDOWN]]",
            "[list.txt](list.txt) [chapter.2](chapter.2.md) [Old.MARKDOWN](Old.MARKDOWN)"},
        // The name is trimmed for the destination, the label keeps what was written.
        {"a [[ Spaced ]] b", "a [ Spaced ](Spaced.md) b"},
        {"[[Café %1]]", "[Café %1](Caf%C3%A9%20%251.md)"},
        {"`[[code]]` [[x]]", "`[[code]]` [x](x.md)"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // One row starts with a backtick, and its code span of 8 link units and 2 backticks is
        // exactly {0, 10}. The avoided span must be copied to the output unchanged, not dropped.
        const std::vector<TextRange> code
            = text.startsWith(u'`') ? std::vector<TextRange>{{0, 10}} : std::vector<TextRange>{};
        EXPECT_EQ(WikiLinks::markdownLinks(text, code), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(WikiLinks, CarriesTheNameInALinkUrl)
{
    // White space around the name, tabs included, is cut before encoding; the space inside it
    // becomes %20.
    EXPECT_EQ(WikiLinks::url(QStringLiteral(" My Note\t")), QStringLiteral("brellonwick-wiki:My%20Note"));
    // These names hold characters that have a meaning of their own in a URL, or none at all: "%",
    // ":", "?", "/" and a letter outside ASCII. Each must come back from name() exactly as it went
    // in.
    for (const char* name : {"My Note", "100% sure", "a:b?c", "Café", "sub/Note"}) {
        const std::optional<QString> roundTrip = WikiLinks::url(QString::fromUtf8(name));
        // Stops the test here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(roundTrip) << name;
        EXPECT_EQ(WikiLinks::name(*roundTrip), QString::fromUtf8(name)) << name;
    }
    // A path that would read as a host makes no URL.
    EXPECT_EQ(WikiLinks::url(QStringLiteral("//x")), std::nullopt);
}

TEST(WikiLinks, ReadsTheNameOnlyFromItsOwnScheme)
{
    // The whole scheme has to match and be followed by a colon, so neither "brellonwick-wikis:"
    // nor the bare word counts. QUrl turns a scheme into lower case as it parses, so the letter
    // case can only be told from the string itself.
    const struct {
        const char* link;
        std::optional<QString> name;
    } cases[] = {
        {"brellonwick-wiki:Foo", QStringLiteral("Foo")},
        {"brellonwick-wiki:My%20Note", QStringLiteral("My Note")},
        {"brellonwick-wiki:sub/Note", QStringLiteral("sub/Note")},
        // The scheme's letter case counts.
        {"BRELLONWICK-WIKI:Foo", std::nullopt},
        {"Brellonwick-Wiki:Foo", std::nullopt},
        {"brellonwick-wikis:Foo", std::nullopt},
        {"brellonwick-wiki", std::nullopt},
        {"https://example.com/My%20Note", std::nullopt},
        {"file:///tmp/x.md", std::nullopt},
        {"Foo", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WikiLinks::name(QString::fromUtf8(c.link)), c.name) << c.link;
}

TEST(WikiLinks, FindsTheUnfinishedNameBeforeTheCaret)
{
    // Only the text before the caret is read: with the caret at 8, "see [[Ide" gives the two units
    // "Id". An empty range right after the brackets is a result of its own, different from none. A
    // bar or "#" ends the name being typed, and a caret past the end of the text, 4 in "[[a",
    // finds nothing.
    const struct {
        const char* text;
        qsizetype caret;
        std::optional<TextRange> expected;
    } cases[] = {
        {"see [[", 6, TextRange{6, 0}},
        {"see [[Ide", 9, TextRange{6, 3}},
        {"see [[Ide", 8, TextRange{6, 2}},
        {"[[a]] [[b", 9, TextRange{8, 1}},
        {"see ![[", 7, std::nullopt},
        {"[[a]] b", 7, std::nullopt},
        {"[[a|b", 5, std::nullopt},
        {"[[a#b", 5, std::nullopt},
        // Only the caret's line counts.
        {"[[a\nb", 5, std::nullopt},
        {"[[a", 4, std::nullopt},
        {"[", 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WikiLinks::partial(QString::fromUtf8(c.text), c.caret), c.expected) << c.text << " at " << c.caret;
}

TEST(WikiLinks, OrdersMatchesPrefixFirstInFinderOrder)
{
    // "re" starts "Readme" and both reports but sits inside "Are", so "Are" comes last although it
    // is first in the alphabet. Numbers compare by value, which puts "report 2" before "report
    // 10". "Notes" has no "re" and is left out.
    const QStringList names{QStringLiteral("Readme"), QStringLiteral("Are"), QStringLiteral("report 10"),
        QStringLiteral("report 2"), QStringLiteral("Notes")};
    // The space before "re" is ignored.
    EXPECT_EQ(WikiLinks::matching(QStringLiteral(" re"), names),
        (QStringList{
            QStringLiteral("Readme"), QStringLiteral("report 2"), QStringLiteral("report 10"), QStringLiteral("Are")}));
    EXPECT_EQ(WikiLinks::matching(QStringLiteral("RE"), names),
        (QStringList{
            QStringLiteral("Readme"), QStringLiteral("report 2"), QStringLiteral("report 10"), QStringLiteral("Are")}));
    // An empty query matches every name, so no prefix group forms and the list is in plain order.
    EXPECT_EQ(WikiLinks::matching(QString(), names),
        (QStringList{QStringLiteral("Are"), QStringLiteral("Notes"), QStringLiteral("Readme"),
            QStringLiteral("report 2"), QStringLiteral("report 10")}));
    EXPECT_EQ(WikiLinks::matching(QStringLiteral("xyz"), names), QStringList());
}

TEST(WikiLinks, OffersFolderDocumentsThenRecentOnesOnceEach)
{
    // In this folder only the two "ideas" files can be offered: Notes.md is the current document,
    // photo.png is no document and .Hidden.md is hidden. The two differ only in letter case and
    // extension, so they make one name.
    Folder folder;
    const QUrl notes = folder.touch(QStringLiteral("Notes.md"));
    folder.touch(QStringLiteral("ideas.txt"));
    folder.touch(QStringLiteral("Ideas.markdown"));
    folder.touch(QStringLiteral("photo.png"));
    folder.touch(QStringLiteral(".Hidden.md"));
    Folder elsewhere;
    // "IDEAS" repeats a name from the folder and "notes" is the current document's own name, so
    // both drop out while "Plan" and "Later" stay in the order of the list.
    const QList<QUrl> recent{elsewhere.touch(QStringLiteral("IDEAS.md")),
        elsewhere.url(QStringLiteral("Plan.textbundle")), elsewhere.url(QStringLiteral("notes.md")),
        elsewhere.url(QStringLiteral("Later.txt"))};

    // Which of the two "ideas" files the listing gives first is not fixed, and the first one
    // decides the spelling offered. The expected spelling is therefore read from the shared index.
    QString firstIdea;
    for (const QUrl& file : FolderIndex::shared().files(folder.url())) {
        if (file.fileName().startsWith(u"ideas", Qt::CaseInsensitive)) {
            firstIdea = QFileInfo(file.fileName()).completeBaseName();
            break;
        }
    }
    EXPECT_EQ(
        WikiLinks::names(notes, recent), (QStringList{firstIdea, QStringLiteral("Plan"), QStringLiteral("Later")}));

    // An untitled document has no folder and no name of its own.
    EXPECT_EQ(WikiLinks::names(QUrl(), recent),
        (QStringList{
            QStringLiteral("IDEAS"), QStringLiteral("Plan"), QStringLiteral("notes"), QStringLiteral("Later")}));
}

TEST(WikiLinks, ResolvesInTheFolderThenAmongRecentDocuments)
{
    Folder folder;
    const QUrl current = folder.touch(QStringLiteral("Current.md"));
    const QUrl ideasTxt = folder.touch(QStringLiteral("Ideas.txt"));
    const QUrl ideasMd = folder.touch(QStringLiteral("Ideas.md"));
    folder.touch(QStringLiteral("Plan.textbundle/text.md"));
    Folder elsewhere;
    const QUrl recentDraft = elsewhere.touch(QStringLiteral("Draft.fountain"));
    const QUrl recentIdeas = elsewhere.touch(QStringLiteral("Ideas.md"));
    const QList<QUrl> recent{recentDraft, recentIdeas};

    // Ideas.md is taken before Ideas.txt, and before the Ideas.md among the recent documents.
    // Writing the extension, as in the next check, picks the other file.
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral("Ideas"), current, recent), ideasMd);
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral(" Ideas.txt "), current, recent), ideasTxt);
    // A bundle resolves to its folder, not to the text file inside it.
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral("Plan"), current, recent),
        QUrl::fromLocalFile(folder.path(QStringLiteral("Plan.textbundle"))));
    // The folder has no such name, so the recent list is searched, ignoring letter case.
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral("draft"), current, recent), recentDraft);
    // Without a current document there is no folder to look in, and only the recent list is left.
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral("Ideas"), QUrl(), recent), recentIdeas);
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral("Missing"), current, recent), std::nullopt);
    EXPECT_EQ(WikiLinks::resolve(QStringLiteral(" \t"), current, recent), std::nullopt);
}

TEST(WikiLinks, ResolvesNamesInsideTheFolderAndRefusesThoseThatLeaveIt)
{
    Folder root;
    // A real file sits one level above the notes folder, so a name that climbed out would find it.
    // The empty results below thus come from refusing the name, not from a missing file.
    root.touch(QStringLiteral("secret.md"));
    const QUrl inner = root.touch(QStringLiteral("notes/sub/inner.md"));
    // "~home.md" is what the name "~home" would become with its extension, and "...md" is what
    // ".." would become. Both exist, so these names too can only fail by being refused.
    root.touch(QStringLiteral("notes/~home.md"));
    root.touch(QStringLiteral("notes/...md"));
    const QUrl current = root.touch(QStringLiteral("notes/Current.md"));
    const QString folder = root.path(QStringLiteral("notes"));

    // Safe and found are separate answers: "a..b" and "home~" are allowed, since their dots and
    // tilde are not a whole component or a leading tilde, but no such file exists.
    const struct {
        QString name;
        bool safe;
        std::optional<QUrl> resolved;
    } cases[] = {
        {QStringLiteral("sub/inner"), true, inner},
        {QStringLiteral("sub/inner.md"), true, inner},
        {QStringLiteral("a..b"), true, std::nullopt},
        {QStringLiteral("home~"), true, std::nullopt},
        {QStringLiteral("../secret"), false, std::nullopt},
        {QStringLiteral("../secret.md"), false, std::nullopt},
        {QStringLiteral("sub/../../secret"), false, std::nullopt},
        // A ".." component is refused even where it would come back inside.
        {QStringLiteral("sub/../Current"), false, std::nullopt},
        {QStringLiteral(".."), false, std::nullopt},
        {root.path(QStringLiteral("secret")), false, std::nullopt},
        {QStringLiteral("~home"), false, std::nullopt},
        {QStringLiteral("~/secret"), false, std::nullopt},
        {QStringLiteral("sub") + QChar(0) + QStringLiteral("inner"), false, std::nullopt},
        {QStringLiteral(" ../secret"), false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The zero character is shown as "0" in the message only; the checks get the real name.
        const QString printable = QString(c.name).replace(QChar(0), u'0');
        // isSafeName gets the trimmed name and resolve the raw one, so " ../secret" also shows
        // that a leading space does not hide the "..".
        EXPECT_EQ(WikiLinks::isSafeName(c.name.trimmed(), folder), c.safe) << printable.toStdString();
        EXPECT_EQ(WikiLinks::resolve(c.name, current, {}), c.resolved) << printable.toStdString();
    }
    // The folder may be the root of the file system.
    EXPECT_TRUE(WikiLinks::isSafeName(QStringLiteral("sub/Note"), QStringLiteral("/")));
    // Above the root there is nothing to reach, yet the ".." component alone is enough to refuse
    // the name.
    EXPECT_FALSE(WikiLinks::isSafeName(QStringLiteral("../Note"), QStringLiteral("/")));
}
