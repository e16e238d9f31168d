/*
 * Turns a range of screenplay text into styled cells for printing. A first pass records, for each
 * UTF-16 unit of the range, whether it is hidden and which styles it has; removed text, notes,
 * link syntax and nested emphasis all write into that shared record. A second pass walks the
 * grapheme clusters, skips hidden ones and lone backslashes, and emits cells that point back to
 * their source offset. The record has to be complete before the walk starts, because a cell takes
 * its styles when it is made.
 */
#include "document/screenplay/ScreenplayPrintedText.h"

#include "document/screenplay/Screenplay.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace bw::ScreenplayPrintedText {

namespace {

// Separate bits, so that nested runs combine by OR: bold within italic gives 3.
enum StyleBit : quint8 { boldBit = 1, italicBit = 2, underlineBit = 4 };

// Depth counts from 0, so three nested levels are styled. Marks nested deeper are neither hidden
// nor applied and print as ordinary characters.
constexpr int deepestEmphasis = 2;

// Hidden positions and style bits over the units of one range.
class Marks {
public:
    explicit Marks(TextRange range)
        : m_range(range)
        , m_hidden(size_t(range.length), false)
        , m_bits(size_t(range.length), 0)
    {
    }

    void hide(TextRange part)
    {
        // Parts are given in text positions and clipped to the range, so a removed range that
        // sticks out on either side is harmless. The readers below take offsets from the range's
        // start and check no bounds.
        const TextRange inside = m_range.intersection(part);
        for (qsizetype i = inside.location; i < inside.max(); ++i)
            m_hidden[size_t(i - m_range.location)] = true;
    }

    void addBits(TextRange part, quint8 bits)
    {
        const TextRange inside = m_range.intersection(part);
        for (qsizetype i = inside.location; i < inside.max(); ++i)
            m_bits[size_t(i - m_range.location)] |= bits;
    }

    bool isHidden(qsizetype offset) const { return m_hidden[size_t(offset)]; }
    quint8 bits(qsizetype offset) const { return m_bits[size_t(offset)]; }

private:
    TextRange m_range;
    std::vector<bool> m_hidden;
    std::vector<quint8> m_bits;
};

// Hides the marks of each run, styles its inside and then scans that inside for further runs. For
// "_*a*_" the outer run underlines units 1 to 3, the inner one adds italic to unit 2, and only "a"
// prints, with bits 4 | 2 = 6.
void markEmphasis(const QString& text, TextRange range, std::span<const TextRange> removing, int depth, Marks& marks)
{
    if (depth > deepestEmphasis)
        return;
    for (const Screenplay::Emphasis& emphasis : Screenplay::emphases(text, range, removing)) {
        const qsizetype marker = emphasis.markLength;
        const TextRange inner{emphasis.range.location + marker, emphasis.range.length - 2 * marker};
        if (inner.length <= 0)
            continue;
        marks.hide({emphasis.range.location, marker});
        marks.hide({inner.max(), marker});
        const quint8 bits = quint8((emphasis.bold ? boldBit : 0) | (emphasis.italic ? italicBit : 0)
            | (emphasis.underline ? underlineBit : 0));
        marks.addBits(inner, bits);
        markEmphasis(text, inner, removing, depth + 1, marks);
    }
}

// Walks the grapheme clusters of a range; a finder is made only when a unit could join its
// neighbour, since almost every screenplay character stands alone.
class Clusters {
public:
    Clusters(const QString& text, TextRange range)
        : m_text(text)
        , m_range(range)
    {
    }

