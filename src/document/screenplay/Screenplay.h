#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QSet>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace bw {

class Regex;

// A Fountain screenplay: one element per line of the text, and the boneyards (/* … */) found
// anywhere in it. Parsing is a pure function of the text and never fails.
struct Screenplay {
    struct Element {
        enum class Kind {
            section,
            titleKey,
            titleValue,
            sceneHeading,
            action,
            character,
            parenthetical,
            dialogue,
            lyric,
            transition,
            centered,
            synopsis,
            pageBreak,
            boneyard,
            blank,
        };

        Kind kind = Kind::blank;
        // The number of leading "#" of a section; 0 for every other kind.
        int level = 0;
        // The line without its terminator, indentation and trailing spaces included.
        TextRange range;
        // Fountain markup that is not content: forcing characters, the "#" run, "> <", title keys, "^".
        std::vector<TextRange> marks;
        // A character cue ending in "^": the second speaker of dual dialogue.
        bool isDual = false;
        // A scene heading's trailing "#…#" with the spaces or tabs around it.
        std::optional<TextRange> sceneNumber;

        // A line with nothing on it: it ends a dialogue and parts groups of lines.
        bool isEmptyLine() const { return kind == Kind::blank && range.isEmpty(); }

        friend bool operator==(const Element&, const Element&) = default;
    };

    // One emphasis run, its marks included.
    struct Emphasis {
        TextRange range;
        int markLength = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;

        friend bool operator==(const Emphasis&, const Emphasis&) = default;
    };

    struct Link {
        TextRange full;
        TextRange text;

        friend bool operator==(const Link&, const Link&) = default;
    };

    std::vector<Element> elements;
    // From "/*" through "*/", or to the end of the text when unclosed.
    std::vector<TextRange> boneyards;
    // How many sections and scene headings the elements hold, and how many times "[[" occurs in
    // the text (overlapping: "[[[" twice). Kept up to date by updated(), so that whether there is
    // an outline is known without reading the whole script.
    qsizetype outlineElements = 0;
    qsizetype noteOpeners = 0;

    static Screenplay parse(const QString& text);
    // The screenplay of the changed text, classifying again only the lines whose kind the change
    // can reach: an element's kind depends on the lines around it, so the blank-line-separated
    // groups around the change are taken, and the whole text when a title page is involved or the
    // change makes, ends or reaches a boneyard's marks. replaced: the characters of the old text
    // the change replaced.
    Screenplay updated(const QString& newText, const TextChange& change, const QString& replaced) const;
    // The boneyard carried across a change that writes or takes away no boneyard mark: moved when
    // the change is before it, longer or shorter when the change falls between its marks, and
    // nothing when the change reaches a mark.
    static std::optional<TextRange> carried(TextRange boneyard, const TextChange& change);

    // The end of the title page: the location of the first blank element when the script opens
    // with a title page and that location is before length.
    std::optional<qsizetype> titleGap(qsizetype length) const;

    // The element of the line holding location; a line's end (where its terminator begins) counts.
    const Element* element(qsizetype location) const;
    // The index of the element whose line holds the position (its end counts), else of the next
    // one, else of the last; the screenplay has elements.
    size_t indexHolding(qsizetype position) const;

    // Marks inside the hidden ranges (boneyards, removed text) pair with nothing.
    static std::vector<Emphasis> emphases(const QString& text, TextRange range, std::span<const TextRange> hidden = {});
    // Notes "[[…]]", one line at most.
    static std::vector<TextRange> notes(const QString& text, TextRange range);
    static std::vector<Link> links(const QString& text, TextRange range);

    // The lower-case keys that open a title page.
    static const QSet<QString>& titleKeys();
    static const Regex& sceneHeading();
    static const Regex& link();

    // The key of a title-page line, its colon included: letters and spaces from the line's first
    // character, which must be a letter.
    static std::optional<TextRange> titleKey(const QString& text, TextRange line);
    // The part before the first "(" has a letter and no lower-case letter.
    static bool isUppercase(QStringView text);

    friend bool operator==(const Screenplay&, const Screenplay&) = default;
};

} // namespace bw
