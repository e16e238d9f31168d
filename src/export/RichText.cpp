/*
 * Bounds the nesting of the HTML, has Qt read it into a text document and writes that as RTF.
 */
#include "export/RichText.h"

#include "export/DataUrlDocument.h"
#include "export/DeepNesting.h"
#include "export/HtmlForQt.h"
#include "export/RtfWriter.h"

namespace bw::RichText {

std::optional<QByteArray> rtf(const QString& html)
{
    DataUrlDocument document;
    // Qt's HTML reader knows strikethrough as <s> only.
    QString read = HtmlForQt::prepared(DeepNesting::boundedHtml(html));
    read.replace(QStringLiteral("<del>"), QStringLiteral("<s>")).replace(QStringLiteral("</del>"), QStringLiteral("</s>"));
    document.setHtml(QStringLiteral("<!DOCTYPE html><meta charset=\"utf-8\">") + read);
    if (document.isEmpty())
        return std::nullopt;
    // The source reads from document, which has to outlive this call; as a local it does.
    return RtfWriter::write(document, [&](const QString& name) { return document.pictureBytes(name); });
}

} // namespace bw::RichText
