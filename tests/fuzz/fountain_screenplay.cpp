// Screenplays come from anywhere; every element, and the inline markup of each line, must lie
// inside the text.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/screenplay/Screenplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    const QString text = bw::fuzz::textFromBytes(data, size);
    const bw::Screenplay screenplay = bw::Screenplay::parse(text);
    for (const auto& element : screenplay.elements) {
        if (element.range.max() > text.size())
            bw::fuzz::fail("element outside the text");
        // The styler looks for inline markup in every line.
        for (const auto& run : bw::Screenplay::emphases(text, element.range))
            if (!element.range.contains(run.range) || run.range.length < 2 * run.markLength + 1)
                bw::fuzz::fail("emphasis outside its line");
        for (const auto note : bw::Screenplay::notes(text, element.range))
            if (!element.range.contains(note))
                bw::fuzz::fail("note outside its line");
    }
    return 0;
}
