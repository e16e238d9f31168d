#include "editor/media/PdfLiveView.h"

#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

bool writeOnePagePdf(const QString& path, QSizeF points)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    QPainter painter(&writer);
    painter.drawText(50, 50, QStringLiteral("page"));
    return painter.end();
}

// Counts the resizes of what it watches.
struct ResizeCount : QObject {
    int resizes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            ++resizes;
        return false;
    }
};

// A page about as tall as it is wide, shown at the width of its placement: the scroll bar that
// its height calls for narrows the page until it is no longer called for, and back. The view
// must settle, or the window's thread does nothing else.
TEST(PdfLiveView, ANearlySquarePageSettles)
{
    QTemporaryDir folder;
    for (const QSizeF page : {QSizeF(400, 400), QSizeF(500, 480), QSizeF(480, 500), QSizeF(595, 842)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height()).toStdString());
        const QString path = folder.filePath(QStringLiteral("page.pdf"));
        ASSERT_TRUE(writeOnePagePdf(path, page));
        PdfLiveView view(nullptr);
        const int width = 600;
        view.resize(width, qRound(width * page.height() / page.width()));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.openLater(path, {});
        ASSERT_TRUE(QTest::qWaitFor([&view] { return view.document() != nullptr; }));
        ResizeCount count;
        view.viewport()->installEventFilter(&count);
        // Each turn returns when its time is up even if events keep coming, as they did.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_LE(count.resizes, 4);
    }
}

} // namespace
} // namespace bw
