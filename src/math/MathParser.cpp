/*
 * Parses LaTeX math source by recursive descent into a MathList of atoms. The parse function runs
 * a Parser whose parseFormula calls parseList for every cell; parseList hands characters to
 * parseCharacter and commands to parseCommand, which call back into parseList through
 * parseArgument and parseGroupBody for nested material. Each parseList reports through a Stop what
 * ended it, and the caller decides whether that closer was the right one. The read position,
 * colour, size and font are shared parser state, and parseList restores the last three when its
 * list ends. Errors are thrown as ParseError from any depth and become a message in parse.
 */
#include "MathParser.h"

#include "MathSymbols.h"

#include <QHash>

#include <cmath>

namespace bw::math::MathParser {

namespace {

using Kind = MathAtom::Kind;
using Style = MathAtom::Style;

// What ended a list.
enum class Stop { end, closeBrace, closeBracket, right, middle, endEnvironment, ampersand, newline };

// Thrown from any depth of the parser and caught in one place, parse, which drops the partial
// result. No parsing method has to undo its work or restore state before throwing.
struct ParseError {
    QString message;
};

// Deep enough for any formula a person writes; shallow enough that parsing and layout, which
// recurse once per level, stay far from the end of a thread's stack.
constexpr int maximumDepth = 100;
// Compared with the absolute value, so it bounds negative lengths too; exactly 100 em still
// passes.
constexpr qreal maximumDimension = 100; // em

// Serves a single pass over one source string. dimensionOf builds a second, short-lived instance
// to read a length out of an argument.
class Parser {
public:
    // Keeps a reference to the string, so the source must outlive the parser.
    explicit Parser(const QString& source)
        : m_source(source)
    {
    }

    MathList parseFormula()
    {
        Stop stop = Stop::end;
        // Starts with one empty row, since rows.back() below needs a row for the very first cell.
        std::vector<std::vector<MathList>> rows{{}};
        std::vector<int> hlines;
        for (;;) {
            MathList cell;
            // With false, a ] is an ordinary symbol. Because parseList restores its state at the
            // end, a colour or font switch in one cell does not reach the next.
            stop = parseList(cell, false);
            rows.back().push_back(std::move(cell));
            if (stop == Stop::ampersand)
                continue;
            if (stop == Stop::newline) {
                rows.emplace_back();
                continue;
            }
            // Only the end of the source may finish the formula. Whatever else arrives here is a
            // closer with no opener, such as a stray } or \right.
            if (stop != Stop::end)
                throw unexpected(stop);
            break;
        }
        // One cell needs no table. This runs before the empty row is dropped, so "a" returns its
        // list directly, while "a \\" has two rows at this point and becomes a table of one row.
        if (rows.size() == 1 && rows.front().size() == 1)
            return std::move(rows.front().front());
        dropEmptyLastRow(rows);
        MathAtom table;
        table.kind = Kind::table;
        table.cells = std::move(rows);
        table.tableStyle = Style::display;
        table.rowGap = 0.3;
        // Lines with & align like "aligned"; lines without are centred like "gathered".
        table.alternateAlign = std::any_of(
            table.cells.begin(), table.cells.end(), [](const std::vector<MathList>& row) { return row.size() > 1; });
        // Only aligned formulas override the gap; a single centred column has no neighbours to
        // keep apart.
        if (table.alternateAlign)
            table.columnGap = 2;
        return {std::move(table)};
    }

private:
    // Counts one level of recursion for as long as it lives. Its destructor runs on return and on
    // a throw alike, so the count follows the call stack. A braced argument costs two levels, one
    // in parseArgument and one in parseList, while a plain {…} costs one. With the outer list as
    // level 1, 49 nested \sqrt{…} reach 99 and a 50th would reach 101 and fail.
    class Nesting {
    public:
        explicit Nesting(int& depth)
            : m_depth(depth)
        {
            // The count is raised before the test, so level 100 is accepted and level 101 throws.
            if (++m_depth > maximumDepth)
                throw ParseError{QStringLiteral("The formula nests more than %1 levels deep").arg(maximumDepth)};
        }
        ~Nesting() { --m_depth; }
        // A copy would lower the same counter a second time.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& m_depth;
    };

    // ---- reading the source ----

    bool atEnd() const { return m_pos >= m_source.size(); }

    // Looks at the next code point without moving, and returns 0 at the end. The source is UTF-16,
    // so a character beyond U+FFFF takes two units: D835 DC65 is read as 0x1D465.
    char32_t peekChar() const
    {
        if (atEnd())
            return 0;
        const QChar c = m_source.at(m_pos);
        if (c.isHighSurrogate() && m_pos + 1 < m_source.size())
            return QChar::surrogateToUcs4(c, m_source.at(m_pos + 1));
        return c.unicode();
    }

    // Steps over as many units as peekChar read: two for a code point above 0xFFFF, otherwise one.
    // It would step even at the end of the source, so callers test atEnd() first.
    char32_t takeChar()
    {
        const char32_t c = peekChar();
        m_pos += c > 0xFFFF ? 2 : 1;
        return c;
    }

