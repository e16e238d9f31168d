// Screenplays come from anywhere; every element must lie inside the text.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/Screenplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    const QString text = bw::fuzz::textFromBytes(data, size);
    const bw::Screenplay screenplay = bw::Screenplay::parse(text);
    for (const auto& element : screenplay.elements)
        if (element.range.max() > text.size())
            bw::fuzz::fail("element outside the text");
    return 0;
}
