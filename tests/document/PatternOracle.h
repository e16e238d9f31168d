#pragma once

#include "text/Regex.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace bw::test {

// A text for a failure message, with the characters that print badly escaped.
inline std::string printable(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += "\\u" + QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
    }
    return out;
}

// Scanners that stand in for a backtracking pattern are checked against the pattern itself on
// many short texts drawn from the characters that matter to it, whole and in regions.
class PatternOracle {
public:
    explicit PatternOracle(QString alphabet)
        : m_alphabet(std::move(alphabet))
    {
    }

    QString text()
    {
        QString drawn;
        const int length = std::uniform_int_distribution<int>(0, 14)(m_random);
        std::uniform_int_distribution<qsizetype> pick(0, m_alphabet.size() - 1);
        for (int i = 0; i < length; ++i)
            drawn += m_alphabet[pick(m_random)];
        return drawn;
    }

    // The whole text, or now and then a part of it.
    TextRange region(const QString& text)
    {
        if (text.isEmpty() || std::uniform_int_distribution<int>(0, 3)(m_random) != 0)
            return {0, text.size()};
        const qsizetype start = std::uniform_int_distribution<qsizetype>(0, text.size())(m_random);
        const qsizetype end = std::uniform_int_distribution<qsizetype>(start, text.size())(m_random);
        return {start, end - start};
    }

    // The scanner and the pattern, each called with a text and a region, agree on every text drawn.
    template <typename Scanner, typename Pattern> void expectAgreement(Scanner scanner, Pattern pattern)
    {
        for (int round = 0; round < rounds; ++round) {
            const QString drawn = text();
            const TextRange searched = region(drawn);
            ASSERT_EQ(scanner(drawn, searched), pattern(drawn, searched))
                << printable(drawn) << " in " << searched.location << "," << searched.length;
        }
    }

private:
    static constexpr int rounds = 40000;

    QString m_alphabet;
    std::mt19937 m_random{27};
};

} // namespace bw::test
