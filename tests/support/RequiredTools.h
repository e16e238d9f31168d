#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

namespace bw::test {

// Whether a test that cannot run for want of a tool, a service or a privilege fails instead of
// skipping. The test script sets BRELLONWICK_REQUIRE_TOOLS=1, since its set-up installs everything:
// there a skip would only hide a broken set-up.
inline bool toolsRequired()
{
    return qgetenv("BRELLONWICK_REQUIRE_TOOLS") == "1";
}

inline bool hasProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

} // namespace bw::test

// Ends the test unless `available`: a failure naming `what` where tools are required, a skip
// elsewhere. Use as a statement: BW_REQUIRE(test::hasProgram("pdftotext"), "pdftotext");
#define BW_REQUIRE(available, what)                                                                \
    if (available) {                                                                               \
    } else if (::bw::test::toolsRequired())                                                        \
        GTEST_FAIL() << (what) << " is needed and missing";                                        \
    else                                                                                           \
        GTEST_SKIP() << (what) << " is missing"
