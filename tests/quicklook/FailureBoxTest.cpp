#include "quicklook/preview/FailureBox.h"
#include "support/QtPrinting.h"
#include "support/ShownText.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The message names the file the previewer could not show, and a file may be named like markup.
TEST(FailureBox, ShowsTheMessageAsItIsNotAsMarkup)
{
    for (const QString& message : {QStringLiteral("Could not open \u201c/home/<b>me</b>/<i>Draft & Notes.md\u201d."),
             QStringLiteral("<u>Draft</u><img src=\"x.png\">.md is not a document.")}) {
        const auto box = FailureBox::make(message);
        EXPECT_EQ(test::shownTexts(*box), QStringList{message});
    }
}

} // namespace
} // namespace bw
