#pragma once

#include <QLineEdit>

#include <functional>

namespace bw {

// One two-digit number of the timer's clock. While editable it shows its value with two digits and
// reads whatever is typed or pasted by the typed-text rule; otherwise it shows a text it is given.
class TimeField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 66;

    TimeField(int limit, std::function<void(int)> store, QWidget* parent = nullptr);

    // The system's monospaced face at 32 points, medium weight, made once.
    static const QFont& clockFont();

    // Keeps only the characters that are numerals, takes the last two, reads them as a decimal
    // number (0 when there are none or they are not the digits 0 to 9) and caps it at `limit`.
    static int valueTyped(const QString& text, int limit);

    // Editable, showing `value` as two digits; the cursor stays at the end so typing goes on there.
    void showValue(int value);
    // Not editable, showing `shown` as it stands.
    void showText(const QString& shown);

private:
    void readTyped(const QString& text);

    int m_limit;
    std::function<void(int)> m_store;
};

} // namespace bw
