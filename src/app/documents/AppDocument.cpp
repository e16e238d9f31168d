/*
 * Tracks a document's text against the text last read or written, mostly by revision number. Edits
 * pass through noteChange(), which updates the recorded difference; once that is empty, the new
 * revision becomes the saved one. The live text sits either in m_file or in the editor's document
 * behind m_edited, and document() picks between them. Methods that can change the edited state
 * take isEdited() first and pass it to announceEdited() last, so editedChanged is emitted on a
 * flip alone.
 */
#include "app/documents/AppDocument.h"

#include "platform/FileError.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

AppDocument::AppDocument(MarkdownFile file, const ContentType& type, const QString& path, QObject* parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_revision(m_file.document.revision())
    , m_type(type)
    , m_path(path)
{
    // An untitled document is measured against empty text, so one that starts with text counts as
    // edited from the beginning.
    if (hasFile()) {
        markSaved();
        m_diskStamp = currentDiskStamp();
        m_followed.hold(m_path);
    } else {
        setSavedText(QString());
    }
}

MarkdownFile AppDocument::file() const
{
    MarkdownFile file = m_file;
    file.document = document();
    return file;
}

void AppDocument::setDocument(const MarkdownDocument& document)
{
    const bool wasEdited = isEdited();
    noteChange(document);
    m_edited = nullptr;
    m_file.document = document;
    emit documentChanged();
    announceEdited(wasEdited);
}

void AppDocument::followEditor(const MarkdownDocument& edited)
{
    const bool wasEdited = isEdited();
    noteChange(edited);
    if (!m_edited)
        m_file.document = MarkdownDocument();
    m_edited = &edited;
    emit documentChanged();
    announceEdited(wasEdited);
}

void AppDocument::lendToEditor(const MarkdownDocument& editors)
{
    // A differing revision means the text has changed since it was last noted, so it is announced
    // as an edit. An equal one merely moves where the text is read, and no signal is sent.
    if (editors.revision() != m_revision) {
        followEditor(editors);
        return;
    }
    m_file.document = MarkdownDocument();
    m_edited = &editors;
}

void AppDocument::leaveEditor()
{
    if (!m_edited)
        return;
    // Copies through the pointer, so the editor's document must still exist here.
    m_file.document = *m_edited;
    m_edited = nullptr;
}

void AppDocument::noteChange(const MarkdownDocument& next)
{
    // A change can extend the recorded difference if it starts from the revision last noted. With
    // m_revision at 5 and a document updated from 6, a step is missing, so the saved text is
    // compared whole.
    if (next.revision() == m_revision)
        return;
    // The text before the change is read through the text after it: the editor may have changed
    // its string in place.
    if (next.updatedFrom() == m_revision)
        m_unsaved.note(next.textBefore(), next.change(), next.text());
    else
        m_unsaved = TextDifference::between(m_savedText.text(), next.text());
    m_revision = next.revision();
    if (m_unsaved.isEmpty())
        m_savedRevision = next.revision();
}

void AppDocument::markSaved()
{
    m_savedText.keep(text());
    m_savedRevision = m_revision;
    m_unsaved = {};
}

void AppDocument::setSavedText(const QString& saved)
{
    m_savedText.keep(saved);
    m_unsaved = TextDifference::between(saved, text());
    // When the texts differ, isEdited() compares against 0, which relies on no document having
    // that revision.
    m_savedRevision = m_unsaved.isEmpty() ? m_revision : 0;
}

QString AppDocument::displayName() const
{
    return hasFile() ? QFileInfo(m_path).completeBaseName() : m_untitledName;
}

void AppDocument::setUntitledName(const QString& name)
{
    m_untitledName = name;
    emit nameChanged();
}

AppDocument::DiskStamp AppDocument::currentDiskStamp() const
{
    // A bundle is replaced as a whole, and another program edits its text member.
    QFileInfo info(m_path);
    const bool folder = info.isDir();
    if (folder)
        info = QFileInfo(QDir(m_path).filePath(m_file.textFileName));
    // Size -1 marks a missing file. The folder flag is kept, so a bundle lacking its text member
    // differs from an empty path.
    if (!info.exists())
        return {QDateTime(), -1, folder};
    return {info.lastModified(), info.size(), folder};
}

bool AppDocument::followFile()
{
    if (!hasFile())
        return true;
    const FollowedFile::Found found = m_followed.locate(m_path);
    if (found.whereabouts == FollowedFile::Whereabouts::moved) {
        m_path = found.path;
        emit nameChanged();
    }
    if (found.whereabouts != FollowedFile::Whereabouts::deleted)
        return true;
    const bool wasEdited = isEdited();
    // The name must be taken before the path is cleared, as it comes from the path. With the saved
    // text then empty, whatever text remains counts as edited.
    m_untitledName = displayName();
    m_path.clear();
    setSavedText(QString());
    m_diskStamp = {};
    m_followed.hold(QString());
    emit nameChanged();
    announceEdited(wasEdited);
    return false;
}

bool AppDocument::fileGone() const
{
    return hasFile() && m_followed.locate(m_path).whereabouts == FollowedFile::Whereabouts::deleted;
}

void AppDocument::keepMembersOf(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return;
    try {
        m_file.keepMembersOf(FileWrapper::read(path));
    } catch (const FileError&) {
        // The members read before stay; the next save reports any that cannot be read.
    }
}

void AppDocument::noteWritten(const QString& path, const ContentType& type, const MarkdownDocument& written)
{
    const bool wasEdited = isEdited();
    const bool renamed = path != m_path;
    m_path = path;
    m_type = type;
    // With no edits since the write began, no comparison is needed. Otherwise the written text
    // becomes the saved one, and what was typed meanwhile still counts as edited.
    if (written.revision() == m_revision)
        markSaved();
    else
        setSavedText(written.text());
    m_isDraft = false;
    m_diskStamp = currentDiskStamp();
    m_changedElsewhere = false;
    m_followed.hold(m_path);
    keepMembersOf(m_path);
    if (renamed)
        emit nameChanged();
    emit textWritten();
    announceEdited(wasEdited);
}

void AppDocument::noteReloaded(MarkdownFile file)
{
    const bool wasEdited = isEdited();
    // The editor holds the assets: keep them, with the asset names the file now uses taken.
    if (const auto folder = file.bundleContents.find(QStringLiteral("assets"));
        folder != file.bundleContents.end() && folder->second.isDirectory()) {
        QStringList names;
        for (const auto& member : folder->second.members())
            names << member.first;
        m_file.assets->noteExisting(names);
    }
    file.assets = m_file.assets;
    m_file = std::move(file);
    // Must be cleared before markSaved(), which reads text() through it: left set, the editor's
    // old text would be kept as the saved one.
    m_edited = nullptr;
    m_revision = m_file.document.revision();
    markSaved();
    m_diskStamp = currentDiskStamp();
    m_changedElsewhere = false;
    m_followed.hold(m_path);
    emit documentChanged();
    announceEdited(wasEdited);
}

void AppDocument::noteSavedText(const QString& text)
{
    const bool wasEdited = isEdited();
    setSavedText(text);
    announceEdited(wasEdited);
}

void AppDocument::announceEdited(bool wasEdited)
{
    if (isEdited() != wasEdited)
        emit editedChanged(isEdited());
}

} // namespace bw
