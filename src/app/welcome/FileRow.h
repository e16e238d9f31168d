#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>
#include <QWidget>

class QListWidget;

namespace bw {

// One document as the welcome window and Open Quickly list it: the file type's icon, the name
// without extension and the folder with the home folder written "~".
namespace FileRow {

QIcon icon(const QUrl& url);
QString title(const QUrl& url);
QString folder(const QUrl& url);

// A row of an icon beside a title over a detail; a point size of 0 keeps the standard font's.
QWidget* make(const QIcon& icon, int iconSize, const QString& title, int titlePointSize, const QString& detail,
    int detailPointSize);

// Keeps the rows' texts of a list in the selection's text colour while selected, so they stay
// readable on the highlight in every theme.
void followSelection(QListWidget* list);

} // namespace FileRow
} // namespace bw
