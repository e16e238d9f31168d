/*
 * Gives tests a styler with its own stores, an engine built on that styler, and input handlers
 * whose answers a test can script. A test makes the styler first and passes it to the engine
 * builder, which hands the engine the shared styler pointer. The handlers funnel their questions
 * through one private method that notes the question's name and then calls the installed answer.
 */
#pragma once

#include "editor/input/InputHandlers.h"
#include "engine/DocumentEngine.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace bw::test {

// A styler over its own stores, with the light theme.
struct TestStyler {
    // Must stay declared before styler: members are built in this order, and the constructor takes
    // the context from these stores to make the styler.
    StylingStores stores;
    std::shared_ptr<MarkdownStyler> styler;

    TestStyler();
};

// An engine styled whole at once around the caret, for the map of hidden markup it builds.
std::unique_ptr<DocumentEngine> styledEngine(
    TestStyler& styler, const QString& text, qsizetype caret, bool screenplay = false);

// Handlers that answer what the test installs and note every question asked.
class FakeHandlers final : public InputHandlers {
public:
    using Answer = std::function<std::optional<ProposedChange>(const QString&, TextRange)>;
    // An empty function counts as having no answer, so a test installs only those it cares about.
    Answer table, tab, backtab, screenplay, list, paragraph, indent, outdent, space;
    // Mutable because the questions are const methods and still have to be noted, oldest first.
    mutable QStringList asked;

    std::optional<ProposedChange> tableNewline(const QString& t, TextRange s) const override
    {
        return ask("tableNewline", table, t, s);
    }
    std::optional<ProposedChange> tableTab(const QString& t, TextRange s) const override
    {
        return ask("tableTab", tab, t, s);
    }
    std::optional<ProposedChange> tableBacktab(const QString& t, TextRange s) const override
    {
        return ask("tableBacktab", backtab, t, s);
    }
    std::optional<ProposedChange> screenplayNewline(const QString& t, TextRange s) const override
    {
        return ask("screenplayNewline", screenplay, t, s);
    }
    std::optional<ProposedChange> listNewline(const QString& t, TextRange s) const override
    {
        return ask("listNewline", list, t, s);
    }
    // The list of ranges is dropped here so that this question fits the same Answer signature as
    // the others; a test cannot see it.
    std::optional<ProposedChange> paragraphNewline(
        const QString& t, TextRange s, const std::vector<TextRange>&) const override
    {
        return ask("paragraphNewline", paragraph, t, s);
    }
    std::optional<ProposedChange> listIndent(const QString& t, TextRange s) const override
    {
        return ask("listIndent", indent, t, s);
    }
    std::optional<ProposedChange> listOutdent(const QString& t, TextRange s) const override
    {
        return ask("listOutdent", outdent, t, s);
    }
    std::optional<ProposedChange> listSpace(const QString& t, TextRange s) const override
    {
        return ask("listSpace", space, t, s);
    }

private:
    std::optional<ProposedChange> ask(const char* name, const Answer& answer, const QString& t, TextRange s) const
    {
        // Noted before the answer is looked up, so a question nobody answers still appears in the
        // list.
        asked << QString::fromLatin1(name);
        return answer ? answer(t, s) : std::nullopt;
    }
};

} // namespace bw::test