    // Skips white space and % comments together. A comment runs up to its newline, which the next
    // turn of the loop then removes as white space, so any mix of the two is passed in one call.
    void skipSpaces()
    {
        while (!atEnd()) {
            const QChar c = m_source.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'%') {
                while (!atEnd() && m_source.at(m_pos) != u'\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    // After a backslash: a run of letters, or one other character.
    QString takeCommandName()
    {
        // Callers have already stepped over the backslash, so being at the end means that it was
        // the last character.
        if (atEnd())
            throw ParseError{QStringLiteral("A lone backslash ends the formula")};
        const qsizetype start = m_pos;
        if (isLetter(m_source.at(m_pos))) {
            while (!atEnd() && isLetter(m_source.at(m_pos)))
                ++m_pos;
            const QString name = m_source.mid(start, m_pos - start);
            // Spaces after a word command only end its name, as in TeX, so "\alpha x" and
            // "\alpha{}x" both go on with x. The position returned to the caller is therefore past
            // those spaces.
            skipSpaces();
            return name;
        }
        takeChar();
        return m_source.mid(start, m_pos - start);
    }

    // ASCII only, so digits, * and accented letters end a command name. Starred forms are
    // therefore handled by their commands through takeIf(u'*').
    static bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

    // Skips spaces before looking, and they stay skipped even when the answer is false. That does
    // no harm in math, where spaces carry no meaning.
    bool takeIf(char16_t c)
    {
        skipSpaces();
        if (!atEnd() && m_source.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // The context completes the message, as in "Expected '}' after the dimension of \kern".
    void expect(char16_t c, const QString& context)
    {
        if (!takeIf(c))
            throw ParseError{QStringLiteral("Expected '%1' %2").arg(QChar(c), context)};
    }

    // A braced argument read as raw text, braces balanced, for \text and environment names.
    QString takeRawGroup(const QString& command)
    {
        // Braces are required here: unlike parseArgument, this does not accept a single token, so
        // "\text a" is an error.
        skipSpaces();
        if (atEnd() || m_source.at(m_pos) != u'{')
            throw missingArgument(command);
        ++m_pos;
        QString text;
        // Counts the brace just taken. For {a{b}c} the depth goes 1, 2, 1, 0 and the text is
        // "abc": inner braces balance but are not copied.
        int depth = 1;
        while (!atEnd()) {
            const QChar c = m_source.at(m_pos++);
            // Spaces and % are kept as text inside the group; only the backslash, braces and ~ get
            // special treatment.
            if (c == u'\\' && !atEnd()) {
                const QChar next = m_source.at(m_pos);
                // Accent commands that are punctuation, such as \'e, are settled here from one
                // character. Letter accents must wait until the whole name is read, or \vec would
                // be taken for \v followed by "ec".
                if (const char16_t mark = textAccent(next); mark && !isLetter(next)) {
                    ++m_pos;
                    text += accented(mark, command);
                    continue;
                }
                if (isLetter(next)) {
                    const QString name = takeCommandName();
                    // A name of one letter may be an accent: \v{s} has the name "v" and gives š,
                    // whereas \vec has three letters and goes to the symbol lookup.
                    if (name.size() == 1 && textAccent(name.front())) {
                        text += accented(textAccent(name.front()), command);
                        continue;
                    }
                    // Symbol commands work inside text by adding their character. An unknown name
                    // is an error rather than literal text.
                    if (const auto symbol = MathSymbols::command(name))
                        text += QString::fromUcs4(&symbol->character, 1);
                    else
                        throw ParseError{QStringLiteral("Undefined control sequence \\%1 in %2").arg(name, command)};
                    continue;
                }
                ++m_pos;
                text += next == u' ' || next == u',' || next == u';' ? QChar(u' ') : next;
                continue;
            }
            if (c == u'{') {
                ++depth;
                continue;
            }
            if (c == u'}' && --depth == 0)
                return text;
            if (c == u'}')
                continue;
            // A tie becomes a no-break space, U+00A0.
            text += c == u'~' ? QChar(0xA0) : c;
        }
        // Reached only when the source ran out with at least one brace still open.
        throw ParseError{QStringLiteral("Missing } after %1").arg(command)};
    }

    // The combining mark of a text accent command such as \' or \v, or 0.
    static char16_t textAccent(QChar command)
    {
        switch (command.unicode()) {
        case u'\'':
            return 0x301;
        case u'`':
            return 0x300;
        case u'^':
            return 0x302;
        case u'~':
            return 0x303;
        case u'"':
            return 0x308;
        case u'=':
            return 0x304;
        case u'.':
            return 0x307;
        case u'u':
            return 0x306;
        case u'v':
            return 0x30C;
        case u'H':
            return 0x30B;
        case u'r':
            return 0x30A;
        case u'c':
            return 0x327;
        default:
            return 0;
        }
    }

    // The letter after a text accent command, composed with its mark.
    QString accented(char16_t mark, const QString& command)
    {
        // Accepts both \'e and \'{e}. takeIf skips spaces as well, so "\v s" works too.
        const bool braced = takeIf(u'{');
        if (atEnd() || m_source.at(m_pos) == u'}')
            throw missingArgument(command);
        const char32_t letter = takeChar();
        // Inside braces exactly one code point is allowed; \'{ab} finds b where } is due.
        if (braced && !takeIf(u'}'))
            throw ParseError{QStringLiteral("An accent in %1 takes one letter").arg(command)};
        // The mark is put after its letter and then composed: e followed by U+0301 becomes the
        // single character U+00E9. A pair without a composed form stays as two characters.
        return (QString::fromUcs4(&letter, 1) + QChar(mark)).normalized(QString::NormalizationForm_C);
    }

    static ParseError missingArgument(const QString& command)
    {
        return ParseError{QStringLiteral("Missing argument for %1").arg(command)};
    }

    // Words the error for a closer that turned up in the wrong place. Callers that know more, such
    // as a group missing its }, throw their own message before coming here.
    static ParseError unexpected(Stop stop)
    {
        switch (stop) {
        case Stop::closeBrace:
            return {QStringLiteral("Unexpected } without a matching {")};
        case Stop::right:
            return {QStringLiteral("\\right without a matching \\left")};
        case Stop::middle:
            return {QStringLiteral("\\middle outside \\left … \\right")};
        case Stop::endEnvironment:
            return {QStringLiteral("\\end without a matching \\begin")};
        case Stop::ampersand:
            return {QStringLiteral("& outside a table")};
        case Stop::newline:
            return {QStringLiteral("\\\\ outside a table")};
        case Stop::closeBracket:
            return {QStringLiteral("Unexpected ]")};
        case Stop::end:
            return {QStringLiteral("Unexpected end of the formula")};
        }
        // Every enumerator returns above. Leaving out a default case lets a compiler warn when a
        // new Stop has no message.
        return {};
    }

    // ---- lists ----

    // Parses atoms into the list until something ends it, and says what did. Infix \over,
    // \atop and \choose turn the whole list into a fraction.
    Stop parseList(MathList& list, bool inBrackets)
    {
        // All grouping passes through here, so this guard bounds the recursion of groups, cells
        // and fences alike.
        const Nesting nesting(m_depth);
        // Colour, size and font switches last until the list that holds them ends. In "{\bf a} b"
        // the a is bold, the closing brace ends the inner list, and b has the earlier font again.
        const QColor savedColour = m_colour;
        const qreal savedSize = m_sizeScale;
        const MathVariant savedVariant = m_variant;
        std::optional<MathAtom> infix;
        // Atoms go wherever this points: first into the caller's list, and after an infix command
        // into the second list, which becomes the denominator.
        MathList* target = &list;
        MathList afterInfix;
        Stop stop = Stop::end;
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                stop = Stop::end;
                break;
            }
            const char32_t c = peekChar();
            // The brace is taken here even when no group is open. The caller rejects it if it
            // expected another closer.
            if (c == '}') {
                ++m_pos;
                stop = Stop::closeBrace;
                break;
            }
            // Only an optional argument ends at ]. Braces start a new list with inBrackets false,
            // so \sqrt[{[a]}]{x} keeps its inner brackets.
            if (c == ']' && inBrackets) {
                ++m_pos;
                stop = Stop::closeBracket;
                break;
            }
            if (c == '&') {
                ++m_pos;
                stop = Stop::ampersand;
                break;
            }
            if (c == '\\') {
                // Remembers where the backslash stands, so that a closing command can be put back
                // for the caller.
                const qsizetype mark = m_pos;
                ++m_pos;
                const QString name = takeCommandName();
                // A length after the break, as in \\[2pt], is read past and has no effect on the
                // row.
                if (name == u"\\" || name == u"cr" || name == u"newline") {
                    skipOptionalBracket();
                    stop = Stop::newline;
                    break;
                }
                // Accepted for compatibility with existing sources, but they add nothing to the
                // list.
                if (name == u"relax" || name == u"nobreak" || name == u"allowbreak" || name == u"nonumber"
                    || name == u"notag")
                    continue;
                // These are left in the source: the position returns to the backslash, and the
                // caller steps over the command by its fixed length. takeCommandName may have
                // skipped spaces after the name, so resetting is what makes those lengths right.
                if (name == u"right" || name == u"middle" || name == u"end") {
                    m_pos = mark;
                    stop = name == u"right" ? Stop::right : name == u"middle" ? Stop::middle : Stop::endEnvironment;
                    break;
                }
                if (name == u"over" || name == u"atop" || name == u"choose" || name == u"brace" || name == u"brack") {
                    // "a \over b \over c" is ambiguous, so one list may hold one infix command.
                    // Braces give each fraction a list of its own.
                    if (infix)
                        throw ParseError{QStringLiteral("Two infix fractions in one group")};
                    infix = MathAtom{};
                    infix->kind = Kind::fraction;
                    // Only \over draws the bar. The others stack their halves, and \choose, \brace
                    // and \brack add delimiters around them.
                    infix->hasBar = name == u"over";
                    if (name == u"choose")
                        infix->left = '(', infix->right = ')';
                    else if (name == u"brace")
                        infix->left = '{', infix->right = '}';
                    else if (name == u"brack")
                        infix->left = '[', infix->right = ']';
                    target = &afterInfix;
                    continue;
                }
                parseCommand(name, *target);
                continue;
            }
            parseCharacter(*target);
        }
        // Runs on every normal exit, including at & and \\, and so also separates table cells from
        // one another.
        m_colour = savedColour;
        m_sizeScale = savedSize;
        m_variant = savedVariant;
        // Everything before the command becomes the numerator and everything after it the
        // denominator. "a+b \over c" leaves one fraction atom with a+b in body and c in other,
        // replacing the three atoms already read.
        if (infix) {
            infix->body = std::move(list);
            infix->other = std::move(afterInfix);
            list = {std::move(*infix)};
        }
        return stop;
    }

    // A braced group's contents, or a single token as an argument.
    MathList parseArgument(const QString& command)
    {
        // A chain of unbraced arguments such as \sqrt\sqrt\sqrt x recurses through here without
        // entering parseList, so it needs a guard of its own.
        const Nesting nesting(m_depth);
        skipSpaces();
        if (atEnd())
            throw missingArgument(command);
        const char32_t c = peekChar();
        if (c == '{') {
            // The contents come back as a flat list, not wrapped in a group atom as parseCharacter
            // would do; the atom being built does the grouping.
            ++m_pos;
            return parseGroupBody();
        }
        // None of these can begin an argument. Testing before anything is taken names the command
        // that lacks its argument, rather than complaining about a stray brace or script.
        if (c == '}' || c == '&' || c == '^' || c == '_')
            throw missingArgument(command);
        MathList list;
        if (c == '\\') {
            ++m_pos;
            const QString name = takeCommandName();
            if (name == u"\\" || name == u"right" || name == u"middle" || name == u"end")
                throw missingArgument(command);
            // A command takes its own arguments in turn, so in \frac\sqrt2 3 the numerator is the
            // root of 2 and the denominator is 3.
            parseCommand(name, list);
        } else {
            // Takes one character only: \frac12 is 1 over 2. A script after it is left for the
            // outer list, which is why x^a_b hangs both a and b on x.
            parseCharacter(list, false);
        }
        return list;
    }

    // The opening brace must already be taken; parseList takes the closing one.
    MathList parseGroupBody()
    {
        MathList list;
        const Stop stop = parseList(list, false);
        if (stop == Stop::end)
            throw ParseError{QStringLiteral("Missing } to close a group")};
        if (stop != Stop::closeBrace)
            throw unexpected(stop);
        return list;
    }

    // Returns nothing when no [ follows, but an empty list for []. Callers can thus tell a missing
    // argument from an empty one.
    std::optional<MathList> parseOptionalArgument()
    {
        if (!takeIf(u'['))
            return std::nullopt;
        MathList list;
        const Stop stop = parseList(list, true);
        if (stop != Stop::closeBracket)
            throw ParseError{QStringLiteral("Missing ] to close an optional argument")};
        return list;
    }

    // Throws away the bracket after a row break. If there is no [ or no ] after it, the position
    // goes back to where it was, spaces included. The search is for the first ] in the raw text
    // and does not follow nesting.
    void skipOptionalBracket()
    {
        const qsizetype mark = m_pos;
        skipSpaces();
        if (!atEnd() && m_source.at(m_pos) == u'[') {
            const qsizetype close = m_source.indexOf(u']', m_pos);
            // indexOf gives -1 when there is no match; a match lies after the [ and so is at least
            // 1.
            if (close > 0) {
                m_pos = close + 1;
                return;
            }
        }
        m_pos = mark;
    }

    // ---- atoms ----

    void push(MathList& list, MathAtom atom)
    {
        // Fills in only what is unset: an invalid colour or a size of 0. Commands such as \mathbf
        // push atoms a second time after their argument is parsed, and the colour or size set
        // inside the argument must survive that.
        if (!atom.color.isValid())
            atom.color = m_colour;
        if (atom.sizeScale == 0)
            atom.sizeScale = m_sizeScale;
        list.push_back(std::move(atom));
    }

    // Leaves colour and size unset; push supplies them when the atom goes into a list.
    MathAtom symbolAtom(char32_t character, AtomClass atomClass)
    {
        MathAtom atom;
        atom.kind = Kind::symbol;
        atom.character = character;
        atom.atomClass = atomClass;
        return atom;
    }

    // Handles one character that is not a backslash. Spaces, }, & and a closing ] have been dealt
    // with by parseList before it gets here.
    void parseCharacter(MathList& list, bool withScripts = true)
    {
        const char32_t c = takeChar();
        switch (c) {
        case '{': {
            MathAtom group;
            group.kind = Kind::group;
            // A braced group becomes one atom, so a script after it belongs to the whole: {ab}^2
            // raises the pair, while ab^2 raises b alone.
            group.body = parseGroupBody();
            push(list, std::move(group));
            return;
        }
        case '^':
        case '_':
            if (!withScripts)
                throw ParseError{QStringLiteral("Misplaced %1").arg(QChar(c))};
            attachScript(list, c == '^');
            return;
        case '\'':
            attachPrime(list);
            return;
        case '~':
            push(list, space(1.0 / 3));
            return;
        case '#':
        case '$':
            // These have a meaning in TeX that a formula on its own cannot use, so they must be
            // escaped to appear.
            throw ParseError{QStringLiteral("Misplaced %1").arg(QChar(c))};
        default:
            break;
        }
        const auto symbol = MathSymbols::character(c);
        // The current font picks the glyph while the symbol table decides the class, so a change
        // of font leaves the spacing class alone.
        push(list, symbolAtom(MathSymbols::styled(symbol.character, m_variant), symbol.atomClass));
    }

    // The width is in em and may be negative, as \! needs.
    static MathAtom space(qreal em)
    {
        MathAtom atom;
        atom.kind = Kind::space;
        atom.amount = em;
        return atom;
    }

    // Returns the atom that a script or prime attaches to. With nothing to attach to, or just
    // after a space or a style change, it adds an empty group, so a formula may begin with ^2. The
    // reference points into the list and holds only until that list is next pushed to.
    MathAtom& scriptBase(MathList& list)
    {
        if (list.empty() || list.back().kind == Kind::space || list.back().kind == Kind::styleChange) {
            MathAtom empty;
            empty.kind = Kind::group;
            push(list, std::move(empty));
        }
        return list.back();
    }

    void attachScript(MathList& list, bool superscript)
    {
        MathAtom& base = scriptBase(list);
        const QString command = superscript ? QStringLiteral("^") : QStringLiteral("_");
        // The script goes into a list of its own, so base, a reference into the outer list, stays
        // valid while it is parsed.
        MathList script = parseArgument(command);
        if (superscript) {
            if (base.hasSup && !m_primeOnly)
                throw ParseError{QStringLiteral("Double superscript")};
            base.hasSup = true;
            // Appends instead of replacing, so primes already there stay in front: f'^2 ends with
            // a prime and then 2 in one superscript.
            for (MathAtom& atom : script)
                base.sup.push_back(std::move(atom));
        } else {
            // Subscripts have nothing to merge with, so a second one is an error even when a
            // superscript stands between them, as in x_1^2_3.
            if (base.hasSub)
                throw ParseError{QStringLiteral("Double subscript")};
            base.hasSub = true;
            base.sub = std::move(script);
        }
        m_primeOnly = false;
    }

    // Turns an apostrophe into U+2032 in the superscript. Successive apostrophes collect there, so
    // f'' has two primes in sup.
    void attachPrime(MathList& list)
    {
        MathAtom& base = scriptBase(list);
        if (base.hasSup && !m_primeOnly)
            throw ParseError{QStringLiteral("Double superscript")};
        base.hasSup = true;
        base.sup.push_back(symbolAtom(0x2032, AtomClass::ord));
        m_primeOnly = true;
        // Only primes may directly precede the superscript they merge with.
        skipSpaces();
        // The permission to merge lasts only while the next character is ^ or another prime. In
        // x'_1^2 the subscript comes between, so the flag is cleared here and ^2 is a double
        // superscript.
        if (atEnd() || (peekChar() != '^' && peekChar() != '\''))
            m_primeOnly = false;
    }

    // Tries each family of commands in turn. A helper returns true once it has handled the name,
    // and the short-circuit stops the rest from running, so a name in two tables belongs to the
    // earlier one. A helper that returns false must not have taken any source, or the next would
    // start in the wrong place.
    void parseCommand(const QString& name, MathList& list)
    {
        if (parseSpacing(name, list) || parseFontCommand(name, list) || parseStructure(name, list)
            || parseDelimiterCommand(name, list) || parseEnvironment(name, list))
            return;
        if (const auto op = MathSymbols::bigOperator(name)) {
            MathAtom atom = symbolAtom(op->character, AtomClass::op);
            // Operators flagged for limits in display get the automatic setting; the rest keep
            // their scripts at the side. A following \limits or \nolimits can still change either.
            atom.limits = op->limitsInDisplay ? Limits::automatic : Limits::beside;
            push(list, std::move(atom));
            return;
        }
        if (const auto limits = MathSymbols::namedOperator(name)) {
            // The two-word names get a narrow space, U+2006, after their third letter: limsup is
            // shown as "lim sup" and argmax as "arg max".
            QString text = name;
            if (name == u"limsup" || name == u"liminf")
                text = name.left(3) + QChar(0x2006) + name.mid(3);
            else if (name == u"argmax" || name == u"argmin")
                text = name.left(3) + QChar(0x2006) + name.mid(3);
            push(list, textAtom(text, AtomClass::op, *limits ? Limits::automatic : Limits::beside));
            return;
        }
        if (name == u"limits" || name == u"nolimits" || name == u"displaylimits") {
            // Edits the operator already in the list, so it may also follow that operator's
            // scripts: in \sum_a\limits the last atom is still the sum.
            if (list.empty() || list.back().atomClass != AtomClass::op)
                throw ParseError{QStringLiteral("\\%1 must follow a large operator").arg(name)};
            list.back().limits = name == u"limits" ? Limits::above
                : name == u"nolimits"              ? Limits::beside
                                                   : Limits::automatic;
            return;
        }
        if (name == u"not") {
            parseNegation(list);
            return;
        }
        if (const auto symbol = MathSymbols::command(name)) {
            // Only Greek letters follow the current font, so \mathbf{\alpha} changes while
            // \mathbf{\to} keeps its usual arrow.
            const bool letter = (symbol->character >= 0x391 && symbol->character <= 0x3F5) || symbol->character == 0x3D1
                || symbol->character == 0x3D5 || symbol->character == 0x3D6;
            const char32_t character = letter ? MathSymbols::styled(symbol->character, m_variant) : symbol->character;
            push(list, symbolAtom(character, symbol->atomClass));
            return;
        }
        throw ParseError{QStringLiteral("Undefined control sequence \\%1").arg(name)};
    }

    // Builds an atom set as a run of text. The variant is stored in the atom and does not come
    // from the current math font, so \sin stays upright inside \mathit.
    MathAtom textAtom(const QString& text, AtomClass atomClass, Limits limits = Limits::beside,
        MathVariant variant = MathVariant::upright)
    {
        MathAtom atom;
        atom.kind = Kind::text;
        atom.text = text;
        atom.atomClass = atomClass;
        atom.limits = limits;
        atom.variant = variant;
        return atom;
    }

    bool parseSpacing(const QString& name, MathList& list)
    {
        // Widths in em, written as eighteenths because TeX defines 18 mu to the em: a thin space
        // of 3 mu is about 0.167 em.
        static const QHash<QString, qreal> spaces = {
            {QStringLiteral(","), 3.0 / 18},
            {QStringLiteral("thinspace"), 3.0 / 18},
            {QStringLiteral(":"), 4.0 / 18},
            {QStringLiteral(">"), 4.0 / 18},
            {QStringLiteral("medspace"), 4.0 / 18},
            {QStringLiteral(";"), 5.0 / 18},
            {QStringLiteral("thickspace"), 5.0 / 18},
            {QStringLiteral("!"), -3.0 / 18},
            {QStringLiteral("negthinspace"), -3.0 / 18},
            {QStringLiteral("negmedspace"), -4.0 / 18},
            {QStringLiteral("negthickspace"), -5.0 / 18},
            {QStringLiteral("quad"), 1},
            {QStringLiteral("qquad"), 2},
            {QStringLiteral("enspace"), 0.5},
            {QStringLiteral(" "), 1.0 / 3},
            {QStringLiteral("space"), 1.0 / 3},
            {QStringLiteral("nobreakspace"), 1.0 / 3},
        };
        if (auto it = spaces.constFind(name); it != spaces.constEnd()) {
            push(list, space(*it));
            return true;
        }
        if (name == u"hspace" || name == u"hskip" || name == u"kern" || name == u"mkern" || name == u"mskip") {
            // Without braces, as in \kern3mu, the dimension is read straight from the source. With
            // them, the closing brace is checked after the dimension.
            const bool braced = takeIf(u'{');
            // In \hspace*{1em} the star comes first, so the brace test above fails and
            // parseDimension reads the braces itself.
            if (name == u"hspace")
                takeIf(u'*');
            push(list, space(parseDimension(name)));
            if (braced)
                expect(u'}', QStringLiteral("after the dimension of \\%1").arg(name));
            return true;
        }
        return false;
    }

    // Takes raw text up to the first occurrence of the end character and steps past it. The
    // opening bracket must already be taken, and nested brackets are not matched.
    QString takeUntil(char16_t end, const QString& command)
    {
        const qsizetype close = m_source.indexOf(QChar(end), m_pos);
        if (close < 0)
            throw ParseError{QStringLiteral("Missing %1 after %2").arg(QChar(end), command)};
        const QString text = m_source.mid(m_pos, close - m_pos);
        m_pos = close + 1;
        return text;
    }

    // A dimension written out in an argument, in em.
    static qreal dimensionOf(const QString& text, const QString& command)
    {
        // A separate parser confines the reading to this text and makes it possible to insist that
        // nothing follows: "2pt" gives 0.2, while "2pt x" is refused.
        Parser parser(text);
        // parseDimension adds the backslash in its own messages, so the one in command is removed
        // here.
        const qreal value = parser.parseDimension(command.mid(1));
        parser.skipSpaces();
        if (!parser.atEnd())
            throw ParseError{QStringLiteral("Invalid dimension for %1").arg(command)};
        return value;
    }

    // Blank text means no delimiter and gives 0; text that names no known delimiter is an error,
    // so a typing mistake is not silently dropped.
    static char32_t genfracDelimiter(const QString& text)
    {
        const QString token = text.trimmed();
        if (token.isEmpty())
            return 0;
        const auto delimiter = MathSymbols::delimiter(token);
        if (!delimiter)
            throw ParseError{QStringLiteral("Missing delimiter in \\genfrac (found \"%1\")").arg(token)};
        return *delimiter;
    }

    // A length such as "1em", "-3mu" or "2.5pt", in em (a point being a tenth of the em, as at
    // the ten-point size the units were made for).
    qreal parseDimension(const QString& command)
    {
        skipSpaces();
        // Braces are handled by calling itself again, with the closing brace checked on the way
        // out.
        if (takeIf(u'{')) {
            const qreal value = parseDimension(command);
            expect(u'}', QStringLiteral("after the dimension of \\%1").arg(command));
            return value;
        }
        const qsizetype start = m_pos;
        if (!atEnd() && (m_source.at(m_pos) == u'-' || m_source.at(m_pos) == u'+'))
            ++m_pos;
        while (!atEnd() && (m_source.at(m_pos).isDigit() || m_source.at(m_pos) == u'.'))
            ++m_pos;
        bool ok = false;
        const qreal number = m_source.mid(start, m_pos - start).toDouble(&ok);
        skipSpaces();
        // Every unit in the table has two letters, so a fixed two-character slice is enough. A new
        // unit of another length would need this and the step below changed.
        const QString unit = m_source.mid(m_pos, 2);
        // Follows from a tenth of an em to the point: an inch is 72.27 pt and so 7.227 em. With
        // these factors "2.5pt" is 0.25 em and "-3mu" is about -0.167 em.
        static const QHash<QString, qreal> units
            = {{QStringLiteral("em"), 1}, {QStringLiteral("ex"), 0.431}, {QStringLiteral("pt"), 0.1},
                {QStringLiteral("mu"), 1.0 / 18}, {QStringLiteral("px"), 0.1}, {QStringLiteral("bp"), 0.1004},
                {QStringLiteral("mm"), 0.2845}, {QStringLiteral("cm"), 2.845}, {QStringLiteral("in"), 7.227}};
        if (!ok || !units.contains(unit))
            throw ParseError{QStringLiteral("Invalid dimension for \\%1").arg(command)};
        // Moves past the unit only after it is known to be valid.
        m_pos += 2;
        const qreal em = number * units.value(unit);
        // Room for any real layout, but no page-sized image from a stray digit.
        if (std::abs(em) > maximumDimension)
            throw ParseError{QStringLiteral("Dimension too large for \\%1").arg(command)};
        return em;
    }

    // Covers three forms: fonts that apply to one argument, old-style switches that last to the
    // end of the enclosing list, and text commands whose argument is raw text.
    bool parseFontCommand(const QString& name, MathList& list)
    {
        static const QHash<QString, MathVariant> fonts = {
            {QStringLiteral("mathrm"), MathVariant::upright},
            {QStringLiteral("mathup"), MathVariant::upright},
            {QStringLiteral("mathbf"), MathVariant::bold},
            {QStringLiteral("mathit"), MathVariant::italic},
            {QStringLiteral("mathsf"), MathVariant::sansSerif},
            {QStringLiteral("mathtt"), MathVariant::monospace},
            {QStringLiteral("mathbb"), MathVariant::doubleStruck},
            {QStringLiteral("mathcal"), MathVariant::script},
            {QStringLiteral("mathscr"), MathVariant::script},
            {QStringLiteral("mathfrak"), MathVariant::fraktur},
            {QStringLiteral("boldsymbol"), MathVariant::boldItalic},
            {QStringLiteral("bm"), MathVariant::boldItalic},
            {QStringLiteral("mathnormal"), MathVariant::normal},
            {QStringLiteral("Bbb"), MathVariant::doubleStruck},
            {QStringLiteral("bold"), MathVariant::bold},
        };
        static const QHash<QString, MathVariant> switches = {
            {QStringLiteral("rm"), MathVariant::upright},
            {QStringLiteral("bf"), MathVariant::bold},
            {QStringLiteral("it"), MathVariant::italic},
            {QStringLiteral("sf"), MathVariant::sansSerif},
            {QStringLiteral("tt"), MathVariant::monospace},
            {QStringLiteral("cal"), MathVariant::script},
        };
        static const QHash<QString, MathVariant> texts = {
            {QStringLiteral("text"), MathVariant::upright},
            {QStringLiteral("textrm"), MathVariant::upright},
            {QStringLiteral("mbox"), MathVariant::upright},
            {QStringLiteral("hbox"), MathVariant::upright},
            {QStringLiteral("textnormal"), MathVariant::upright},
            {QStringLiteral("textup"), MathVariant::upright},
            {QStringLiteral("textbf"), MathVariant::bold},
            {QStringLiteral("textit"), MathVariant::italic},
            {QStringLiteral("textsf"), MathVariant::sansSerif},
            {QStringLiteral("texttt"), MathVariant::monospace},
        };
        // The font is set while the argument is parsed and put back before its atoms are added.
        // They join the surrounding list without a group, so in \mathbf{ab}^2 the script belongs
        // to b.
        if (auto it = fonts.constFind(name); it != fonts.constEnd()) {
            const MathVariant saved = m_variant;
            m_variant = *it;
            MathList argument = parseArgument(QLatin1Char('\\') + name);
            m_variant = saved;
            for (MathAtom& atom : argument)
                push(list, std::move(atom));
            return true;
        }
        // Nothing is restored here; the parseList that holds the switch does that when it ends.
        if (auto it = switches.constFind(name); it != switches.constEnd()) {
            m_variant = *it;
            return true;
        }
        if (auto it = texts.constFind(name); it != texts.constEnd()) {
            push(list, textAtom(takeRawGroup(QLatin1Char('\\') + name), AtomClass::ord, Limits::beside, *it));
            return true;
        }
        if (name == u"operatorname" || name == u"operatornamewithlimits") {
            // The star is looked for first, so it is taken from the source before the braced name
            // is read.
            const bool star = takeIf(u'*') || name == u"operatornamewithlimits";
            push(list,
                textAtom(
                    takeRawGroup(QLatin1Char('\\') + name), AtomClass::op, star ? Limits::automatic : Limits::beside));
            return true;
        }
        if (name == u"color") {
            // Affects atoms pushed from now until the enclosing list ends.
            m_colour = parseColour(takeRawGroup(QStringLiteral("\\color")));
            return true;
        }
        if (name == u"textcolor") {
            // Read before the current colour is touched, as the group holding the colour name
            // comes first in the source.
            const QColor colour = parseColour(takeRawGroup(QStringLiteral("\\textcolor")));
            const QColor saved = m_colour;
            m_colour = colour;
            MathList argument = parseArgument(QStringLiteral("\\textcolor"));
            m_colour = saved;
            for (MathAtom& atom : argument) {
                // An infix fraction is built inside parseList without push, so it can arrive with
                // no colour. It must get this one here, since push would now give it the outer
                // colour.
                if (!atom.color.isValid())
                    atom.color = colour;
                push(list, std::move(atom));
            }
            return true;
        }
        return false;
    }

    // Accepts what Qt does, names and # forms, and then tries again with a # in front, so "ff0000"
    // works as "#ff0000" does.
    static QColor parseColour(const QString& name)
    {
        QColor colour = QColor::fromString(name.trimmed());
        if (!colour.isValid() && !name.startsWith(u'#'))
            colour = QColor::fromString(QLatin1Char('#') + name.trimmed());
        if (!colour.isValid())
            throw ParseError{QStringLiteral("Unknown colour \"%1\"").arg(name)};
        return colour;
    }

    // Handles the commands that build a compound atom or change the size. Arguments are read in
    // source order, which is why optional parts come before required ones and why reordering the
    // parseArgument calls would swap the contents.
    bool parseStructure(const QString& name, MathList& list)
    {
        const QString command = QLatin1Char('\\') + name;
        if (name == u"frac" || name == u"dfrac" || name == u"tfrac" || name == u"cfrac" || name == u"binom"
            || name == u"dbinom" || name == u"tbinom") {
            MathAtom atom;
            atom.kind = Kind::fraction;
            // The numerator is kept in body and the denominator in other, the same arrangement
            // parseList uses for \over.
            atom.body = parseArgument(command);
            atom.other = parseArgument(command);
            if (name.endsWith(u"binom")) {
                atom.hasBar = false;
                atom.left = '(';
                atom.right = ')';
            }
            // \dfrac, \dbinom and \cfrac force display style and the t forms text style. Plain
            // \frac and \binom leave forcedStyle at its default.
            if (name.startsWith(u'd') || name == u"cfrac")
                atom.forcedStyle = Style::display;
            else if (name.startsWith(u't'))
                atom.forcedStyle = Style::text;
            push(list, std::move(atom));
            return true;
        }
        if (name == u"sqrt") {
            MathAtom atom;
            atom.kind = Kind::radical;
            // The degree stands before the radicand in the source: \sqrt[3]{x} puts 3 in other and
            // x in body.
            if (auto degree = parseOptionalArgument())
                atom.other = std::move(*degree);
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (const auto accent = MathSymbols::accent(name)) {
            MathAtom atom;
            atom.kind = Kind::accent;
            atom.character = accent->character;
            atom.stretchy = accent->stretchy;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"overline" || name == u"underline") {
            MathAtom atom;
            atom.kind = name == u"overline" ? Kind::overline : Kind::underline;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"overbrace" || name == u"underbrace" || name == u"underleftarrow" || name == u"underrightarrow"
            || name == u"underleftrightarrow" || name == u"undergroup") {
            MathAtom atom;
            atom.kind = name.startsWith(u"over") ? Kind::overBrace : Kind::underBrace;
            atom.character = name == u"overbrace" ? 0x23DE
                : name == u"underbrace"           ? 0x23DF
                : name == u"underleftarrow"       ? 0x2190
                : name == u"underrightarrow"      ? 0x2192
                : name == u"undergroup"           ? 0x23E1
                                                  : 0x2194;
            atom.atomClass = AtomClass::op;
            atom.limits = Limits::above;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"overset" || name == u"underset" || name == u"stackrel") {
            MathAtom atom;
            atom.kind = Kind::stack;
            atom.below = name == u"underset";
            // The annotation comes first in the source and the base second, so other is filled
            // before body.
            atom.other = parseArgument(command);
            atom.body = parseArgument(command);
            // A base of one atom lends its class, so \overset{?}{=} is still spaced as a relation.
            // A longer or empty base is ordinary, and \stackrel is a relation whatever it holds.
            atom.atomClass = name == u"stackrel" ? AtomClass::rel
                : atom.body.size() == 1          ? atom.body.front().atomClass
                                                 : AtomClass::ord;
            push(list, std::move(atom));
            return true;
        }
        static const QHash<QString, char32_t> extensibleArrows = {
            {QStringLiteral("xrightarrow"), 0x2192},
            {QStringLiteral("xleftarrow"), 0x2190},
            {QStringLiteral("xRightarrow"), 0x21D2},
            {QStringLiteral("xLeftarrow"), 0x21D0},
            {QStringLiteral("xleftrightarrow"), 0x2194},
            {QStringLiteral("xLeftrightarrow"), 0x21D4},
            {QStringLiteral("xmapsto"), 0x21A6},
            {QStringLiteral("xhookleftarrow"), 0x21A9},
            {QStringLiteral("xhookrightarrow"), 0x21AA},
            {QStringLiteral("xtwoheadrightarrow"), 0x21A0},
            {QStringLiteral("xtwoheadleftarrow"), 0x219E},
            {QStringLiteral("xrightharpoonup"), 0x21C0},
            {QStringLiteral("xrightharpoondown"), 0x21C1},
            {QStringLiteral("xleftharpoonup"), 0x21BC},
            {QStringLiteral("xleftharpoondown"), 0x21BD},
            {QStringLiteral("xrightleftharpoons"), 0x21CC},
            {QStringLiteral("xleftrightharpoons"), 0x21CB},
            {QStringLiteral("xlongequal"), '='},
            {QStringLiteral("xtofrom"), 0x21C4},
        };
        if (const auto arrow = extensibleArrows.constFind(name); arrow != extensibleArrows.constEnd()) {
            MathAtom atom;
            atom.kind = Kind::arrow;
            atom.atomClass = AtomClass::rel;
            atom.character = *arrow;
            // In \xrightarrow[b]{a} the optional b goes under the arrow, in other, and a goes over
            // it, in body.
            if (auto below = parseOptionalArgument())
                atom.other = std::move(*below);
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"genfrac") {
            MathAtom atom;
            atom.kind = Kind::fraction;
            // Six groups follow in fixed order: left and right delimiter, bar thickness, style,
            // numerator, denominator. The first four are raw text and may be blank, which leaves
            // the default in place.
            atom.left = genfracDelimiter(takeRawGroup(command));
            atom.right = genfracDelimiter(takeRawGroup(command));
            const QString thickness = takeRawGroup(command).trimmed();
            if (!thickness.isEmpty())
                atom.barThickness = dimensionOf(thickness, command);
            // An explicit thickness of zero, such as 0pt, removes the bar.
            atom.hasBar = atom.barThickness != 0;
            const QString style = takeRawGroup(command).trimmed();
            if (!style.isEmpty()) {
                static const MathAtom::Style styles[]
                    = {Style::display, Style::text, Style::script, Style::scriptScript};
                const int index = style.toInt();
                if (style.size() != 1 || index < 0 || index > 3)
                    throw ParseError{QStringLiteral("The style of \\genfrac must be 0, 1, 2 or 3")};
                atom.forcedStyle = styles[index];
            }
            atom.body = parseArgument(command);
            atom.other = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        static const QHash<QString, int> cancels = {{QStringLiteral("cancel"), 1}, {QStringLiteral("bcancel"), 2},
            {QStringLiteral("xcancel"), 3}, {QStringLiteral("sout"), 4}};
        if (const auto it = cancels.constFind(name); it != cancels.constEnd()) {
            MathAtom atom;
            atom.kind = Kind::cancel;
            // Here amount is a code for the kind of line, not a length, so these numbers must
            // agree with the code that draws the strokes.
            atom.amount = *it;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        // The number gives the side on which the content overhangs: -1 left, 0 both, 1 right. It
        // travels in amount, which is not a length here.
        static const QHash<QString, int> laps = {
            {QStringLiteral("llap"), -1},
            {QStringLiteral("mathllap"), -1},
            {QStringLiteral("clap"), 0},
            {QStringLiteral("mathclap"), 0},
            {QStringLiteral("rlap"), 1},
            {QStringLiteral("mathrlap"), 1},
        };
        if (const auto it = laps.constFind(name); it != laps.constEnd()) {
            MathAtom atom;
            atom.kind = Kind::lap;
            atom.amount = *it;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"smash") {
            // phantomHeight and phantomWidth say whether the height and the depth are kept.
            MathAtom atom;
            atom.kind = Kind::smash;
            atom.phantomHeight = false;
            atom.phantomWidth = false;
            if (takeIf(u'[')) {
                const QString which = takeUntil(u']', command).trimmed();
                // The option names the part to flatten, and the flags name what is kept: [t] gives
                // up the height and keeps the depth, [b] the reverse. [tb] equals having no
                // option.
                if (which == u"t")
                    atom.phantomWidth = true;
                else if (which == u"b")
                    atom.phantomHeight = true;
                else if (which != u"tb")
                    throw ParseError{QStringLiteral("\\smash takes [t], [b] or [tb]")};
            }
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"rule") {
            MathAtom atom;
            atom.kind = Kind::rule;
            // \rule[1pt]{2em}{0.4pt} gives a raise of 0.1, a width of 2 in amount and a height of
            // 0.04, all in em.
            if (takeIf(u'['))
                atom.ruleRaise = dimensionOf(takeUntil(u']', command), command);
            atom.amount = dimensionOf(takeRawGroup(command), command);
            atom.ruleHeight = dimensionOf(takeRawGroup(command), command);
            push(list, std::move(atom));
            return true;
        }
        static const QHash<QString, qreal> sizes = {
            {QStringLiteral("tiny"), 0.5},
            {QStringLiteral("scriptsize"), 0.7},
            {QStringLiteral("footnotesize"), 0.8},
            {QStringLiteral("small"), 0.9},
            {QStringLiteral("normalsize"), 1},
            {QStringLiteral("large"), 1.2},
            {QStringLiteral("Large"), 1.44},
            {QStringLiteral("LARGE"), 1.728},
            {QStringLiteral("huge"), 2.074},
            {QStringLiteral("Huge"), 2.488},
        };
        if (const auto it = sizes.constFind(name); it != sizes.constEnd()) {
            // Replaces the earlier size instead of multiplying it, so \large\small ends at 0.9. It
            // lasts to the end of the enclosing list, and push stamps it on each atom that has no
            // size yet.
            m_sizeScale = *it;
            return true;
        }
        static const QHash<QString, AtomClass> classes = {
            {QStringLiteral("mathord"), AtomClass::ord},
            {QStringLiteral("mathop"), AtomClass::op},
            {QStringLiteral("mathbin"), AtomClass::bin},
            {QStringLiteral("mathrel"), AtomClass::rel},
            {QStringLiteral("mathopen"), AtomClass::open},
            {QStringLiteral("mathclose"), AtomClass::close},
            {QStringLiteral("mathpunct"), AtomClass::punct},
            {QStringLiteral("mathinner"), AtomClass::inner},
        };
        if (auto it = classes.constFind(name); it != classes.constEnd()) {
            MathAtom atom;
            atom.kind = Kind::group;
            // Wraps the argument in a group of the given class, so \mathop{x} can be followed by
            // \limits.
            atom.atomClass = *it;
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        if (name == u"phantom" || name == u"hphantom" || name == u"vphantom") {
            MathAtom atom;
            atom.kind = Kind::phantom;
            // \hphantom keeps only the width and \vphantom only the vertical extent; \phantom
            // keeps both.
            atom.phantomWidth = name != u"vphantom";
            atom.phantomHeight = name != u"hphantom";
            atom.body = parseArgument(command);
            push(list, std::move(atom));
            return true;
        }
        static const QHash<QString, Style> styles = {
            {QStringLiteral("displaystyle"), Style::display},
            {QStringLiteral("textstyle"), Style::text},
            {QStringLiteral("scriptstyle"), Style::script},
            {QStringLiteral("scriptscriptstyle"), Style::scriptScript},
        };
        if (auto it = styles.constFind(name); it != styles.constEnd()) {
            // Unlike colour and size, a style switch is put into the list as an atom of its own.
            // scriptBase therefore has to skip it when it looks for something to carry a script.
            MathAtom atom;
            atom.kind = Kind::styleChange;
            atom.forcedStyle = *it;
            push(list, std::move(atom));
            return true;
        }
        if (name == u"bmod") {
            push(list, textAtom(QStringLiteral("mod"), AtomClass::bin));
            return true;
        }
        if (name == u"pmod" || name == u"mod" || name == u"pod") {
            // The argument is read first and pushed in its place afterwards. \pmod n gives 1 em of
            // space, (, mod, a third of an em, n and ). \mod leaves out the parentheses, and \pod
            // leaves out the word.
            MathList argument = parseArgument(command);
            push(list, space(1));
            if (name != u"mod")
                push(list, symbolAtom('(', AtomClass::open));
            if (name != u"pod") {
                push(list, textAtom(QStringLiteral("mod"), AtomClass::ord));
                push(list, space(6.0 / 18));
            }
            MathAtom group;
            group.kind = Kind::group;
            group.body = std::move(argument);
            push(list, std::move(group));
            if (name != u"mod")
                push(list, symbolAtom(')', AtomClass::close));
            return true;
        }
        if (name == u"boxed" || name == u"fbox" || name == u"colorbox" || name == u"fcolorbox") {
            MathAtom atom;
            atom.kind = Kind::framed;
            // \fcolorbox names the frame colour first and the background second; \colorbox names
            // only a background, so its frame is made transparent.
            if (name == u"fcolorbox")
                atom.frameColour = parseColour(takeRawGroup(command));
            if (name == u"colorbox" || name == u"fcolorbox")
                atom.background = parseColour(takeRawGroup(command));
            if (name == u"colorbox")
                atom.frameColour = Qt::transparent;
            // Only \boxed takes math. The other boxes take text, so their argument is read raw and
            // set upright.
            if (name == u"boxed")
                atom.body = parseArgument(command);
            else
                atom.body.push_back(textAtom(takeRawGroup(command), AtomClass::ord));
            push(list, std::move(atom));
            return true;
        }
        if (name == u"bra" || name == u"ket" || name == u"braket") {
            MathAtom group;
            group.kind = Kind::group;
            group.body = parseArgument(command);
            // \bra{a} gives ⟨a|, \ket{a} gives |a⟩ and \braket{a|b} gives ⟨a|b⟩. The delimiters
            // are plain symbols and not a \left … \right pair.
            push(list, symbolAtom(name == u"ket" ? '|' : 0x27E8, AtomClass::open));
            push(list, std::move(group));
            push(list, symbolAtom(name == u"bra" ? '|' : 0x27E9, AtomClass::close));
            return true;
        }
        if (name == u"implies" || name == u"impliedby" || name == u"iff") {
            // Adds a thick space on each side of the arrow, as separate atoms around the relation.
            push(list, space(5.0 / 18));
            push(list, symbolAtom(name == u"implies" ? 0x27F9 : name == u"iff" ? 0x27FA : 0x27F8, AtomClass::rel));
            push(list, space(5.0 / 18));
            return true;
        }
        return false;
    }

    // Reads one delimiter, either a character or a command. The backslash is kept in the token, so
    // \{ and { reach the lookup as different names.
    char32_t parseDelimiter(const QString& command)
    {
        skipSpaces();
        if (atEnd())
            throw ParseError{QStringLiteral("Missing delimiter after %1").arg(command)};
        QString token;
        if (peekChar() == '\\') {
            ++m_pos;
            token = QLatin1Char('\\') + takeCommandName();
        } else {
            const char32_t c = takeChar();
            token = QString::fromUcs4(&c, 1);
        }
        const auto delimiter = MathSymbols::delimiter(token);
        if (!delimiter)
            throw ParseError{QStringLiteral("Missing delimiter after %1 (found \"%2\")").arg(command, token)};
        return *delimiter;
    }

    bool parseDelimiterCommand(const QString& name, MathList& list)
    {
        if (name == u"left") {
            MathAtom atom;
            atom.kind = Kind::leftRight;
            atom.atomClass = AtomClass::inner;
            atom.left = parseDelimiter(QStringLiteral("\\left"));
            for (;;) {
                // Every pass adds to the same body, so the pieces between \middle marks and the
                // marks themselves form one list. A font or colour switch ends at the \middle that
                // follows it.
                const Stop stop = parseList(atom.body, false);
                if (stop == Stop::middle) {
                    // parseList left the position on the backslash, so the length of the command
                    // is stepped over here, and likewise for \right below.
                    m_pos += 7; // "\middle"
                    MathAtom middle;
                    middle.kind = Kind::middle;
                    middle.character = parseDelimiter(QStringLiteral("\\middle"));
                    push(atom.body, std::move(middle));
                    continue;
                }
                if (stop == Stop::right)
                    break;
                if (stop == Stop::end)
                    throw ParseError{QStringLiteral("Missing \\right to match \\left")};
                throw unexpected(stop);
            }
            m_pos += 6; // "\right"
            atom.right = parseDelimiter(QStringLiteral("\\right"));
            push(list, std::move(atom));
            return true;
        }
        static const QHash<QString, qreal> sizes = {{QStringLiteral("big"), 0.85}, {QStringLiteral("Big"), 1.15},
            {QStringLiteral("bigg"), 1.45}, {QStringLiteral("Bigg"), 1.75}};
        QString size = name;
        AtomClass atomClass = AtomClass::ord;
        // The last letter may give the class: \bigl becomes "big" and opens, \bigr closes, \bigm
        // is a relation. Other commands with these endings are shortened too, but miss the table
        // and fall through to false.
        if (name.endsWith(u'l') || name.endsWith(u'r') || name.endsWith(u'm')) {
            const QChar last = name.back();
            size.chop(1);
            atomClass = last == u'l' ? AtomClass::open : last == u'r' ? AtomClass::close : AtomClass::rel;
        }
        if (auto it = sizes.constFind(size); it != sizes.constEnd()) {
            MathAtom atom;
            atom.kind = Kind::bigDelimiter;
            atom.atomClass = atomClass;
            atom.amount = *it;
            atom.character = parseDelimiter(QLatin1Char('\\') + name);
            push(list, std::move(atom));
            return true;
        }
        return false;
    }

    void parseNegation(MathList& list)
    {
        // Relations with a ready-made negated character, which is used in place of a stroke drawn
        // over the original.
        static const QHash<char32_t, char32_t> negations = {
            {'=', 0x2260},
            {'<', 0x226E},
            {'>', 0x226F},
            {0x2208, 0x2209},
            {0x220B, 0x220C},
            {0x2261, 0x2262},
            {0x2264, 0x2270},
            {0x2265, 0x2271},
            {0x2282, 0x2284},
            {0x2283, 0x2285},
            {0x2286, 0x2288},
            {0x2287, 0x2289},
            {0x223C, 0x2241},
            {0x2248, 0x2249},
            {0x2245, 0x2247},
            {0x2243, 0x2244},
            {0x2223, 0x2224},
            {0x2225, 0x2226},
            {0x2203, 0x2204},
            {0x227A, 0x2280},
            {0x227B, 0x2281},
            {0x22A2, 0x22AC},
            {0x22A8, 0x22AD},
            {0x224D, 0x226D},
            {0x2190, 0x219A},
            {0x2192, 0x219B},
            {0x21D0, 0x21CD},
            {0x21D2, 0x21CF},
            {0x2194, 0x21AE},
            {0x21D4, 0x21CE},
        };
        // Reading a whole argument lets \not=, \not\in and \not{=} all work.
        MathList next = parseArgument(QStringLiteral("\\not"));
        // Must be exactly one symbol; a group of several atoms or a fraction has no single glyph
        // to negate.
        if (next.size() != 1 || next.front().kind != Kind::symbol)
            throw ParseError{QStringLiteral("\\not must precede a symbol")};
        MathAtom atom = std::move(next.front());
        // Only the character is swapped, so the atom keeps its class, colour and script fields.
        // Symbols outside the table are marked instead.
        if (const auto it = negations.constFind(atom.character); it != negations.constEnd())
            atom.character = *it;
        else
            atom.negated = true;
        push(list, std::move(atom));
    }

    // ---- environments ----

    bool parseEnvironment(const QString& name, MathList& list)
    {
        if (name == u"substack") {
            skipSpaces();
            expect(u'{', QStringLiteral("after \\substack"));
            // The closing brace is the terminator here and parseList takes it, so nothing is left
            // to read after the table.
            MathAtom table = parseTableBody(QString(), Stop::closeBrace);
            table.tableStyle = Style::none;
            table.columnGap = 0;
            push(list, std::move(table));
            return true;
        }
        if (name != u"begin")
            return false;
        const QString environment = takeRawGroup(QStringLiteral("\\begin")).trimmed();
        // Doubles as the list of known environments: a name that is missing here is rejected. The
        // pair holds the fences, with 0 for a side that has none.
        static const QHash<QString, std::pair<char32_t, char32_t>> matrices = {
            {QStringLiteral("matrix"), {0, 0}},
            {QStringLiteral("pmatrix"), {'(', ')'}},
            {QStringLiteral("bmatrix"), {'[', ']'}},
            {QStringLiteral("Bmatrix"), {'{', '}'}},
            {QStringLiteral("vmatrix"), {'|', '|'}},
            {QStringLiteral("Vmatrix"), {0x2016, 0x2016}},
            {QStringLiteral("smallmatrix"), {0, 0}},
            {QStringLiteral("array"), {0, 0}},
            {QStringLiteral("darray"), {0, 0}},
            {QStringLiteral("cases"), {'{', 0}},
            {QStringLiteral("dcases"), {'{', 0}},
            {QStringLiteral("rcases"), {0, '}'}},
            {QStringLiteral("aligned"), {0, 0}},
            {QStringLiteral("align"), {0, 0}},
            {QStringLiteral("align*"), {0, 0}},
            {QStringLiteral("alignedat"), {0, 0}},
            {QStringLiteral("gathered"), {0, 0}},
            {QStringLiteral("gather"), {0, 0}},
            {QStringLiteral("gather*"), {0, 0}},
            {QStringLiteral("split"), {0, 0}},
            {QStringLiteral("equation"), {0, 0}},
            {QStringLiteral("equation*"), {0, 0}},
            {QStringLiteral("subarray"), {0, 0}},
            {QStringLiteral("drcases"), {0, '}'}},
        };
        // The starred matrices take the alignment of every column: pmatrix*[r].
        const bool starredMatrix = environment.endsWith(u"matrix*");
        // Only names ending in matrix* lose their star, so pmatrix* is looked up as pmatrix.
        // align*, gather* and equation* have entries of their own.
        const QString kind = starredMatrix ? environment.chopped(1) : environment;
        const auto it = matrices.constFind(kind);
        if (it == matrices.constEnd())
            throw ParseError{QStringLiteral("Unknown environment \"%1\"").arg(environment)};
        QString columns;
        QChar align = u'c';
        // The column specification follows the name, and spaces in it are dropped: "l | c" becomes
        // "l|c". For alignedat the group is read past and its content is not used.
        if (kind == u"array" || kind == u"darray" || kind == u"subarray")
            columns = takeRawGroup(QStringLiteral("\\begin{%1}").arg(kind)).remove(u' ');
        else if (kind == u"alignedat")
            takeRawGroup(QStringLiteral("\\begin{alignedat}"));
        if (starredMatrix && takeIf(u'[')) {
            const QString which = takeUntil(u']', QStringLiteral("\\begin{%1}").arg(environment)).trimmed();
            if (which != u"l" && which != u"c" && which != u"r")
                throw ParseError{QStringLiteral("Unknown column alignment \"%1\"").arg(which)};
            align = which.front();
        }
        // Gets the name with its star, because \end{pmatrix*} has to match what was opened, while
        // the settings below go by the name without it.
        MathAtom table = parseTableBody(environment, Stop::endEnvironment);
        // Set before configureTable, which checks the columns of the array kinds and replaces them
        // for the cases kinds.
        table.columns = columns;
        table.defaultAlign = align;
        configureTable(table, kind);
        const auto [left, right] = *it;
        // A bare table goes into the list as it is. With even one fence, as for cases, it is
        // wrapped in the same kind of atom that \left … \right makes, with 0 on the open side.
        if (!left && !right) {
            push(list, std::move(table));
            return true;
        }
        MathAtom fence;
        fence.kind = Kind::leftRight;
        fence.atomClass = AtomClass::inner;
        fence.left = left;
        fence.right = right;
        fence.body.push_back(std::move(table));
        push(list, std::move(fence));
        return true;
    }

    // Chooses the look of a table from its environment name. Plain matrices match no branch and
    // keep the defaults of MathAtom.
    static void configureTable(MathAtom& table, const QString& environment)
    {
        // The prefix covers align, align*, aligned and alignedat, and "gather" and "equation"
        // likewise cover their variants.
        const bool aligned = environment.startsWith(u"align") || environment == u"split";
        const bool gathered = environment.startsWith(u"gather") || environment.startsWith(u"equation");
        const bool cases = environment.endsWith(u"cases");
        if (aligned) {
            table.alternateAlign = true;
            table.tableStyle = Style::display;
            table.rowGap = 0.3;
            table.columnGap = 2;
        } else if (gathered) {
            table.tableStyle = Style::display;
            table.rowGap = 0.3;
        } else if (cases) {
            table.columns = QStringLiteral("ll");
            table.columnGap = 1;
            table.rowStretch = 1.2;
            // The leading d marks the display versions, dcases and drcases.
            table.tableStyle = environment.startsWith(u'd') ? Style::display : Style::text;
        } else if (environment == u"smallmatrix") {
            table.tableStyle = Style::script;
            table.columnGap = 0.5;
            table.rowStretch = 0.6;
        } else if (environment == u"subarray") {
            // Has to be tested before the branch for names ending in "array", which would
            // otherwise catch it and add outer padding.
            table.tableStyle = Style::none;
            table.columnGap = 0.5;
            table.rowStretch = 0.6;
        } else if (environment.endsWith(u"array")) {
            table.tableStyle = environment == u"darray" ? Style::display : Style::text;
            table.outerPadding = true;
        }
        if (environment.endsWith(u"array")) {
            // Applies to array, darray and subarray. The specification must have at least one
            // character, and only l, c, r and | are understood.
            if (table.columns.isEmpty())
                throw ParseError{QStringLiteral("\\begin{array} needs a column specification")};
            for (QChar c : table.columns)
                if (c != u'l' && c != u'c' && c != u'r' && c != u'|')
                    throw ParseError{QStringLiteral("Unknown column type '%1' in an array").arg(c)};
        }
    }

    // Reads rows until the given terminator. \substack ends with a brace and \begin with \end, and
    // any other closer is an error. Each row receives at least one cell, even if it is empty.
    MathAtom parseTableBody(const QString& environment, Stop closing)
    {
        MathAtom table;
        table.kind = Kind::table;
        table.cells.emplace_back();
        for (;;) {
            skipSpaces();
            // \hline is recognised from the raw source before a cell is parsed. The check on the
            // seventh character keeps a longer command name that begins the same way from
            // matching.
            while (m_source.mid(m_pos, 6) == u"\\hline"
                && (m_pos + 6 >= m_source.size() || !isLetter(m_source.at(m_pos + 6)))) {
                m_pos += 6;
                // Stores how many finished rows lie above the line: 0 for a line before the first
                // row, 1 for one after the first \\.
                table.hlines.push_back(static_cast<int>(table.cells.size()) - 1);
                skipSpaces();
            }
            MathList cell;
            const Stop stop = parseList(cell, false);
            table.cells.back().push_back(std::move(cell));
            if (stop == Stop::ampersand)
                continue;
            if (stop == Stop::newline) {
                table.cells.emplace_back();
                continue;
            }
            if (stop != closing) {
                // Running out of source gets a message that names the missing closer; other wrong
                // closers get the general one.
                if (stop == Stop::end)
                    throw ParseError{closing == Stop::closeBrace
                            ? QStringLiteral("Missing } to close \\substack")
                            : QStringLiteral("Missing \\end{%1}").arg(environment)};
                throw unexpected(stop);
            }
            break;
        }
        if (closing == Stop::endEnvironment) {
            // parseList stopped on the backslash of \end, so the command is stepped over before
            // its name is read.
            m_pos += 4; // "\end"
            const QString ended = takeRawGroup(QStringLiteral("\\end")).trimmed();
            if (ended != environment)
                throw ParseError{QStringLiteral("\\begin{%1} ended by \\end{%2}").arg(environment, ended)};
        }
        dropEmptyLastRow(table.cells);
        for (int& line : table.hlines)
            line = std::min(line, static_cast<int>(table.cells.size()));
        return table;
    }

    static void dropEmptyLastRow(std::vector<std::vector<MathList>>& rows)
    {
        if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().empty())
            rows.pop_back();
    }

    // A reference and not a copy: the string passed to the constructor must stay alive and
    // unchanged during the parse.
    const QString& m_source;
    // Counts UTF-16 units, not characters.
    qsizetype m_pos = 0;
    // Invalid until a colour command sets it, and push then leaves atoms without a colour of their
    // own.
    QColor m_colour;
    // Zero means that no size command is in force, which is different from \normalsize, which sets
    // 1.
    qreal m_sizeScale = 0;
    MathVariant m_variant = MathVariant::normal;
    bool m_primeOnly = false;
    // Changed only through Nesting, which pairs every increase with a decrease.
    int m_depth = 0;
};

} // namespace

// Returns either the parsed list with an empty message or an empty list with the reason it failed,
// never a partial formula. Only ParseError is caught, so other exceptions, such as running out of
// memory, pass through to the caller.
Result parse(const QString& latex)
{
    Parser parser(latex);
    try {
        return {parser.parseFormula(), {}};
    } catch (const ParseError& error) {
        return {{}, error.message};
    }
}

} // namespace bw::math::MathParser
