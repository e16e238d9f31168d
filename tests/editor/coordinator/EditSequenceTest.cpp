#include "support/EditSequence.h"

#include "platform/UserDefaults.h"
#include "support/RealLookingDocuments.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Random keys, commands, caret moves, undo and redo through the real editor on real-looking
// documents, Markdown and screenplays, with the markup hidden and shown.
TEST(EditSequence, TheEditorStaysInStepWithAFullStyleAndUndoesBackToTheStart)
{
    QTemporaryDir defaults;
    UserDefaults::setStorageDirectory(defaults.path());
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QRandomGenerator random(seed);
        const bool screenplay = seed % 4 == 0;
        const bool showsMarkdown = seed % 3 == 0;
        const QString text = screenplay ? test::realLookingScreenplay(random) : test::realLookingDocument(random);
        std::vector<uint8_t> steps(80);
        for (uint8_t& step : steps)
            step = uint8_t(random.bounded(256));
        test::runEditSequence(text, screenplay, showsMarkdown, steps, [&](size_t step, const QString& fault) {
            ADD_FAILURE() << "seed " << seed << ", step " << step << ": " << fault.toStdString();
        });
    }
    UserDefaults::setStorageDirectory(defaults.path() + QStringLiteral("/gone"));
}

} // namespace
} // namespace bw
