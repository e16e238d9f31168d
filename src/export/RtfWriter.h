#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class QTextTable;

namespace bw {

// Writes a text document as RTF: headings by size and weight, paragraph spacing, emphasis,
// highlights, links as fields, code in a monospaced font, quotes indented, list items with their
// bullet or number, tables as rows and the pictures whose bytes are given as PNG or JPEG blips.
// All text goes out as ASCII, anything else as \uN ? escapes.
class RtfWriter {
public:
    // The encoded bytes of a picture by its name in the document; nothing leaves it out.
    using PictureSource = std::function<std::optional<QByteArray>(const QString& name)>;

    static QByteArray write(const QTextDocument& document, const PictureSource& pictures);

    // The text with RTF's special characters escaped and everything outside ASCII as \uN ?.
    static QByteArray escaped(QStringView text);

private:
    explicit RtfWriter(const PictureSource& pictures);

    void writeFrame(const QTextFrame& frame);
    void writeTable(const QTextTable& table);
    void writeParagraphFormat(const QTextBlock& block, bool inTable);
    void writeBlock(const QTextBlock& block, bool inTable);
    void writeRuns(const QTextBlock& block);
    void writeRun(const QTextCharFormat& format, QStringView text, int headingLevel);
    void writePicture(const QTextImageFormat& format);
    int colourIndex(const QColor& colour);

    const PictureSource& m_pictures;
    QByteArray m_body;
    std::vector<QColor> m_colours;
};

} // namespace bw
