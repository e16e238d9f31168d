#include "app/documents/KeptText.h"

#include "AppTestSupport.h"

using namespace bw;

TEST(KeptText, LetsGoOfTheTextItSharesAndKeepsTheLatestText)
{
    // Strings of their own: a literal's is never one string's alone.
    const QString editors
        = QStringLiteral("The editor's words, changed in place while nothing else holds them.").repeated(2);
    KeptText kept;
    kept.keep(editors);
    ASSERT_TRUE(test::waitUntil([&] { return !kept.text().isSharedWith(editors); }));
    EXPECT_EQ(kept.text(), editors);
    EXPECT_TRUE(editors.isDetached());

    // A text kept while the copy of the one before is under way: that copy must not come back.
    const QString later = QStringLiteral("Later words.").repeated(2);
    kept.keep(editors);
    kept.keep(later);
    ASSERT_TRUE(test::waitUntil([&] { return !kept.text().isSharedWith(later); }));
    EXPECT_EQ(kept.text(), later);
    // The dropped copy lets go of its string when its worker gets to it, which may be after the
    // later copy has arrived.
    EXPECT_TRUE(test::waitUntil([&] { return editors.isDetached(); }));

    kept.keep(QString());
    EXPECT_TRUE(kept.text().isEmpty());
    EXPECT_TRUE(later.isDetached());
}
