/*
 * Works out how a document is shown in a list and builds the row widgets for it. make() gives its
 * two labels object names, and the selection code finds them by these names, so the two must
 * change together. The list's highlight does not recolour such widgets, so followSelection() does
 * it at each change of selection.
 */
#include "app/welcome/FileRow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace bw::FileRow {

namespace {

// A label that elides its text to its width, where QLabel would only clip it.
class ElidingLabel : public QLabel {
public:
    ElidingLabel(const QString& text, Qt::TextElideMode mode)
        : m_full(text)
        , m_mode(mode)
    {
        setToolTip(text);
        setMinimumWidth(1);
        // The layout may now make the label narrower than its text; going by the size hint, a long
        // title would push the row wider instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Elided from the full text, not from the text on show, so a label that grows wider gets
        // its words back.
        setText(fontMetrics().elidedText(m_full, m_mode, width()));
    }

private:
    QString m_full;
    Qt::TextElideMode m_mode;
};

QLabel* label(const QString& text, Qt::TextElideMode mode, int pointSize)
{
    auto* label = new ElidingLabel(text, mode);
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

// NoRole gives the title back its inherited colour. The detail's unselected role must match the
// one make() sets, or it would change its look after being selected once.
void showSelected(QWidget* row, bool selected)
{
    if (QLabel* title = row->findChild<QLabel*>(QStringLiteral("title")))
        title->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::NoRole);
    if (QLabel* detail = row->findChild<QLabel*>(QStringLiteral("detail")))
        detail->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
}

void showSelection(const QListWidget* list)
{
    // The signal does not say which rows changed, so all are gone through; items without a widget
    // are skipped.
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (QWidget* row = list->itemWidget(item))
            showSelected(row, item->isSelected());
    }
}

} // namespace

QIcon icon(const QUrl& url)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile());
    // When the theme lacks the exact type's icon, the one for its broader family is used, such as
    // text-x-generic for a text format.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

QString title(const QUrl& url)
{
    // Only the last extension is cut: "notes.v2.md" becomes "notes.v2".
    return QFileInfo(url.toLocalFile()).completeBaseName();
}

QString folder(const QUrl& url)
{
    const QString path = QFileInfo(url.toLocalFile()).absolutePath();
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // "/home/me/texts" becomes "~/texts". The slash in the test keeps "/home/me2" from passing as
    // a folder inside "/home/me".
    if (home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QWidget* make(const QIcon& icon, int iconSize, const QString& title, int titlePointSize, const QString& detail,
    int detailPointSize)
{
    // Made without a parent, so it belongs to the caller until it is placed in a list or layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(10);
    auto* image = new QLabel;
    image->setPixmap(icon.pixmap(iconSize, iconSize));
    image->setFixedSize(iconSize, iconSize);
    layout->addWidget(image);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* titleLabel = label(title, Qt::ElideRight, titlePointSize);
    titleLabel->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleLabel);
    // Cut in the middle, so both the start of the path and the last folder stay visible.
    QLabel* detailLabel = label(detail, Qt::ElideMiddle, detailPointSize);
    detailLabel->setObjectName(QStringLiteral("detail"));
    detailLabel->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    return row;
}

void followSelection(QListWidget* list)
{
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] { showSelection(list); });
    // Covers what is selected already, as the signal tells only of later changes.
    showSelection(list);
}

} // namespace bw::FileRow
