#include "document/Footnotes.h"

#include "platform/CharacterSets.h"
#include "platform/Regex.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace bw::MarkdownExtensions {

namespace {

bool mayHoldFootnotes(const QString& text)
{
    return text.contains(u"[^") || text.contains(u"^[");
}

struct Replacement {
    TextRange range;
    QString text;
};

QString applied(QString text, std::vector<Replacement> replacements)
{
    std::sort(replacements.begin(), replacements.end(),
        [](const Replacement& a, const Replacement& b) { return a.range.location > b.range.location; });
    for (const Replacement& replacement : replacements)
        text.replace(replacement.range.location, replacement.range.length, replacement.text);
    return text;
}

// A label read as a whole decimal number, an optional sign first; none outside 64 bits.
std::optional<qint64> numericLabel(QStringView label)
{
    const QStringView digits = label.startsWith(u'+') || label.startsWith(u'-') ? label.mid(1) : label;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = label.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool endsWithDefinitionLine(const QString& text)
{
    static const Regex definitionLine(QStringLiteral(R"(^\[\^[^\]\s]+\]:)"));
    const QString lastLine = text.mid(text.lastIndexOf(u'\n') + 1);
    return definitionLine.hasMatch(lastLine);
}

} // namespace

const Regex& footnotePattern()
{
    static const Regex pattern(
        QStringLiteral(R"((?m)(^[ \t]{0,3}\[\^([^\]\s]+)\]:[ \t]?)|(\[\^([^\]\s]+)\])|(\^\[([^\]\n]+)\]))"));
    return pattern;
}

std::vector<Footnote> footnotes(const QString& text, TextRange range, const std::vector<TextRange>& avoiding)
{
    std::vector<Footnote> found;
    footnotePattern().enumerateMatches(text, range, [&](const RegexMatch& match, bool&) {
        const TextRange full = match.range();
        if (std::any_of(avoiding.begin(), avoiding.end(), [&](TextRange code) { return code.intersects(full); }))
            return;
        if (match.range(1).isFound())
            found.push_back({Footnote::Kind::definition, full, match.range(2)});
        else if (match.range(3).isFound())
            found.push_back({Footnote::Kind::reference, full, match.range(4)});
        else
            found.push_back({Footnote::Kind::inlineNote, full, match.range(6)});
    });
    return found;
}

QString numberingFootnoteLabels(const QString& text, const std::vector<TextRange>& avoiding)
{
    if (!mayHoldFootnotes(text))
        return text;
    const std::vector<Footnote> all = footnotes(text, {0, text.size()}, avoiding);

    QHash<QString, int> numbers;
    int counter = 0;
    const auto numberOf = [&](const QString& label) {
        const auto known = numbers.constFind(label);
        if (known != numbers.constEnd())
            return *known;
        numbers.insert(label, ++counter);
        return counter;
    };

    std::vector<Replacement> replacements;
    std::vector<std::pair<int, QString>> inlineNotes;
    for (const Footnote& footnote : all) {
        const QString inner = text.mid(footnote.inner.location, footnote.inner.length);
        if (footnote.kind == Footnote::Kind::reference) {
            replacements.push_back({footnote.inner, QString::number(numberOf(inner))});
        } else if (footnote.kind == Footnote::Kind::inlineNote) {
            const int number = ++counter;
            replacements.push_back(
                {footnote.full, QStringLiteral("[^") + QString::number(number) + QStringLiteral("]")});
            inlineNotes.emplace_back(number, inner);
        }
    }
    for (const Footnote& footnote : all) {
        if (footnote.kind == Footnote::Kind::definition)
            replacements.push_back(
                {footnote.inner, QString::number(numberOf(text.mid(footnote.inner.location, footnote.inner.length)))});
    }

    QString result = applied(text, std::move(replacements));
    if (inlineNotes.empty())
        return result;

    result = CharacterSets::trimmed(result, CharacterSets::isNewline);
    result += endsWithDefinitionLine(result) ? QStringLiteral("\n") : QStringLiteral("\n\n");
    QStringList lines;
    for (const auto& [number, note] : inlineNotes)
        lines.append(QStringLiteral("[^") + QString::number(number) + QStringLiteral("]: ") + note);
    return result + lines.join(u'\n') + u'\n';
}

qint64 nextFootnoteNumber(const QString& text)
{
    qint64 largest = 0;
    if (mayHoldFootnotes(text)) {
        for (const Footnote& footnote : footnotes(text, {0, text.size()}, {})) {
            if (footnote.kind == Footnote::Kind::inlineNote)
                continue;
            const auto value = numericLabel(QStringView(text).mid(footnote.inner.location, footnote.inner.length));
            // A label at the very top has no successor to offer; the others still count.
            if (value && *value < std::numeric_limits<qint64>::max())
                largest = std::max(largest, *value);
        }
    }
    return largest + 1;
}

} // namespace bw::MarkdownExtensions
