#include "document/InlinePictures.h"

#include "text/ForwardScan.h"
#include "text/LeftmostMatches.h"
#include "text/RegexClasses.h"

#include <optional>

namespace bw::InlinePictures {

namespace {

// Each part of a picture ends at the first unit that may end it, and those are looked for by
// scans that never move back: every opener's part starts no earlier than the last one's.
class PictureScan {
public:
    PictureScan(const QString& text, TextRange range)
        : m_text(text)
        , m_start(range.location)
        , m_end(range.max())
        , m_altEnd(m_end, [this](qsizetype p) { return m_text[p] == u']' || m_text[p] == u'\n'; })
        , m_angleEnd(m_end, [this](qsizetype p) { return m_text[p] == u'>' || m_text[p] == u'\n'; })
        , m_plainEnd(m_end, [this](qsizetype p) { return m_text[p] == u')' || isSpace(p); })
        , m_angleTitle(*this)
        , m_plainTitle(*this)
    {
    }
    // The scans' tests point back at this one.
    PictureScan(const PictureScan&) = delete;
    PictureScan& operator=(const PictureScan&) = delete;

    std::vector<InlinePicture> all()
    {
        return leftmostMatches<InlinePicture>(
            m_start, m_end, [this](qsizetype p) { return pictureAt(p); },
            [](const InlinePicture& picture) { return picture.full.max(); });
    }

private:
    // An optional title and the closing parenthesis after a destination; the destinations of one
    // form never move back, so each form has its own.
    class Ending {
    public:
        explicit Ending(const PictureScan& scan)
            : m_scan(scan)
            , m_spacesEnd(scan.m_end, [&scan](qsizetype p) { return !scan.isSpace(p); })
            , m_titleEnd(scan.m_end, [&scan](qsizetype p) { return scan.m_text[p] == u'"' || scan.m_text[p] == u'\n'; })
        {
        }

        // Where the picture ends, when a title and a parenthesis or a parenthesis alone follow.
        std::optional<qsizetype> after(qsizetype destinationEnd)
        {
            const qsizetype quote = m_spacesEnd.from(destinationEnd);
            if (quote > destinationEnd && m_scan.is(quote, u'"')) {
                const qsizetype close = m_titleEnd.from(quote + 1);
                if (m_scan.is(close, u'"') && m_scan.is(close + 1, u')'))
                    return close + 2;
            }
            if (m_scan.is(destinationEnd, u')'))
                return destinationEnd + 1;
            return std::nullopt;
        }

    private:
        const PictureScan& m_scan;
        ForwardScan m_spacesEnd;
        ForwardScan m_titleEnd;
    };

    bool is(qsizetype position, char16_t c) const { return position < m_end && m_text[position] == c; }
    bool isSpace(qsizetype position) const { return RegexClasses::isSpace(m_text[position].unicode()); }

    std::optional<InlinePicture> pictureAt(qsizetype opener)
    {
        if (!is(opener, u'!') || !is(opener + 1, u'['))
            return std::nullopt;
        const qsizetype altEnd = m_altEnd.from(opener + 2);
        if (!is(altEnd, u']') || !is(altEnd + 1, u'('))
            return std::nullopt;
        const TextRange alt{opener + 2, altEnd - opener - 2};
        const qsizetype destination = altEnd + 2;
        if (is(destination, u'<')) {
            const qsizetype angleEnd = m_angleEnd.from(destination + 1);
            if (angleEnd > destination + 1 && is(angleEnd, u'>')) {
                if (const std::optional<qsizetype> end = m_angleTitle.after(angleEnd + 1))
                    return InlinePicture{{opener, *end - opener}, alt, {destination, angleEnd + 1 - destination}};
            }
        }
        const qsizetype plainEnd = m_plainEnd.from(destination);
        if (plainEnd == destination)
            return std::nullopt;
        if (const std::optional<qsizetype> end = m_plainTitle.after(plainEnd))
            return InlinePicture{{opener, *end - opener}, alt, {destination, plainEnd - destination}};
        return std::nullopt;
    }

    const QString& m_text;
    const qsizetype m_start;
    const qsizetype m_end;
    ForwardScan m_altEnd;
    ForwardScan m_angleEnd;
    ForwardScan m_plainEnd;
    Ending m_angleTitle;
    Ending m_plainTitle;
};

} // namespace

std::vector<InlinePicture> inlinePictures(const QString& text, TextRange range)
{
    return PictureScan(text, range).all();
}

} // namespace bw::InlinePictures
