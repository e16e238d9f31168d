/*
 * Drives the export destination panel from the request an export makes to the path it hands back.
 * The fixture runs the export actions to collect their requests, asks for a destination on a bare
 * window, then types a name and accepts the panel in the writer's place. The tests check the
 * extension added to the typed name, and the question put when the final name is already taken.
 * Both rely on the order in which the requests are collected.
 */
#include "ExportTestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::writeBytes;

class ExportDestinationTest : public ::testing::Test, public test::ExportFixture {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // The export panels' requests, in menu order, then the screenplay's PDF.
    std::vector<ExportDestination> everyRequest()
    {
        // The order of these calls fixes the index of each request: 0 is md, 1 zip, 2 txt, 3 html,
        // 4 docx and 5 pdf.
        openWith("text");
        actions->exportAsMarkdown();
        actions->exportAsZip();
        actions->exportAsPlainText();
        actions->exportAsHTML();
        actions->exportAsWord();
        openWith("INT. HOUSE - DAY\n", true);
        actions->exportScreenplayAsPDF();
        return requests;
    }

    // Types the name into the panel up on the window and presses Save, as the writer would.
    void choose(QWidget& window, const QString& name) const
    {
        // An ASSERT here leaves only this helper, so the calling test runs on to its own
        // expectations.
        auto* panel = window.findChild<QFileDialog*>();
        ASSERT_NE(panel, nullptr);
        panel->setDirectory(folder.path());
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        // QFileDialog narrows accept() to protected; it is public in QDialog, and being virtual it
        // still runs the file dialog's own version.
        static_cast<QDialog*>(panel)->accept();
    }

    QTemporaryDir folder;
};

TEST_F(ExportDestinationTest, EveryExportGivesTheChosenNameItsExtension)
{
    const std::vector<ExportDestination> panels = everyRequest();
    QStringList extensions;
    for (const ExportDestination& request : panels)
        extensions.append(request.defaultSuffix);
    ASSERT_EQ(extensions, QStringList({"md", "zip", "txt", "html", "docx", "pdf"}));

    const struct {
        QString typed;
        // The one export whose extension the name already ends in.
        QString endsIn;
    } names[]
        = {{"Chapter v1.2", ""}, {"Notes.DOCX", "docx"}, {"plain", ""}, {"a.b.c", ""}, {"The \"last\" draft", ""}};
    for (const ExportDestination& request : panels) {
        for (const auto& name : names) {
            // A fresh window for each name, so that findChild can only find the panel of this
            // request.
            QWidget window;
            QString chosen;
            ExportDestination::ask(window, request, [&](const QString& path) { chosen = path; });
            choose(window, name.typed);
            // "Notes.DOCX" stays as typed for docx but becomes "Notes.DOCX.pdf" for pdf, and
            // "Chapter v1.2" becomes "Chapter v1.2.md" because ".2" is not the wanted extension.
            const QString expected
                = name.endsIn == request.defaultSuffix ? name.typed : name.typed + u'.' + request.defaultSuffix;
            EXPECT_EQ(chosen, path(expected))
                << name.typed.toStdString() << " as " << request.defaultSuffix.toStdString();
        }
    }
    // Nothing is ever written to the folder, so no name is taken and no question is due.
    EXPECT_TRUE(alerts.asked.empty());
}

TEST_F(ExportDestinationTest, AnExistingFileIsReplacedOnlyOnceTheWriterAgreesToItsFinalName)
{
    writeBytes(path("Notes v1.2.docx"), "old");
    const ExportDestination word = everyRequest().at(4);
    QWidget window;
    std::optional<QString> chosen;
    ExportDestination::ask(window, word, [&](const QString& path) { chosen = path; });

    // Button 1 declines the replacement: the question names the file with its extension, though
    // the name was typed without it, and no path is handed over.
    alerts.button = 1;
    choose(window, "Notes v1.2");
    EXPECT_EQ(alerts.asked, std::vector<QString>{"“Notes v1.2.docx” already exists. Do you want to replace it?"});
    EXPECT_FALSE(chosen.has_value());

    alerts.button = 0;
    // There is no second ask(), so the refusal has to leave the panel on the window for another
    // try.
    choose(window, "Notes v1.2");
    EXPECT_EQ(alerts.asked.size(), 2u);
    EXPECT_EQ(chosen, path("Notes v1.2.docx"));
}

} // namespace
} // namespace bw
