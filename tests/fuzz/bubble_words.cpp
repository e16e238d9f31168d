// Any text as the words of a footnote or comment bubble: they must come back, never empty for a
// text that is not, and without a character XML cannot hold when the piece gave words.
#include "ExportFuzz.h"
#include "FuzzSupport.h"

#include "editor/popups/PlainWords.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = fuzz::textFromBytes(data, size);
    const QString words = PlainWords::of(text);
    if (!text.isEmpty() && words.isEmpty())
        fuzz::fail("no words for a text");
    if (words != text)
        fuzz::failOnForbiddenCharacters(words, "a forbidden character in bubble words");
    return 0;
}
