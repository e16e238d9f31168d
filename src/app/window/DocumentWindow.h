#pragma once

#include "app/window/BackgroundStatistics.h"
#include "app/window/SprintPermissions.h"
#include "editor/coordinator/DocumentBinding.h"
#include "editor/coordinator/EditorInputs.h"
#include "styling/StylingContext.h"
#include "styling/theme/MarkdownTheme.h"

#include <QMainWindow>

#include <optional>

class QTimer;

namespace bw {

class AppDocument;
class EditorController;
class EditorToolbar;
class MarkdownEditorView;
class OfflineToggle;
class OutlineButton;
class StatusLine;
class ThumbnailTask;
class TitlebarStyler;
class UsageData;
class UserDefaults;
class WritingTimer;

// The window of one document: the editor on a page in the theme's colours, the toolbar that steps
// aside while the writer types, and the counts in the corner. It follows the desktop's appearance,
// the settings as they change and the writing sprint's permissions; typewriter scrolling and focus
// highlighting can be switched for this window alone until the next sprint starts or ends.
class DocumentWindow final : public QMainWindow, public DocumentBinding {
    Q_OBJECT

public:
    struct Services {
        // The stores outlive the window.
        StylingContext styling;
        UsageData& usage;
        // The application's; none leaves the Offline item out.
        OfflineToggle* offline = nullptr;
        // The application's; none leaves the Timer item out.
        WritingTimer* timer = nullptr;
        // Counts whole texts; none counts them on a worker.
        BackgroundStatistics::Counter counter = {};
    };

    DocumentWindow(AppDocument& document, const Services& services, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // The window's theme, computed afresh from the settings and the desktop's appearance.
    MarkdownTheme theme() const;
    bool isDarkScheme() const;

    EditorController& editor() const { return *m_editor; }
    EditorToolbar& toolbar() const { return *m_toolbar; }
    MarkdownEditorView& editorView() const { return *m_editorView; }
    TitlebarStyler& styler() const { return *m_styler; }
    StatusLine& statusLine() const { return *m_statusLine; }
    OutlineButton& outlineButton() const { return *m_outlineButton; }
    const EditorInputs& inputs() const { return m_inputs; }
    UsageData& usage() const { return m_services.usage; }

    // What the toolbar's Writing Help switch reads and writes: any of the four switches on; a
    // write, whatever its value, toggles them.
    bool writingHelp() const;
    void setWritingHelp(bool);

    // DocumentBinding
    const MarkdownDocument& document() const override;
    void write(const MarkdownDocument& document) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingChanged(const QString& key);
    void sprintChanged();
    void refresh();
    void documentChangedOutside();
    void applyAppearance();
    void updateToolbar();
    void updateStatusLine();
    void refreshStatusLineSoon();
    // The document's counts after its front matter; nothing while they are being counted afresh.
    std::optional<DocumentStatistics> documentStatistics();
    void followStatistics(const MarkdownDocument& after);
    void statisticsArrived();
    void noteEditForUsage(std::optional<qint64> wordsBefore = std::nullopt);
    void placeOverlays();
    EditorInputs makeInputs() const;
    void noteAppeared();
    void updateThumbnail();

    AppDocument& m_document;
    Services m_services;
    UserDefaults& m_defaults;
    EditorController* m_editor;
    TitlebarStyler* m_styler;
    EditorToolbar* m_toolbar;
    QWidget* m_page;
    MarkdownEditorView* m_editorView = nullptr;
    StatusLine* m_statusLine;
    OutlineButton* m_outlineButton;
    QTimer* m_statusTimer;
    ThumbnailTask* m_thumbnail;
    EditorInputs m_inputs;
    MarkdownTheme m_theme;
    SprintPermissions m_sprint;
    std::optional<bool> m_typewriterOverride;
    std::optional<bool> m_focusOverride;
    bool m_showsMarkdown = false;
    bool m_hasAppeared = false;
    // The document the editor last wrote: a change to any other came from outside.
    quint64 m_writtenRevision = 0;
    bool m_hasPainted = false;
    bool m_editorGoing = false;
    // Counted after the first paint, or at the first edit before it.
    BackgroundStatistics m_statistics;
    // The usage data hear of an edit once the document's words are known.
    bool m_editAwaitingCount = false;
};

} // namespace bw
