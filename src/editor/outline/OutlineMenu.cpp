#include "editor/outline/OutlineMenu.h"

#include "editor/view/MarkdownTextView.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace bw::OutlineMenu {

namespace {

constexpr int menuGap = 8;

// A page with a folded corner and lines of text, drawn here so that it exists on every desktop.
QIcon drawnNoteIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.setBrush(QColor(255, 236, 140));
    const QPolygonF page{{6, 3}, {20, 3}, {26, 9}, {26, 29}, {6, 29}};
    painter.drawPolygon(page);
    for (const int y : {12, 17, 22})
        painter.drawLine(QPointF(10, y), QPointF(22, y));
    return QIcon(pixmap);
}

QIcon noteIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("note"), drawnNoteIcon());
    return icon;
}

int smallestLevel(const std::vector<DocumentOutline::Heading>& entries)
{
    return std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.level < b.level;
    })->level;
}

} // namespace

QMenu* make(const std::vector<DocumentOutline::Heading>& entries, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A long document's thousands of headings would otherwise spread over columns past the
    // screen's edge: one column scrolls, as the platform's long menus do.
    menu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    if (entries.empty())
        return menu;
    const int smallest = smallestLevel(entries);
    QFont bold = menu->font();
    bold.setBold(true);
    for (const DocumentOutline::Heading& entry : entries) {
        const int indent = std::clamp(entry.level - smallest, 0, deepestIndent);
        QString title = entry.title;
        // An ampersand in a title is text, not a mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(QString(indent * spacesPerLevel, QLatin1Char(' ')) + title);
        item->setData(QVariant::fromValue<qlonglong>(entry.range.location));
        item->setProperty("indentLevel", indent);
        if (entry.kind == DocumentOutline::Heading::Kind::section)
            item->setFont(bold);
        if (entry.kind == DocumentOutline::Heading::Kind::note) {
            item->setIcon(noteIcon());
            item->setIconText(QObject::tr("Note"));
            item->setToolTip(QObject::tr("Note"));
        }
    }
    return menu;
}

QPoint popupPoint(const MarkdownTextView& view)
{
    const int top = int(view.topContentInset()) + buttonInset;
    return view.viewport()->mapToGlobal(QPoint(buttonInset + buttonSize + menuGap, top));
}

} // namespace bw::OutlineMenu
