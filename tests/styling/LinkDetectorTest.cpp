/*
 * Tests the search for web addresses in plain text. Each row lists the links expected from one
 * string, both as written and as the URL they open; an empty list means that nothing may be found.
 */
#include "styling/LinkDetector.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct Expected {
    QString address;
    QString url;
};

std::vector<Expected> detect(const QString& text)
{
    std::vector<Expected> found;
    for (const auto& link : LinkDetector::links(text, {0, text.size()}))
        found.push_back({text.mid(link.range.location, link.range.length), link.url.toString()});
    return found;
}

// Needed by EXPECT_EQ to compare the vectors. It has to stay in the namespace of Expected, where
// argument-dependent lookup finds it.
bool operator==(const Expected& a, const Expected& b)
{
    return a.address == b.address && a.url == b.url;
}

// GoogleTest calls this by name to print a mismatch readably.
void PrintTo(const Expected& e, std::ostream* out)
{
    *out << e.address.toStdString() << " -> " << e.url.toStdString();
}

TEST(LinkDetector, FindsSchemeAndWwwAddressesWithoutTheirTrailingPunctuation)
{
    const struct {
        const char* text;
        std::vector<Expected> expected;
    } cases[] = {
        {"see https://example.com/a?b=1.", {{"https://example.com/a?b=1", "https://example.com/a?b=1"}}},
        {"go to www.example.org, now", {{"www.example.org", "http://www.example.org"}}},
        {"WWW.Example.org!", {{"WWW.Example.org", "http://www.example.org"}}},
        {"(see http://a.org/x).", {{"http://a.org/x", "http://a.org/x"}}},
        {"http://en.wiki.org/Foo_(bar)", {{"http://en.wiki.org/Foo_(bar)", "http://en.wiki.org/Foo_(bar)"}}},
        {"[http://a.org]", {{"http://a.org", "http://a.org"}}},
        {"**http://a.org**", {{"http://a.org", "http://a.org"}}},
        {"<http://a.org> \"ftp://b.org\"", {{"http://a.org", "http://a.org"}, {"ftp://b.org", "ftp://b.org"}}},
        {"a http://x.org b www.y.org", {{"http://x.org", "http://x.org"}, {"www.y.org", "http://www.y.org"}}},
        {"example.com and me@example.com", {}},
        {"mailto:me@example.com", {}},
        {"awww.example.com", {}},
        {"www. and www.", {}},
        {"http:// alone", {}},
        // Only the words around "://" and "www." are searched: white space of every kind ends one.
        {"see\u00a0http://a.org\u2028and www.b.org\tthen",
            {{"http://a.org", "http://a.org"}, {"www.b.org", "http://www.b.org"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LinkDetector, SearchesOnlyInsideTheRange)
{
    const QString text = QStringLiteral("http://a.org http://b.org/path");
    // The range (13, 12) ends at 25, right before "/path", so the address is cut there. The link's
    // own range is still counted from the start of the text, not of the searched part.
    const auto links = LinkDetector::links(text, {13, 12});
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].range, (TextRange{13, 12}));
    EXPECT_EQ(links[0].url, QUrl(QStringLiteral("http://b.org")));
}

} // namespace
} // namespace bw
