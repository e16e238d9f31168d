#include "editor/view/TextViewClipboard.h"

#include "editor/media/ClipboardMedia.h"
#include "editor/view/MarkdownTextView.h"
#include "shell/Alerts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bw {

TextViewClipboard::TextViewClipboard(MarkdownTextView& view)
    : m_view(view)
{
}

void TextViewClipboard::cut()
{
    const TextRange range = m_view.selectedRange();
    if (range.isEmpty())
        return;
    copy();
    m_view.applyChange({{range, QString()}}, EditKind::cut, {range.location, 0});
}

void TextViewClipboard::copy()
{
    if (m_view.hasSelectedText())
        QGuiApplication::clipboard()->setMimeData(selectionMimeData().release());
}

std::unique_ptr<QMimeData> TextViewClipboard::selectionMimeData() const
{
    const TextRange range = m_view.selectedRange();
    const QString selected = m_view.text().mid(range.location, range.length);
    auto data = std::make_unique<QMimeData>();
    data->setText(selected);
    if (const auto payload = m_view.client()->mediaForCopy(selected))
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
    if (pasted.isEmpty())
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
