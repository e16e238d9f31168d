#pragma once

#include "app/documents/FollowedFile.h"
#include "app/documents/KeptText.h"
#include "document/files/MarkdownFile.h"
#include "platform/ContentType.h"
#include "text/TextDifference.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

namespace bw {

// One open document: its file value, where it lives (nothing while untitled), the type it is
// saved as, the revision and text last read or written, and its draft. The editor reads and
// replaces the document; the controller does all reading and writing. Main thread only.
class AppDocument : public QObject {
    Q_OBJECT

public:
    AppDocument(MarkdownFile file, const ContentType& type, const QString& path, QObject* parent = nullptr);

    // The file value with the document as it is now.
    MarkdownFile file() const;
    const MarkdownDocument& document() const { return m_edited ? *m_edited : m_file.document; }
    QString text() const { return document().text(); }
    const std::shared_ptr<BundleAssets>& assets() const { return m_file.assets; }
    const QString& textFileName() const { return m_file.textFileName; }
    bool isScreenplay() const { return document().screenplay().has_value(); }
    // Replaces the document with another.
    void setDocument(const MarkdownDocument& document);
    // What the editor writes after every edit: the document it keeps, where it stays for the
    // editor's life. It is read there from now on instead of copied, since a copy held here would
    // make the editor's next change copy its whole text. Until setDocument(), a reload or
    // leaveEditor().
    void followEditor(const MarkdownDocument& edited);
    // The editor made its document from this one: it is read there from now on, before any
    // edit, so that the editor's first change does not copy the whole text either.
    void lendToEditor(const MarkdownDocument& editors);
    // The editor is going: the document keeps its last text as its own.
    void leaveEditor();

    QString filePath() const { return m_path; }
    QUrl fileURL() const { return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path); }
    bool hasFile() const { return !m_path.isEmpty(); }
    ContentType fileType() const { return m_type; }
    // The file's name without its extension, or the untitled name.
    QString displayName() const;
    void setUntitledName(const QString& name);

    // Edited from the first change after the text was last read or written (nothing for an
    // untitled document) until it is that text again: every change makes a new revision, and one
    // that undoes the changes since makes its revision the saved one.
    bool isEdited() const { return m_revision != m_savedRevision; }
    QString savedText() const { return m_savedText.text(); }

    // A brand-new untitled document; not one restored from the drafts or opened from a file.
    bool isDraft() const { return m_isDraft; }
    void setDraft(bool draft) { m_isDraft = draft; }
    // Where an untitled document is autosaved, and the text last written there.
    QString draftPath() const { return m_draftPath; }
    QString draftText() const { return m_draftText.text(); }
    void setDraftPath(const QString& path) { m_draftPath = path; }
    void setDraftText(const QString& text) { m_draftText.keep(text); }

    // The file's time and size when it was last read or written, to notice another program's
    // change.
    struct DiskStamp {
        QDateTime modified;
        qint64 size = -1;
        // A folder stands at the path: a bundle, or another program's folder where a file was.
        bool folder = false;
        bool operator==(const DiskStamp&) const = default;
    };
    DiskStamp diskStamp() const { return m_diskStamp; }
    DiskStamp currentDiskStamp() const;
    // The file on disk was found to hold the saved text after all.
    void noteDiskUnchanged() { m_diskStamp = currentDiskStamp(); }
    // Another program changed the file before this run began (the draft restored was edited
    // against an earlier version): the next write asks, whatever the file's stamp says.
    void noteChangedElsewhere() { m_changedElsewhere = true; }
    bool changedElsewhere() const { return m_changedElsewhere; }

    // Catches up with another program's rename, move or deletion of the file: a moved file is
    // followed where it went; a deleted one leaves the document untitled under its old name, with
    // its text to be saved as a new file. Answers false when the file was deleted.
    bool followFile();
    // The file is neither at its path nor anywhere it was moved to: deleted, or taken away by
    // another program's save that writes the new file a moment later.
    bool fileGone() const;

    // A bundle was written at the path: the members kept for the next save are read from it, as
    // the folder they were read from was replaced.
    void keepMembersOf(const QString& path);

    // The controller's side: a write of the text as it is now has begun.
    void noteWriteStarted() { emit writeStarted(); }
    // The controller's side: a write of the document has succeeded at the path as the type. The
    // writer may have edited on while it was written.
    void noteWritten(const QString& path, const ContentType& type, const MarkdownDocument& written);
    // The file was read again from disk; the text becomes what it holds.
    void noteReloaded(MarkdownFile file);
    // The text is a draft's, restored over what the file holds.
    void noteSavedText(const QString& text);

signals:
    // The text changed, by an edit or a reload.
    void documentChanged();
    void editedChanged(bool edited);
    // The text was written to the document's file.
    void textWritten();
    // A write of the text to the document's file has begun: what is typed from now on is not in it.
    void writeStarted();
    // The file's path or name changed.
    void nameChanged();

private:
    void announceEdited(bool wasEdited);
    // The text now is the saved text.
    void markSaved();
    // The saved text is another than the text now, found by comparing the two once.
    void setSavedText(const QString& saved);
    // Follows the document to its next revision.
    void noteChange(const MarkdownDocument& next);

    MarkdownFile m_file;
    // The editor's document while the document follows it; m_file's is then an empty stand-in.
    const MarkdownDocument* m_edited = nullptr;
    // The revision of the document as last written or read. The editor's document may run ahead
    // of it: the editor writes nothing while an input method composes.
    quint64 m_revision = 0;
    ContentType m_type;
    QString m_path;
    QString m_untitledName = QStringLiteral("Untitled");
    KeptText m_savedText;
    quint64 m_savedRevision = 0;
    // Where the text differs from the saved text.
    TextDifference m_unsaved;
    bool m_isDraft = false;
    QString m_draftPath;
    KeptText m_draftText;
    DiskStamp m_diskStamp;
    bool m_changedElsewhere = false;
    FollowedFile m_followed;
};

} // namespace bw
