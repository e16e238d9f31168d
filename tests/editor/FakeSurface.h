/*
 * Gives the link and comment editors a text to work on in memory, and catches the addresses they
 * would open. Applying an edit first stores its inverse and then replaces the text and selection,
 * so undo can walk back one edit at a time. Popups get a fixed anchor rectangle and a real but
 * otherwise idle widget. Links, view presence and screenplay mode are plain fields a test sets.
 */
#pragma once

#include "editor/coordinator/EditingSurface.h"
#include "editor/popups/UrlOpener.h"
#include "engine/EditStep.h"
#include "support/MarkedText.h"

#include <QList>
#include <QWidget>

#include <map>
#include <vector>

namespace bw::test {

// A text view for the link and comment editors: a marked text, every applied edit kept as one
// undo step, the beeps counted.
class FakeSurface final : public EditingSurface {
public:
    explicit FakeSurface(const QString& marked = QStringLiteral("‸")) { load(marked); }

    // Replaces text and selection but keeps the history, whose steps belong to the earlier text.
    void load(const QString& marked) { current = MarkedText::parse(marked); }
    QString written() const { return current.written(); }
    // Takes back the last edit, as the view's Undo does.
    void undo()
    {
        // Needs at least one applied edit, as back() on an empty vector is undefined. There is no
        // redo: the step is dropped.
        const Step step = history.back();
        history.pop_back();
        current = {step.inverse.applied(current.text), step.inverse.selection};
    }

    bool hasView() const override { return viewAlive; }
    QString text() const override { return current.text; }
    TextRange selection() const override { return current.selection; }
    void setSelection(TextRange selection) override { current.selection = selection; }
    void apply(const ProposedChange& edit) override
    {
        // Has to precede the assignment below, because the inverse is worked out from the text and
        // selection as they were before the edit.
        history.push_back(
            {EditStep::of(edit.replacements, current.text, EditKind::command, current.selection, edit.selection)
                    .undoChange()});
        current = {edit.applied(current.text), edit.selection};
    }
    std::optional<QRect> globalRect(TextRange range) const override
    {
        // The range asked for is kept so that a test can check what a popup was anchored to; the
        // rectangle is the same for any range.
        anchors.push_back(range);
        return QRect(40, 40, 1, 20);
    }
    // The method is const but the interface wants a mutable widget, hence the cast. The surface
    // keeps ownership.
    QWidget* widget() const override { return const_cast<QWidget*>(&view); }
    std::optional<QString> linkAt(qsizetype index) const override
    {
        // Matches the exact index only: a link covering several characters needs an entry for each
        // one a test asks about.
        const auto link = links.find(index);
        return link == links.end() ? std::nullopt : std::optional(link->second);
    }
    bool isScreenplay() const override { return screenplay; }
    void beep() override { ++beeps; }

    struct Step {
        ProposedChange inverse;
    };

    MarkedText current;
    std::vector<Step> history;
    mutable std::vector<TextRange> anchors;
    std::map<qsizetype, QString> links;
    QWidget view;
    bool viewAlive = true;
    bool screenplay = false;
    int beeps = 0;
};

// Notes what would have been handed to the desktop.
class FakeUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override { opened << url; }
    QList<QUrl> opened;
};

} // namespace bw::test