    // The length of the cluster starting at position.
    qsizetype lengthAt(qsizetype position)
    {
        const qsizetype end = m_range.max();
        // The last unit is tested first, which keeps the read of position + 1 inside the range.
        // Both units must stand alone, because a plain "e" followed by a combining accent is one
        // cluster.
        if (position + 1 == end || (standsAlone(m_text[position]) && standsAlone(m_text[position + 1])))
            return 1;
        if (!m_finder) {
            // The finder sees only this range, so no cluster reaches past its end, and its
            // positions count from the range's start. It reads the text's own buffer, which must
            // stay unchanged while the walk lasts.
            m_finder.emplace(QTextBoundaryFinder::Grapheme, m_text.constData() + m_range.location, m_range.length);
        }
        m_finder->setPosition(position - m_range.location);
        return m_finder->toNextBoundary() + m_range.location - position;
    }

private:
    // Below the combining marks, only CR LF joins.
    static bool standsAlone(QChar c) { return c.unicode() < 0x300 && c != u'\r'; }

    const QString& m_text;
    TextRange m_range;
    std::optional<QTextBoundaryFinder> m_finder;
};

void appendUppercased(std::vector<Cell>& cells, QStringView character, Cell cell)
{
    // An ASCII character has a single ASCII capital, so the string and the boundary search are
    // skipped.
    if (character.size() == 1 && character[0] < u'\x80') {
        cell.character.assign(1, character[0].toUpper().unicode());
        cells.push_back(std::move(cell));
        return;
    }
    // Full case mapping: "ß" becomes "SS", and every character of it prints.
    const QString upper = character.toString().toUpper();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    // For "SS" the boundaries are 1 and 2, giving two cells; then the finder returns -1 and the
    // loop ends. The cell is copied, not moved, because its styles and source serve each piece.
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        cell.character.assign(reinterpret_cast<const char16_t*>(upper.constData()) + start, size_t(end - start));
        cells.push_back(cell);
    }
}

} // namespace

std::vector<Cell> cells(const QString& text, TextRange range, const std::vector<TextRange>& removing, bool uppercase)
{
    if (range.length < 1)
        return {};
    Marks marks(range);
    for (const TextRange removed : removing)
        marks.hide(removed);
    for (const TextRange note : Screenplay::notes(text, range))
        marks.hide(note);
    for (const Screenplay::Link& link : Screenplay::links(text, range)) {
        marks.hide({link.full.location, 1});
        // Only the link's text stays. With full at 0, length 6, and text at 1, length 1, units 0
        // and 2 to 5 are hidden and unit 1 prints.
        marks.hide({link.text.max(), link.full.max() - link.text.max()});
    }
    markEmphasis(text, range, removing, 0, marks);

    std::vector<Cell> cells;
    cells.reserve(size_t(range.length));
    Clusters clusters(text, range);
    for (qsizetype position = range.location; position < range.max();) {
        const qsizetype length = clusters.lengthAt(position);
        const qsizetype offset = position - range.location;
        const QStringView character = QStringView(text).mid(position, length);
        // Advances before the skip below, which would otherwise loop on the same cluster. The
        // offset and the view were taken first and still refer to the current one.
        position += length;
        // The first unit decides for the whole cluster, both here and for the styles. Dropping the
        // backslash completes an escape: in "\*a" the asterisk opened no run, so "*a" prints.
        if (marks.isHidden(offset) || character == u"\\")
            continue;
        const quint8 bits = marks.bits(offset);
        Cell cell{{}, bool(bits & boldBit), bool(bits & italicBit), bool(bits & underlineBit), range.location + offset};
        if (character == u"\t") {
            cell.character = u" ";
            cells.push_back(std::move(cell));
        } else if (uppercase) {
            appendUppercased(cells, character, std::move(cell));
        } else {
            cell.character.assign(reinterpret_cast<const char16_t*>(character.data()), size_t(character.size()));
            cells.push_back(std::move(cell));
        }
    }
    // Trimming the cells instead of the text also catches spaces that stood before something
    // hidden: "A [[n]]" leaves just "A". Tabs are spaces by now and go too, and a line of nothing
    // else gives an empty result.
    while (!cells.empty() && cells.back().character == u" ")
        cells.pop_back();
    return cells;
}

} // namespace bw::ScreenplayPrintedText
