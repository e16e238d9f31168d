#include "app/window/MenuMnemonics.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <functional>
#include <vector>

namespace bw::MenuMnemonics {

namespace {

const char* const kWatched = "bwMnemonicsWatched";

// The letters of a title in the order they are offered: word starts first, then the rest.
QList<qsizetype> candidates(const QString& title)
{
    QList<qsizetype> starts;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (!title[i].isLetterOrNumber())
            continue;
        const bool startsWord = i == 0 || !title[i - 1].isLetterOrNumber();
        (startsWord ? starts : others).append(i);
    }
    return starts + others;
}

QString withLetterMarked(const QString& plain, qsizetype letter)
{
    QString escaped;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == letter)
            escaped += u'&';
        escaped += plain[i];
        if (plain[i] == u'&')
            escaped += u'&';
    }
    return escaped;
}

void markActions(const QList<QAction*>& actions);

void watch(QMenu& menu)
{
    if (menu.property(kWatched).toBool())
        return;
    menu.setProperty(kWatched, true);
    // Connected after the menu's own fillers and retitlers, so it sees their titles.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { markActions(menu.actions()); });
}

void markActions(const QList<QAction*>& actions)
{
    struct Item {
        QAction* action;
        QString plain;
        QList<qsizetype> letters;
        qsizetype chosen = -1;
    };
    std::vector<Item> items;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        if (QMenu* menu = action->menu()) {
            watch(*menu);
            markActions(menu->actions());
        }
        const QString plain = visibleText(action->text());
        items.push_back({action, plain, candidates(plain)});
    }
    // Each item in turn takes its most wanted free letter; only with none free does it move an
    // earlier item to another of that item's letters. As many items as possible get a key, and
    // earlier ones keep their first choice.
    QHash<QChar, std::size_t> owners;
    std::function<bool(std::size_t, QSet<QChar>&)> place = [&](std::size_t index, QSet<QChar>& tried) {
        Item& item = items[index];
        const auto take = [&](qsizetype at) {
            owners[item.plain[at].toLower()] = index;
            item.chosen = at;
            return true;
        };
        for (const qsizetype at : item.letters) {
            if (!owners.contains(item.plain[at].toLower()))
                return take(at);
        }
        for (const qsizetype at : item.letters) {
            const QChar key = item.plain[at].toLower();
            if (tried.contains(key))
                continue;
            tried.insert(key);
            if (place(owners.value(key), tried))
                return take(at);
        }
        return false;
    };
    for (std::size_t index = 0; index < items.size(); ++index) {
        QSet<QChar> tried;
        place(index, tried);
    }
    for (const Item& item : items) {
        const QString title = withLetterMarked(item.plain, item.chosen);
        if (title != item.action->text())
            item.action->setText(title);
    }
}

} // namespace

void mark(QMenuBar& bar)
{
    markActions(bar.actions());
}

QString visibleText(const QString& title)
{
    QString plain;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        plain += title[i];
    }
    return plain;
}

} // namespace bw::MenuMnemonics
