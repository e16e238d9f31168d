#include "platform/BundledFonts.h"

#include <QDir>
#include <QFont>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace bw;

namespace {

QDir bundledFolder()
{
    for (const QString& path : BundledFonts::searchPaths()) {
        const QDir dir(path);
        if (!dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files).isEmpty())
            return dir;
    }
    return {};
}

} // namespace

// Asked for by family and style, every bundled face is drawn from its own file, also where the
// machine has other copies of the family installed (Nimbus Mono PS comes in Type 1 as well, DejaVu
// and Inter with more weights).
TEST(BundledFonts, EachFaceIsDrawnFromTheBundledFile)
{
    BundledFonts::registerAll();
    const QDir folder = bundledFolder();
    const QStringList files = folder.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const QRawFont bundled(folder.filePath(file), 12);
        ASSERT_TRUE(bundled.isValid()) << file.toStdString();
        QFont asked(bundled.familyName());
        asked.setPixelSize(12);
        asked.setStyleName(bundled.styleName());
        // The header holds the whole file's checksum.
        EXPECT_EQ(QRawFont::fromFont(asked).fontTable("head"), bundled.fontTable("head"))
            << file.toStdString() << ": " << bundled.familyName().toStdString() << " "
            << bundled.styleName().toStdString();
    }
}
