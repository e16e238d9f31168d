#include "app/documents/AppDocumentWindows.h"

#include "AppTestSupport.h"

#include <QSignalSpy>

using namespace bw;
using bw::test::ControllerHarness;

// A closed window leaves no trace: focus leaving the application afterwards is no window's
// activation (which would close the welcome window and, with no document open, quit).
TEST(AppDocumentWindows, AClosedWindowIsForgottenAndFocusLeavingActivatesNothing)
{
    ControllerHarness harness;
    AppDocumentWindows windows(harness.start());
    auto* kept = new QWidget;
    auto* closed = new QWidget;
    windows.adopt(kept);
    windows.adopt(closed);
    QSignalSpy activated(&windows, &DocumentWindows::windowActivated);
    QSignalSpy gone(&windows, &DocumentWindows::windowClosed);

    delete closed;
    EXPECT_EQ(gone.count(), 1);
    emit qApp->focusChanged(kept, nullptr);
    EXPECT_EQ(activated.count(), 0);
    kept->show();
    EXPECT_EQ(windows.windows(), QList<QWidget*>{kept});
    delete kept;
    EXPECT_TRUE(windows.windows().isEmpty());
}
