/*
 * Checks what happens when a wiki link is followed. open() looks for the name beside the current
 * document and among the recent ones, and opens what it finds through the document controller. If
 * nothing is found it asks whether to make the file, and the work continues only when the alert is
 * answered; an unsaved document gets an explanation instead. Failures go to the controller to be
 * presented. The fakes record all of this and take effect by being constructed, since open() is
 * not handed them.
 */
#include "shell/WikiLinkOpener.h"

#include "support/DocumentTestSupport.h"
#include "support/FakeAlerts.h"
#include "support/FakeDocumentController.h"

#include <QFileInfo>
#include <QObject>

using namespace bw;
using bw::test::FakeAlerts;
using bw::test::FakeDocumentController;
using bw::test::Folder;

namespace {

// The order of the members matters: current is created inside folder, so folder must come first.
struct Opener {
    Folder folder;
    QUrl current = folder.touch(QStringLiteral("Current.md"));
    FakeDocumentController controller;
    FakeAlerts alerts;
};

} // namespace

TEST(WikiLinkOpener, OpensAResolvedDocumentWithoutAsking)
{
    Opener opener;
    const QUrl ideas = opener.folder.touch(QStringLiteral("Ideas.md"));
    Folder elsewhere;
    const QUrl plan = elsewhere.touch(QStringLiteral("Plan.md"));
    // Plan.md lies in another folder and can be found only through the recent documents. Gone.md
    // was never created.
    opener.controller.recent = {plan, elsewhere.url(QStringLiteral("Gone.md"))};

    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    // The lower-case name must still match Plan.md.
    WikiLinkOpener::open(QStringLiteral("plan"), opener.current, {});
    // An unsaved document still finds recent documents.
    WikiLinkOpener::open(QStringLiteral("PLAN"), QUrl(), {});
    EXPECT_EQ(opener.controller.opened, (QList<QUrl>{ideas, plan, plan}));
    EXPECT_TRUE(opener.alerts.said.empty());
    EXPECT_TRUE(opener.alerts.asked.empty());
    EXPECT_TRUE(opener.controller.presented.empty());
}

TEST(WikiLinkOpener, ExplainsThatAnUnsavedDocumentHasNoFolder)
{
    Opener opener;
    QObject window;
    // The empty URL stands for a document without a file. The window is passed to check that the
    // alert is attached to it.
    WikiLinkOpener::open(QStringLiteral("Ideas"), QUrl(), WindowToken{&window});
    ASSERT_EQ(opener.alerts.said.size(), 1u);
    EXPECT_EQ(opener.alerts.said[0].message, QStringLiteral("\u201CIdeas\u201D isn\u2019t a document yet"));
    EXPECT_EQ(opener.alerts.said[0].informative,
        QStringLiteral(
            "This document hasn\u2019t been saved, so there\u2019s no folder to look in. Save it first, then "
            "the link can find or make \u201CIdeas\u201D beside it."));
    EXPECT_EQ(opener.alerts.said[0].window, WindowToken{&window});
    EXPECT_TRUE(opener.controller.opened.isEmpty());
}

