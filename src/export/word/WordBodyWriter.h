#pragma once

#include "export/ExportImages.h"
#include "export/ExportSources.h"
#include "export/PreparedExport.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace bw {

class ExportAssets;
class MarkdownNode;
enum class TableAlignment : std::uint8_t;
struct ExportStores;

// Walks a Markdown tree prepared for Word and writes WordprocessingML: styled paragraphs, runs,
// list numbering, tables, pictures and formulas as inline drawings, hyperlinks, footnote
// references and comment ranges. Then renders the main document, the numbering definitions and
// the document relationships from what it collected. One writer for the body and one per footnote
// (in note mode: no pictures, no formula images, no hyperlinks, and the note's runs only, for the
// package to put into the note's single paragraph). Nesting past DeepNesting's depth is written
// as plain paragraphs and runs.
class WordBodyWriter final {
public:
    enum class ItemMarker { nonePending, noBox, tickedBox, emptyBox };

    struct List {
        bool ordered = false;
        // Nesting depth when the list began, from 0.
        int level = 0;
        int start = 1;
    };

    struct Image {
        QString name;
        QByteArray data;
    };

    // The comment ids whose range some writer of the package has started: a comment's range is
    // written once, in one story, however many markers for it the text holds.
    using ClaimedComments = std::set<int>;

    // Word numbering defines the levels 0 to 8; deeper lists keep the last one.
    static constexpr int deepestNumberingLevel = 8;

    WordBodyWriter(const PreparedExport& prepared, ExportStores& stores, ExportAssets* assets, bool inNote,
        ClaimedComments& claimedComments);

    void visit(const MarkdownNode& node);
    // Ends the comment ranges this writer started and never met the end of.
    void finish();

    void emitParagraph(const std::optional<QString>& style);
    void appendRun(QStringView text, const std::optional<QString>& characterStyle = std::nullopt);
    void appendPicture(const ExportImages::Picture& picture, const QString& name, const std::optional<QString>& link);

    QByteArray documentXML() const;
    QString numberingXML() const;
    QString relationshipsXML(bool footnotes, bool comments) const;

    const QString& body() const { return m_body; }
    // Runs not yet closed into a paragraph; in note mode, every run of the note.
    const QString& runs() const { return m_runs; }
    const std::vector<Image>& images() const { return m_images; }
    // In note mode, the comments the note's text starts, in order. Readers take no comment inside
    // a note (LibreOffice refuses the whole package), so the note writes none of them: the body
    // anchors them on the note's mark instead.
    const std::vector<int>& noteComments() const { return m_noteComments; }
    // The comments of each note by note number, anchored on the note's first mark.
    void anchorNoteComments(std::map<int, std::vector<int>> comments) { m_commentsByNote = std::move(comments); }
    // The linked files that were not read: see ExportSources.
    QStringList leftOut() const { return m_sources.leftOut(); }

    // Markup characters as entities; control characters but tab, line feed and carriage return,
    // U+FFFE, U+FFFF and unpaired surrogates dropped: none of them may stand in XML.
    static QString escape(QStringView text);
    // The same, added to the end of a text.
    static void appendEscaped(QString& to, QStringView text);
    // The link as a URI reference: what a URI may not hold percent-encoded as UTF-8, valid "%XX"
    // escapes kept. A relationship target with a space or a letter beyond ASCII is invalid.
    static QString uriReference(const QString& link);

private:
    void visitChildren(const MarkdownNode& node);
    void writeFlat(const MarkdownNode& node);
    void writeCodeBlock(const MarkdownNode& node);
    void writeList(const MarkdownNode& node);
    void writeListItem(const MarkdownNode& node);
    void writeTable(const MarkdownNode& node);
    void writeTableRow(const MarkdownNode& row, int columns, std::span<const TableAlignment> alignments);
    static QString cellAlignment(std::span<const TableAlignment> alignments, qsizetype column);
    void writeLink(const MarkdownNode& node);
    void writePicture(const MarkdownNode& node);
    bool writeFormula(QStringView source);
    const std::optional<ExportImages::Formula>& typeset(const QString& latex, bool display);
    void writeMedia(const QUrl& url);
    void writeInlineHtml(QStringView html);
    void referenceNote(int number);
    void startComment(int id);
    void endComment(int id);
    QString addLink(const QString& target);

    const PreparedExport& m_prepared;
    ExportStores& m_stores;
    ExportAssets* m_assets;
    ExportSources m_sources;
    bool m_inNote;
    ClaimedComments& m_claimedComments;

    QString m_body;
    QString m_runs;
    std::vector<Image> m_images;
    bool m_centreParagraph = false;
    bool m_inCaption = false;
    int m_bold = 0;
    int m_italic = 0;
    int m_strike = 0;
    std::optional<QString> m_highlight;
    bool m_inLink = false;
    int m_quoteDepth = 0;
    // Tree levels above the node being visited.
    int m_depth = 0;
    std::vector<int> m_listStack;
    ItemMarker m_itemMarker = ItemMarker::nonePending;
    std::vector<List> m_lists;
    std::vector<QString> m_links;
    // The mark readers show for each note referred to so far, by note number.
    std::map<int, int> m_noteMarks;
    // Started by this writer, in the order started; ended ones leave.
    std::vector<int> m_openComments;
    std::vector<int> m_noteComments;
    std::map<int, std::vector<int>> m_commentsByNote;
    std::map<std::pair<QString, bool>, std::optional<ExportImages::Formula>> m_typeset;
};

} // namespace bw
