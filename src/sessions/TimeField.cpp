#include "sessions/TimeField.h"

#include "platform/Font.h"

#include <vector>

namespace bw {

TimeField::TimeField(int limit, std::function<void(int)> store, QWidget* parent)
    : QLineEdit(parent)
    , m_limit(limit)
    , m_store(std::move(store))
{
    setFont(clockFont());
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    // A plain field: the digits stand on the popover itself.
    QPalette plain = palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    setPalette(plain);
    setFixedWidth(fixedWidth);
    connect(this, &QLineEdit::textEdited, this, &TimeField::readTyped);
    // Typed digits come in at the right, as on a clock, wherever a click left the caret: the rule
    // keeps the last two digits of the text, which are the ones just typed only at its end.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        if (!hasSelectedText() && position != text().size())
            end(false);
    });
}

const QFont& TimeField::clockFont()
{
    static const QFont font = Font::monospacedSystem(32, Font::Weight::medium);
    return font;
}

int TimeField::valueTyped(const QString& text, int limit)
{
    std::vector<char32_t> numerals;
    for (const char32_t c : text.toStdU32String()) {
        if (QChar::isNumber(c))
            numerals.push_back(c);
    }
    int value = 0;
    const std::size_t first = numerals.size() > 2 ? numerals.size() - 2 : 0;
    for (std::size_t i = first; i < numerals.size(); ++i) {
        // "½" and digits of other scripts are numerals but do not read as a decimal number.
        if (numerals[i] < U'0' || numerals[i] > U'9')
            return 0;
        value = value * 10 + int(numerals[i] - U'0');
    }
    return std::min(value, limit);
}

void TimeField::showValue(int value)
{
    setReadOnly(false);
    setFocusPolicy(Qt::StrongFocus);
    const QString shown = QString::asprintf("%02d", value);
    if (text() != shown)
        setText(shown);
}

void TimeField::showText(const QString& shown)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    if (text() != shown)
        setText(shown);
}

void TimeField::readTyped(const QString& text)
{
    const int value = valueTyped(text, m_limit);
    m_store(value);
    // The store may not change (a second 0, a capped value): show the value read all the same.
    showValue(value);
}

} // namespace bw
