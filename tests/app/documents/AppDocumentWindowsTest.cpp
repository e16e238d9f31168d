#include "app/documents/AppDocumentWindows.h"

#include "AppTestSupport.h"

#include <QLineEdit>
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

// Without a window manager nothing gives the keyboard on when a window that held it closes: the
// front document window takes it, or the writer's next keys reach no window.
TEST(AppDocumentWindows, AWindowClosingWithTheKeyboardHandsItToTheFrontDocument)
{
    ControllerHarness harness;
    AppDocumentWindows windows(harness.start());
    QWidget document;
    windows.adopt(&document);
    document.show();
    QWidget settings;
    auto* field = new QLineEdit(&settings);
    settings.show();
    settings.activateWindow();
    field->setFocus();
    ASSERT_TRUE(bw::test::waitUntil([&] { return QApplication::focusWidget() == field; }));

    settings.close();
    EXPECT_TRUE(bw::test::waitUntil([&] { return QApplication::activeWindow() == &document; }));
}
