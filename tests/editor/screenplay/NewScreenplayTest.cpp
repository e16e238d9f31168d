/*
 * Tests the command that opens a new screenplay as an untitled document. The command passes its
 * wishes through static members of MarkdownFile: a flag that is up only during the request to the
 * controller, and the starting text, which stays afterwards. A fake controller notes both at the
 * moment it is asked, and can throw instead of answering. The remaining tests cover the menu
 * action and the selection in an editor opened on the template.
 */
#include "EditorFixture.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"
#include "document/files/MarkdownFile.h"
#include "document/files/MarkdownFileType.h"
#include "editor/screenplay/NewScreenplay.h"
#include "shell/DocumentController.h"
#include "support/UsageTestEnvironment.h"

#include <QAction>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Answers untitled-document requests as the test says, noting what it saw while asked.
class FakeController final : public DocumentController {
public:
    // Set before open to make the request fail; the error is thrown, not returned.
    std::optional<FileError> failure;
    QStringList requestedTypes;
    // Copied during the request, because by the time open returns the flag is down again.
    bool flagDuringRequest = false;
    QString textDuringRequest;
    QStringList presented;

    QList<QUrl> recentDocumentURLs() const override { return {}; }
    void openDocument(const QUrl&, OpenCompletion) override { }
    void presentError(const FileError& error) override { presented << error.message(); }
    DocumentToken openUntitledDocument(const ContentType& type) override
    {
        // The notes are taken before the throw, so a failed request can be examined like a
        // successful one.
        requestedTypes << type.identifier();
        flagDuringRequest = MarkdownFile::nextIsScreenplay;
        textDuringRequest = MarkdownFile::newScreenplayText;
        if (failure)
            throw *failure;
        return {};
    }
    DocumentToken documentForWindow(WindowToken) const override { return {}; }
    std::optional<WindowFrame> windowForDocument(const QUrl&) const override { return std::nullopt; }
    void setWindowFrame(WindowToken, const QRect&) override { }
    void closeWithoutAsking(WindowToken) override { }
    void autosave(DocumentToken, AutosaveCompletion) override { }
};

class NewScreenplayTest : public ::testing::Test {
protected:
    // Declared before the usage data, which is built from it. Its clock also gives the day that
    // counted looks up, so the lookup does not depend on the system's date.
    test::UsageTestEnvironment usageEnvironment;
    UsageData usage{usageEnvironment.environment()};
    FakeController controller;
    // A fixed locale and date make the draft line read "March 7, 2025" wherever and whenever the
    // test runs.
    const QLocale english{QLocale::English, QLocale::UnitedStates};
    const QDate date{2025, 3, 7};

    NewScreenplayTest() { usage.start(); }
    // The flag is static, so one left up by a failing test would carry over into the next.
    ~NewScreenplayTest() override { MarkdownFile::nextIsScreenplay = false; }

    void open() { NewScreenplay::open({controller, usage, QStringLiteral("Ada"), date, english}); }

    int counted() const
    {
        return usage.days()
            .value(usage.dayKey(usageEnvironment.clock))
            .features.value(rawValue(UsageFeature::screenplayNew));
    }
};

TEST_F(NewScreenplayTest, AsksForAFountainDocumentWhileTheFlagIsUp)
{
    open();
    EXPECT_EQ(controller.requestedTypes, QStringList{MarkdownFileType::fountain().identifier()});
    EXPECT_TRUE(controller.flagDuringRequest);
    // The template ends with one line break; the added one makes the blank line that closes a
    // Fountain title page.
    const QString expected = ScreenplayExtraCommands::titleTemplate(QStringLiteral("Ada"), date, english) + u'\n';
    EXPECT_EQ(controller.textDuringRequest, expected);
    EXPECT_TRUE(controller.textDuringRequest.endsWith(QStringLiteral("Draft date: March 7, 2025\n\n")));
    EXPECT_FALSE(MarkdownFile::nextIsScreenplay);
    EXPECT_EQ(MarkdownFile::newScreenplayText, expected);
    EXPECT_EQ(counted(), 1);
    EXPECT_TRUE(controller.presented.isEmpty());
}

TEST_F(NewScreenplayTest, AFailureIsPresentedAndTheFlagStillComesDown)
{
    controller.failure = FileError(FileError::Code::fileWriteUnknown, QStringLiteral("No room."));
    open();
    EXPECT_TRUE(controller.flagDuringRequest);
    EXPECT_FALSE(MarkdownFile::nextIsScreenplay);
    EXPECT_EQ(controller.presented, QStringList{QStringLiteral("No room.")});
    // The use is counted although no document came of it.
    EXPECT_EQ(counted(), 1);
}

TEST_F(NewScreenplayTest, TheMenuItemIsCtrlShiftN)
{
    QObject owner;
    const QAction* action = NewScreenplay::makeAction(&owner);
    EXPECT_EQ(action->text(), QStringLiteral("New Screenplay"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
}

TEST_F(NewScreenplayTest, TheNewWindowOpensWithUntitledSelected)
{
    // Called for what it leaves behind: the template in newScreenplayText, from which both editors
    // below are made.
    open();
    const test::EditorFixture untouched(MarkdownFile::newScreenplayText, true);
    EXPECT_EQ(untouched.view().selectedRange(), ScreenplayExtraCommands::titleSelection);
    const test::EditorFixture typedIn(MarkdownFile::newScreenplayText + QStringLiteral("INT. HALL"), true);
    // With text after the template it is no longer a fresh screenplay, so the title is not
    // selected and the range is the default one.
    EXPECT_EQ(typedIn.view().selectedRange(), TextRange{});
}

} // namespace
} // namespace bw
