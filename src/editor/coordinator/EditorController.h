#pragma once

#include "analytics/UsageFeature.h"
#include "commands/BlockStyle.h"
#include "commands/InlineStyle.h"
#include "commands/screenplay/ScreenplayElementStyle.h"
#include "commands/screenplay/ScreenplayExtra.h"
#include "document/DocumentStatistics.h"
#include "document/HighlightColour.h"
#include "editor/coordinator/EditorCommandHost.h"

#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace bw {

class ScreenplayEditing;
class UserDefaults;

// One document window's state at the caret and its formatting actions. The toolbar, status line,
// Format menu and text-format popover read the state and follow its change signals, each sent
// only when the value really changed; every action counts its usage feature, computes an edit and
// hands it to the editor as one undoable change.
class EditorController final : public QObject {
    Q_OBJECT

public:
    enum class CommentAction { none, add, reply };

    // The proofreader's status: checking, or done with a count of issues.
    struct Proofreading {
        enum class State { checking, found };
        State state = State::checking;
        int issues = 0;

        static Proofreading checking() { return {}; }
        static Proofreading found(int issues) { return {State::found, issues}; }
        friend bool operator==(const Proofreading& a, const Proofreading& b)
        {
            return a.state == b.state && (a.state == State::checking || a.issues == b.issues);
        }
    };

    using UsageCounter = std::function<void(UsageFeature)>;
    using InlineStyles = std::set<MarkdownCommands::InlineStyle>;

    // Counts through the shared usage record and keeps the pen colour in the standard defaults
    // unless told otherwise.
    explicit EditorController(
        UsageCounter count = {}, UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    ~EditorController() override;

    // Held weakly: the coordinator, which also clears it when it goes.
    template <typename Host>
        requires std::derived_from<Host, QObject> && std::derived_from<Host, EditorCommandHost>
    void setHost(Host* host)
    {
        m_hostObject = host;
        m_host = host;
    }
    void setHost(std::nullptr_t)
    {
        m_hostObject = nullptr;
        m_host = nullptr;
    }
    EditorCommandHost* host() const { return m_hostObject ? m_host : nullptr; }

    // Until given, the screenplay actions only count.
    void setScreenplayEditing(std::shared_ptr<const ScreenplayEditing> editing);

    bool isReady() const { return m_isReady; }
    void setReady(bool ready);
    bool isScreenplay() const { return m_isScreenplay; }
    void setScreenplay(bool screenplay);

    MarkdownCommands::BlockStyle blockStyle() const { return m_blockStyle; }
    std::optional<ScreenplayElementStyle> screenplayStyle() const { return m_screenplayStyle; }
    const ScreenplayExtras& screenplayExtras() const { return m_screenplayExtras; }
    bool canInsertTitlePage() const { return m_canInsertTitlePage; }
    const InlineStyles& inlineStyles() const { return m_inlineStyles; }
    std::optional<MarkdownExtensions::HighlightColour> highlightColour() const { return m_highlightColour; }
    bool isInTable() const { return m_isInTable; }
    CommentAction commentAction() const { return m_commentAction; }
    bool hasHeadings() const { return m_hasHeadings; }
    const std::optional<DocumentStatistics>& selectionStatistics() const { return m_selectionStatistics; }
    const std::optional<Proofreading>& proofreading() const { return m_proofreading; }
    void setProofreading(const std::optional<Proofreading>& proofreading);

    // The colour new highlights are made in, shared by every window through the defaults.
    MarkdownExtensions::HighlightColour penColour() const;
    void setPenColour(MarkdownExtensions::HighlightColour colour);

    // Recomputes the state at the caret from the editor's text and selection.
    void refresh();

    void toggle(MarkdownCommands::InlineStyle style);
    void setHighlightColour(MarkdownExtensions::HighlightColour colour);
    void setBlockStyle(MarkdownCommands::BlockStyle style);
    void setScreenplayElement(ScreenplayElementStyle style);
    void toggleScreenplay(ScreenplayExtra extra);
    void insertTitlePage();
    void toggleUnderline();
    void insertFootnote();
    void insertCode();
    void comment();
    void resolveComment();
    void toggleChecked();
    void insertDivider();
    // The link and media items of the menu and the popover: counted, then handed to the editor.
    void editLink();
    void insertMedia();

    // What the comment command can do at the selection; threads inside code are not threads.
    static CommentAction commentAction(
        const QString& text, TextRange selection, const std::vector<TextRange>& code = {});
    // The status line's text; none while proofreading is off.
    static std::optional<QString> summary(const std::optional<Proofreading>& proofreading);

signals:
    void isReadyChanged();
    void isScreenplayChanged();
    void blockStyleChanged();
    void screenplayStyleChanged();
    void screenplayExtrasChanged();
    void canInsertTitlePageChanged();
    void inlineStylesChanged();
    void highlightColourChanged();
    void isInTableChanged();
    void commentActionChanged();
    void hasHeadingsChanged();
    void selectionStatisticsChanged();
    void proofreadingChanged();
    void penColourChanged();

private:
    struct Reading {
        QString text;
        TextRange selection;
    };

    Reading read() const;
    // What a command edits: read once a composition under way has been committed or dropped.
    Reading readForEdit();
    void apply(const ProposedChange& edit);
    // A new highlight shows in its colour: a selection inside a highlight after the edit becomes
    // a caret at its end.
    static ProposedChange caretAfterHighlight(ProposedChange edit, const QString& text);
    void refreshScreenplay(const Reading& reading, const MarkdownDocument& document);
    InlineStyles inlineStylesAt(const Reading& reading, const MarkdownDocument& document) const;
    CommentAction commentActionAt(const Reading& reading) const;
    template <typename T> void assign(T& field, const T& value, void (EditorController::*changed)());

    UsageCounter m_count;
    UserDefaults& m_defaults;
    QPointer<QObject> m_hostObject;
    EditorCommandHost* m_host = nullptr;
    std::shared_ptr<const ScreenplayEditing> m_screenplayEditing;

    bool m_isReady = false;
    MarkdownCommands::BlockStyle m_blockStyle = MarkdownCommands::BlockStyle::body;
    bool m_isScreenplay = false;
    std::optional<ScreenplayElementStyle> m_screenplayStyle;
    ScreenplayExtras m_screenplayExtras;
    bool m_canInsertTitlePage = true;
    InlineStyles m_inlineStyles;
    std::optional<MarkdownExtensions::HighlightColour> m_highlightColour;
    bool m_isInTable = false;
    CommentAction m_commentAction = CommentAction::none;
    bool m_hasHeadings = false;
    std::optional<DocumentStatistics> m_selectionStatistics;
    std::optional<Proofreading> m_proofreading;
};

} // namespace bw
