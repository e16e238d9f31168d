// Every formatting command and key handler of the editor, on any text and selection: its edit
// stays inside the text, splits no character and an inline toggle takes away only delimiters.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "support/EditInvariants.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    FuzzedDataProvider provider(data, size);
    const auto start = provider.ConsumeIntegral<uint16_t>();
    const auto length = provider.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> rest = provider.ConsumeRemainingBytes<uint8_t>();
    const QString text = fuzz::textFromBytes(rest.data(), rest.size());
    const qsizetype location = text.isEmpty() ? 0 : start % (text.size() + 1);
    const TextRange selection{location, text.isEmpty() ? 0 : length % (text.size() - location + 1)};
    test::checkEveryCommand(text, selection, [](const char* command, const char* fault) {
        std::fprintf(stderr, "%s: %s\n", command, fault);
        fuzz::fail(fault);
    });
    return 0;
}
