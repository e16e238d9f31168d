#include "app/startup/MessageBoxAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace bw {
namespace {

QWidget* parentFor(WindowToken window)
{
    if (auto* widget = qobject_cast<QWidget*>(window.window); widget && widget->isVisible())
        return widget->window();
    return QApplication::activeWindow();
}

// Escape (and closing the alert) answers Cancel wherever it stands, so that it never takes the
// button beside it that throws the writer's words away; without one, the last button.
int escapeIndex(const QStringList& titles)
{
    const qsizetype cancel = titles.indexOf(QStringLiteral("Cancel"));
    return static_cast<int>(cancel >= 0 ? cancel : titles.size() - 1);
}

// Names of files and messages from elsewhere are shown as they are, never read as markup. The
// box passes its text format on to its main text only.
void setPlainTexts(QMessageBox& box, const QString& message, const QString& informative)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informative);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

// The alert holds the keys itself (see open()) while its default button is drawn as the one chosen.
// The first Tab out of it goes on from that button to the next, as it would were the button focused,
// instead of landing on it unseen and leaving Space to press the button the writer tabbed away from.
void tabOnFromTheDefault(QMessageBox& box, const QList<QPushButton*>& buttons)
{
    if (buttons.size() < 2)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    const auto goOn = [&box, buttons, once](QWidget* old, QWidget* now) {
        if (old != &box || !now || !box.isAncestorOf(now))
            return;
        QObject::disconnect(*once);
        // A press of the mouse chooses the button it lands on; only the keyboard goes on past it.
        if (now == buttons.first() && QGuiApplication::mouseButtons() == Qt::NoButton)
            buttons.at(1)->setFocus(Qt::TabFocusReason);
    };
    *once = QObject::connect(qApp, &QApplication::focusChanged, &box, goOn);
}

// The box deletes itself once answered; the completion gets the index of the button chosen.
QMessageBox* makeBox(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
    std::function<void(QMessageBox& box, int button)> completion)
{
    QWidget* parent = parentFor(window);
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // An alert of no document stands alone, and its title bar is how the writer (and the window
    // list) tells it from the others.
    box->setWindowTitle(window.window ? QApplication::applicationDisplayName() : message);
    setPlainTexts(*box, message, informative);
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    QList<QPushButton*> added;
    for (const QString& title : titles)
        added.append(box->addButton(title, QMessageBox::AcceptRole));
    box->setDefaultButton(added.first());
    tabOnFromTheDefault(*box, added);
    QPushButton* escape = added.at(escapeIndex(titles));
    box->setEscapeButton(escape);
    QObject::connect(box, &QMessageBox::finished, box, [box, added, escape, completion] {
        // Without a window manager nothing hands the keyboard back to the window; what the
        // completion opens comes forward after it.
        if (QWidget* owner = box->parentWidget(); owner && owner->isVisible())
            owner->activateWindow();
        QPushButton* clicked = qobject_cast<QPushButton*>(box->clickedButton());
        if (completion)
            completion(*box, static_cast<int>(added.indexOf(clicked ? clicked : escape)));
    });
    return box;
}

// A writer typing when an alert comes up presses none of its buttons with a space: the alert itself
// takes the keys; Return answers with the default button, Escape with Cancel or the last. Once the
// keys have gone on to a button, Tab goes round the buttons without stopping unseen on the alert.
void open(QMessageBox* box)
{
    box->setFocusPolicy(Qt::ClickFocus);
    box->open();
    box->setFocus(Qt::OtherFocusReason);
}

} // namespace

void MessageBoxAlerts::say(const QString& message, const QString& informative, WindowToken window)
{
    open(makeBox(message, informative, {}, window, {}));
}

void MessageBoxAlerts::ask(const QString& message, const QString& informative, const QStringList& buttons,
    WindowToken window, std::function<void(int button)> completion)
{
    open(
        makeBox(message, informative, buttons, window, [completion](QMessageBox&, int button) { completion(button); }));
}

void MessageBoxAlerts::askWithSuppression(const QString& message, const QString& informative,
    const QStringList& buttons, const QString& suppressionTitle, WindowToken window,
    std::function<void(int button, bool suppress)> completion)
{
    QMessageBox* box = makeBox(message, informative, buttons, window, [completion](QMessageBox& box, int button) {
        completion(button, box.checkBox() && box.checkBox()->isChecked());
    });
    box->setCheckBox(new QCheckBox(suppressionTitle, box));
    open(box);
}

} // namespace bw
