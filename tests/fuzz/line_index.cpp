// Parser positions become text offsets through the line index: compare it with a slow reading
// of its contract for any text and any line and column.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/markdown/LineIndex.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

using namespace bw;

namespace {

// The offset of a 1-based line and 1-based UTF-8 byte column, walking whole characters: a
// column inside a character gives the offset after it; past the line's end, the next line's start.
std::optional<qsizetype> referenceOffset(const QString& text, int line, int column)
{
    if (text.isEmpty() || line < 1)
        return std::nullopt;
    qsizetype start = 0;
    for (int current = 1; current < line; ++current) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        if (feed < 0)
            return std::nullopt;
        start = feed + 1;
    }
    const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
    const qsizetype end = feed < 0 ? text.size() : feed + 1;
    const qsizetype bytes = std::max(column - 1, 0);
    qsizetype position = start;
    qsizetype counted = 0;
    while (position < end && counted < bytes) {
        const char16_t unit = text.at(position).unicode();
        if (QChar::isHighSurrogate(unit) && position + 1 < end && text.at(position + 1).isLowSurrogate()) {
            counted += 4;
            position += 2;
            continue;
        }
        counted += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        ++position;
    }
    return std::min(end, position + std::max<qsizetype>(bytes - counted, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < 8; ++i)
        positions.emplace_back(
            provider.ConsumeIntegralInRange<int>(-1, 40), provider.ConsumeIntegralInRange<int>(-1, 200));
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    const LineIndex index(text);
    for (const auto& [line, column] : positions)
        if (index.offset(line, column) != referenceOffset(text, line, column)) {
            std::fprintf(stderr, "text %s line %d column %d: index %lld, reference %lld\n",
                text.toUtf8().toPercentEncoding(" ").constData(), line, column,
                (long long)index.offset(line, column).value_or(-1),
                (long long)referenceOffset(text, line, column).value_or(-1));
            fuzz::fail("line index offset differs from the reference");
        }
    return 0;
}
