#pragma once

#include <QString>

namespace bw::test {

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// Runs the tests the gtest filter names in a fresh copy of this test program whose offscreen
// screen has that logical resolution: Qt reads a screen's resolution once, when it starts.
// The child finds the resolution asked for in BW_EXPECTED_DPI.
ChildRun runAtResolution(int dotsPerInch, const QString& filter);

// The resolution a child run was asked for, or nothing in an ordinary run.
int expectedResolution();

} // namespace bw::test