TEST(WikiLinkOpener, MakesTheMissingDocumentOnlyWhenAskedTo)
{
    Opener opener;
    const QString made = opener.folder.path(QStringLiteral("Ideas.md"));

    // This call only asks. Nothing may be written until an answer arrives.
    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    ASSERT_EQ(opener.alerts.asked.size(), 1u);
    EXPECT_EQ(opener.alerts.asked[0].message, QStringLiteral("\u201CIdeas\u201D isn\u2019t a document yet"));
    EXPECT_EQ(opener.alerts.asked[0].informative,
        QStringLiteral("Make \u201CIdeas.md\u201D in %1 and open it?").arg(opener.folder.path()));
    EXPECT_EQ(opener.alerts.asked[0].buttons, (QStringList{QStringLiteral("Make It"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(QFileInfo::exists(made));

    // Answers are indexes into the buttons: 1 is Cancel and 0 is Make It.
    opener.alerts.answer(1);
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(opener.controller.opened.isEmpty());

    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    opener.alerts.answer(0);
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(QFileInfo(made).size(), 0);
    EXPECT_EQ(opener.controller.opened, QList<QUrl>{QUrl::fromLocalFile(made)});
    EXPECT_TRUE(opener.controller.presented.empty());

    // A txt name keeps its extension and gains md.
    WikiLinkOpener::open(QStringLiteral("list.txt"), opener.current, {});
    EXPECT_EQ(opener.alerts.asked.back().informative,
        QStringLiteral("Make \u201Clist.txt.md\u201D in %1 and open it?").arg(opener.folder.path()));
}

TEST(WikiLinkOpener, ShowsTheFolderUnderHomeWithATilde)
{
    Opener opener;
    const QByteArray home = qgetenv("HOME");
    // HOME becomes the parent of the test folder, so the path should be shown as ~/ and the
    // folder's own name. The old value is put back before the assertions, because a failing ASSERT
    // returns at once and would leave HOME changed for later tests.
    qputenv("HOME", QFileInfo(opener.folder.path()).path().toLocal8Bit());
    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    qputenv("HOME", home);
    ASSERT_EQ(opener.alerts.asked.size(), 1u);
    EXPECT_EQ(opener.alerts.asked[0].informative,
        QStringLiteral("Make \u201CIdeas.md\u201D in ~/%1 and open it?")
            .arg(QFileInfo(opener.folder.path()).fileName()));
}

TEST(WikiLinkOpener, NeverReplacesAFileThatAppearedMeanwhile)
{
    Opener opener;
    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    // The file appears between the question and the answer. Making the document must then fail:
    // the text stays, one error is presented and nothing is opened.
    opener.folder.touch(QStringLiteral("Ideas.md"), "kept");
    opener.alerts.answer(0);

    QFile ideas(opener.folder.path(QStringLiteral("Ideas.md")));
    ASSERT_TRUE(ideas.open(QIODevice::ReadOnly));
    EXPECT_EQ(ideas.readAll(), QByteArray("kept"));
    EXPECT_EQ(opener.controller.presented.size(), 1u);
    EXPECT_TRUE(opener.controller.opened.isEmpty());
}

TEST(WikiLinkOpener, PresentsErrorsOfOpening)
{
    Opener opener;
    // The document exists, so the link resolves without a question and the error comes from
    // opening it.
    opener.folder.touch(QStringLiteral("Ideas.md"));
    opener.controller.openError = FileError(FileError::Code::fileReadCorruptFile, QStringLiteral("corrupt"));
    WikiLinkOpener::open(QStringLiteral("Ideas"), opener.current, {});
    ASSERT_EQ(opener.controller.presented.size(), 1u);
    EXPECT_EQ(opener.controller.presented[0].code(), FileError::Code::fileReadCorruptFile);
}

TEST(WikiLinkOpener, RefusesToMakeOrOpenOutsideTheFolder)
{
    Folder root;
    root.touch(QStringLiteral("secret.md"));
    // The current document is one level down, so ../secret names an existing file outside its
    // folder. That link must be refused even though there is something to open.
    const QUrl current = root.touch(QStringLiteral("notes/Current.md"));
    // The file makes sub a real folder, so sub/../made can't be refused just because sub is
    // missing.
    root.touch(QStringLiteral("notes/sub/.keep"));
    FakeDocumentController controller;
    FakeAlerts alerts;

    // The names climb out of the folder, give an absolute path, start with a tilde or are just the
    // parent folder. sub/../made would end up inside the folder and is refused all the same. None
    // may lead to a question, and together they must present six errors.
    for (const QString& name : {QStringLiteral("../secret"), QStringLiteral("../made"), QStringLiteral("sub/../made"),
             root.path(QStringLiteral("made")), QStringLiteral("~made"), QStringLiteral("..")}) {
        WikiLinkOpener::open(name, current, {});
        EXPECT_TRUE(alerts.asked.empty()) << name.toStdString();
    }
    EXPECT_TRUE(controller.opened.isEmpty());
    ASSERT_EQ(controller.presented.size(), 6u);
    EXPECT_EQ(controller.presented[0].code(), FileError::Code::fileWriteInvalidFileName);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("secret.md")});
    // The listing leaves out hidden files, so .keep doesn't appear and an empty list means that
    // nothing was made.
    EXPECT_EQ(QDir(root.path(QStringLiteral("notes/sub"))).entryList(QDir::Files), QStringList());
}

TEST(WikiLinkOpener, MakesADocumentInASubfolderOfTheFolder)
{
    Opener opener;
    // Puts the subfolder in place, since making a document doesn't create folders.
    opener.folder.touch(QStringLiteral("sub/.keep"));
    const QString made = opener.folder.path(QStringLiteral("sub/Ideas.md"));

    WikiLinkOpener::open(QStringLiteral("sub/Ideas"), opener.current, {});
    ASSERT_EQ(opener.alerts.asked.size(), 1u);
    // The question splits the link: the file name stands alone and sub becomes part of the folder
    // shown.
    EXPECT_EQ(opener.alerts.asked[0].informative,
        QStringLiteral("Make \u201CIdeas.md\u201D in %1 and open it?").arg(opener.folder.path(QStringLiteral("sub"))));
    opener.alerts.answer(0);
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(opener.controller.opened, QList<QUrl>{QUrl::fromLocalFile(made)});

    // Once made, the link resolves to it.
    WikiLinkOpener::open(QStringLiteral("sub/Ideas"), opener.current, {});
    // The count of questions stays at one while a second opening is recorded.
    EXPECT_EQ(opener.alerts.asked.size(), 1u);
    EXPECT_EQ(opener.controller.opened.size(), 2);

    // A subfolder that does not exist makes the write fail, and the error is presented.
    WikiLinkOpener::open(QStringLiteral("missing/Ideas"), opener.current, {});
    opener.alerts.answer(0);
    EXPECT_FALSE(QFileInfo::exists(opener.folder.path(QStringLiteral("missing"))));
    EXPECT_EQ(opener.controller.presented.size(), 1u);
    EXPECT_EQ(opener.controller.opened.size(), 2);
}
