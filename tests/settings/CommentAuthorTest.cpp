/*
 * Checks how the comment author's name is read from the standard defaults, remembered there and
 * derived from the account. CommentAuthor is not handed a store, so a test that reads or writes
 * the name first creates a ScopedDefaults and works on its standard store. Splitting the account's
 * name field is tested through an overload that takes its input as arguments, which keeps those
 * cases independent of the machine.
 */
#include "support/QtPrinting.h"
#include "support/ScopedDefaults.h"

#include "settings/CommentAuthor.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

const QString kKey = QStringLiteral("commentAuthor");

TEST(CommentAuthor, StoredNameIsTrimmed)
{
    test::ScopedDefaults defaults;
    defaults.standard().setString(QStringLiteral("  Ada Lovelace \n"), kKey);
    EXPECT_EQ(CommentAuthor::current(), QStringLiteral("Ada Lovelace"));
}

TEST(CommentAuthor, BlankOrMissingNameFallsBackToTheAccountName)
{
    // The real name differs between machines, so the expectation is computed from the running
    // account. A blank account name must give no value at all, not an empty string.
    const QString account = CommentAuthor::fullUserName().trimmed();
    const std::optional<QString> expected = account.isEmpty() ? std::nullopt : std::optional(account);
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>(" \t\n ")}) {
        test::ScopedDefaults defaults;
        if (stored)
            defaults.standard().setString(*stored, kKey);
        EXPECT_EQ(CommentAuthor::current(), expected);
    }
}

TEST(CommentAuthor, RememberStoresTrimmedNamesAndIgnoresBlankOnes)
{
    test::ScopedDefaults defaults;
    CommentAuthor::remember(QStringLiteral("  Grace Hopper  "));
    EXPECT_EQ(defaults.standard().stringForKey(kKey), QStringLiteral("Grace Hopper"));
    // Blank names must leave the stored one alone, so Grace Hopper survives both a whitespace
    // string and a null one.
    CommentAuthor::remember(QStringLiteral("   \n"));
    EXPECT_EQ(defaults.standard().stringForKey(kKey), QStringLiteral("Grace Hopper"));
    CommentAuthor::remember(QString());
    EXPECT_EQ(CommentAuthor::current(), QStringLiteral("Grace Hopper"));
}

TEST(CommentAuthor, FullUserNameIsTheRealNameFieldUpToTheFirstComma)
{
    struct Case {
        QString realNameField;
        QString expected;
    };
    const Case cases[] = {
        {"Ada Lovelace", "Ada Lovelace"},
        {"Ada Lovelace,Room 12,555-0100,,", "Ada Lovelace"},
        {"  Ada Lovelace  ,x", "Ada Lovelace"},
        {"", "ada"},
        {",,,", "ada"},
        {"   ", "ada"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentAuthor::fullUserName(c.realNameField, QStringLiteral("ada")), c.expected)
            << c.realNameField.toStdString();
}

} // namespace
} // namespace bw
