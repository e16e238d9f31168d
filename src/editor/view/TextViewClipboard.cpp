#include "editor/view/TextViewClipboard.h"

#include "editor/media/ClipboardMedia.h"
#include "editor/view/MarkdownTextView.h"
#include "shell/Alerts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bw {

namespace {

// What a change took out of the text, when all of it went from the caret's place: none when it
// also put something in or took text from both sides of the caret.
std::optional<QString> removedAt(const QString& before, const QString& after, qsizetype caret)
{
    const qsizetype length = before.size() - after.size();
    if (length <= 0 || caret < 0 || caret > after.size())
        return std::nullopt;
    const QStringView kept(after);
    if (!before.startsWith(kept.left(caret)) || !before.endsWith(kept.mid(caret)))
        return std::nullopt;
    return before.mid(caret, length);
}

// How a cut of the range changed the text when it kept markers among the pieces it took: the text
// around the range as it was, and only the markers left of the range. The markers are matched in
// order to characters of the cut text, so that what lies between those goes back between them.
std::optional<TextViewClipboard::CutAround> cutAround(const QString& before, const QString& after, TextRange range)
{
    const qsizetype tail = before.size() - range.max();
    const TextRange kept{range.location, after.size() - range.location - tail};
    const QStringView was(before);
    const QStringView is(after);
    if (kept.length <= 0 || was.left(range.location) != is.left(range.location) || was.right(tail) != is.right(tail))
        return std::nullopt;
    TextViewClipboard::CutAround around{
        before.mid(range.location, range.length), kept, after.mid(kept.location, kept.length), {}};
    qsizetype from = 0;
    for (qsizetype marker = 0; marker <= kept.length; ++marker) {
        const qsizetype to
            = marker < kept.length ? around.cut.indexOf(after[kept.location + marker], from) : around.cut.size();
        if (to < 0)
            return std::nullopt;
        if (to > from)
            around.pieces.push_back({{kept.location + marker, 0}, around.cut.mid(from, to - from)});
        from = to + 1;
    }
    return around;
}

} // namespace

TextViewClipboard::TextViewClipboard(MarkdownTextView& view)
    : m_view(view)
{
}

// A cut into a styled span keeps the markers it cut into, so the clipboard takes what the cut
// removed rather than the selection: pasted back at the caret, the markers would come twice.
void TextViewClipboard::cut()
{
    const TextRange range = m_view.selectedRange();
    if (range.isEmpty())
        return;
    const QString before = m_view.text();
    const QString selected = before.mid(range.location, range.length);
    std::optional<QString> removed;
    m_cutAround.reset();
    if (m_view.applyChange({{range, QString()}}, EditKind::cut, {range.location, 0})) {
        removed = removedAt(before, m_view.text(), m_view.selectedRange().location);
        if (!removed)
            m_cutAround = cutAround(before, m_view.text(), range);
    }
    QGuiApplication::clipboard()->setMimeData(mimeData(removed.value_or(selected)).release());
}

// A cut across a styled span's edge keeps the span's markers among the pieces it takes, and the
// clipboard holds them too: pasted back where the cut left them, the pieces go back around them
// instead of bringing the markers a second time. The caret may rest on either side of them: after
// them at a line's start, in front of them elsewhere.
bool TextViewClipboard::pasteAroundKeptMarkers(const QString& pasted, TextRange range)
{
    if (!m_cutAround || pasted != m_cutAround->cut || !range.isEmpty())
        return false;
    const CutAround& around = *m_cutAround;
    const TextRange kept = around.kept;
    if ((range.location != kept.location && range.location != kept.max())
        || m_view.text().mid(kept.location, kept.length) != around.keptText)
        return false;
    return m_view.applyChange(around.pieces, EditKind::paste, {kept.location + pasted.size(), 0});
}

void TextViewClipboard::copy()
{
    if (m_view.hasSelectedText())
        QGuiApplication::clipboard()->setMimeData(selectionMimeData().release());
}

std::unique_ptr<QMimeData> TextViewClipboard::selectionMimeData() const
{
    const TextRange range = m_view.selectedRange();
    return mimeData(m_view.text().mid(range.location, range.length));
}

std::unique_ptr<QMimeData> TextViewClipboard::mimeData(const QString& copied) const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(copied);
    if (const auto payload = m_view.client()->mediaForCopy(copied))
        ClipboardMedia::writePayload(*data, *payload);
    return data;
}

void TextViewClipboard::paste()
{
    if (m_pasteBlocked) {
        m_view.beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || insertImage(*data, std::nullopt) || pasteWithMedia(*data))
        return;
    insertPlain(ClipboardMedia::plainText(*data), m_view.selectedRange(), EditKind::paste);
}

void TextViewClipboard::pastePlainText()
{
    if (m_pasteBlocked) {
        m_view.beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data)
        insertPlain(ClipboardMedia::plainText(*data), m_view.selectedRange(), EditKind::paste);
}

void TextViewClipboard::insertPlain(const QString& pasted, TextRange range, EditKind kind)
{
    if (pasted.isEmpty() || (kind == EditKind::paste && pasteAroundKeptMarkers(pasted, range)))
        return;
    m_view.applyChange({{range, pasted}}, kind, {range.location + pasted.size(), 0});
}

bool TextViewClipboard::pasteWithMedia(const QMimeData& data)
{
    const QString pasted = ClipboardMedia::plainText(data);
    if (pasted.isEmpty())
        return false;
    const auto payload = ClipboardMedia::payload(data);
    return payload && m_view.client()->pasteWithMedia(pasted, *payload);
}

bool TextViewClipboard::insertImage(const QMimeData& data, std::optional<qsizetype> location)
{
    const ClipboardMedia::Found found = ClipboardMedia::image(data);
    if (found.refusal) {
        if (Alerts* alerts = Alerts::shared())
            alerts->say(MarkdownTextView::tr("The media was not added"), *found.refusal, WindowToken{m_view.window()});
        else
            m_view.beep();
        return true;
    }
    if (!found.picture)
        return false;
    const PastedPicture& picture = *found.picture;
    return m_view.client()->insertImage(picture.data, picture.ext, picture.base, location, picture.source);
}

void TextViewClipboard::deleteSelection()
{
    const TextRange range = m_view.selectedRange();
    if (!range.isEmpty())
        m_view.applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
}

void TextViewClipboard::publishPrimarySelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const TextRange range = m_view.selectedRange();
    if (!range.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(m_view.text().mid(range.location, range.length), QClipboard::Selection);
}

void TextViewClipboard::pasteSelectionAt(QPointF viewportPoint)
{
    if (m_pasteBlocked) {
        m_view.beep();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    const QString pasted = data ? ClipboardMedia::plainText(*data) : QString();
    if (pasted.isEmpty())
        return;
    const qsizetype position = m_view.clickedPosition(viewportPoint);
    insertPlain(pasted, {position, 0}, EditKind::paste);
}

} // namespace bw
