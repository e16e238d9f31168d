#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

class QAction;
class QObject;

namespace bw {

class DocumentController;
class UsageData;

// "New Screenplay": an untitled Fountain document that opens on a title-page template.
namespace NewScreenplay {

// What opening one reads of the world; tests give their own.
struct Environment {
    DocumentController& controller;
    UsageData& usage;
    // The comment author, or empty.
    QString author;
    QDate date;
    QLocale locale;
};

// With the shared controller and recorder, the comment author, today and the user's locale;
// nothing without a controller.
void open();
// Counts the feature, makes the template the next new document's text and asks the controller for
// an untitled Fountain document, which its new-document builder makes a screenplay while the flag
// is up. The flag comes down whatever happened; a failure is presented.
void open(const Environment& environment);

// The File menu's item, Ctrl+Shift+N, which calls open(); the shell places it after its
// new-document items.
QAction* makeAction(QObject* parent);

} // namespace NewScreenplay
} // namespace bw
