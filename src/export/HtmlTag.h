#pragma once

#include <QStringView>

#include <optional>
#include <vector>

namespace bw {

// One tag of an HTML text, read as a browser's tokenizer reads it: a quoted attribute value may
// hold ">", an unquoted one ends at a space, and a tag the text ends inside runs to its end.
struct HtmlTag {
    enum class Kind { opening, closing, comment };

    struct Attribute {
        QStringView name;
        // The value as written, without its quotes; empty and at the name's end when there is none.
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
        // '"' or '\'', or 0 for a value written bare or no value at all.
        char16_t quote = 0;
    };

    Kind kind = Kind::comment;
    QStringView name;
    std::vector<Attribute> attributes;
    qsizetype start = 0;
    // Just past the tag's ">", or the text's end when it ends inside the tag.
    qsizetype end = 0;
    bool complete = false;

    // The tag or comment that starts at the "<" at `at`; nothing when that "<" is text.
    static std::optional<HtmlTag> at(QStringView html, qsizetype at);
    // The first tag or comment that starts at or after `from`.
    static std::optional<HtmlTag> next(QStringView html, qsizetype from);

    bool is(QStringView tagName) const;
    const Attribute* attribute(QStringView attributeName) const;
};

} // namespace bw
