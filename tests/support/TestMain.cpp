/*
 * Runs the tests inside a widget application.
 */
#include "platform/BundledFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Set before the application exists, since it chooses its platform while being constructed.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    bw::BundledFonts::registerAll();
    return RUN_ALL_TESTS();
}
