/*
 * Runs cmark on the memory of a ParseArena and expects the same result as with cmark's default
 * allocator, then calls the arena's calloc, realloc and free directly. The direct test fills its
 * allocations with letters and reads them back after others have grown, moved or been freed, so
 * that an overlap would show.
 */
#include "document/markdown/ParseArena.h"

#include <gtest/gtest.h>

#include <cmark-gfm-core-extensions.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace bw;

namespace {

// The parser's view of the text, source positions included, as XML.
std::string parsedWith(cmark_mem* mem, const std::string& markdown)
{
    // The extensions must be registered before they can be found by name below.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART, mem);
    for (const char* name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    cmark_node* document = cmark_parser_finish(parser);
    char* xml = cmark_render_xml_with_mem(document, CMARK_OPT_SOURCEPOS, mem);
    std::string rendered(xml);
    // The XML was allocated through mem and has to go back the same way. By now its characters
    // have been copied into rendered.
    mem->free(xml);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return rendered;
}

// An allocation must suit whatever type is put in it, so its address has to be a multiple of the
// strictest fundamental alignment.
bool aligned(const void* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer) % alignof(std::max_align_t) == 0;
}

} // namespace

TEST(ParseArena, ParsesAsTheAllocatorDoes)
{
    std::string longText;
    for (int i = 0; i < 4000; ++i)
        longText += "Paragraph " + std::to_string(i) + " with *emphasis*, `code` and a [link][ref].\n\n";
    // The definition comes last, so none of the 4000 links can be resolved until the whole text
    // has been read.
    longText += "[ref]: https://example.com/ref \"Title\"\n";
    const std::string cases[] = {
        "",
        "# Heading\n\nSome *text* with ~~struck~~ words.\n",
        "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\n- [ ] open\n- [x] done\n  1. nested\n",
        "> quote\n> > deeper\n\n```python\n" + std::string(20000, 'x') + "\n```\n",
        "A line that keeps going " + std::string(70000, 'a') + " and ends.\n",
        longText,
    };
    for (const std::string& markdown : cases) {
        const std::string expected = parsedWith(cmark_get_default_mem_allocator(), markdown);
        ParseArena arena;
        EXPECT_EQ(parsedWith(arena.mem(), markdown), expected) << markdown.substr(0, 60);
    }
}

TEST(ParseArena, KeepsEveryAllocationApartAndItsContentsThroughGrowth)
{
    ParseArena arena;
    cmark_mem* mem = arena.mem();
    auto* first = static_cast<char*>(mem->calloc(3, 10));
    auto* last = static_cast<char*>(mem->calloc(1, 40));
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(aligned(first) && aligned(last));
    EXPECT_EQ(std::string(first, 30), std::string(30, '\0'));
    std::memset(first, 'f', 30);
    std::memset(last, 'l', 40);

    // The latest grows where it stands; an earlier one moves with its contents.
    EXPECT_EQ(mem->realloc(last, 400), last);
    auto* moved = static_cast<char*>(mem->realloc(first, 100));
    EXPECT_NE(moved, first);
    EXPECT_TRUE(aligned(moved));
    EXPECT_EQ(std::string(moved, 30), std::string(30, 'f'));
    // Shows that moving the first allocation did not write over the one that had grown in place.
    EXPECT_EQ(std::string(last, 40), std::string(40, 'l'));

    // Room given back is zeroed again when taken.
    mem->free(moved);
    // The freed room began with 30 'f' bytes, which would show here if it were handed out
    // uncleared.
    auto* again = static_cast<char*>(mem->calloc(1, 100));
    EXPECT_EQ(std::string(again, 100), std::string(100, '\0'));

    // Past the room of any one block, and past the block it grows out of.
    auto* large = static_cast<char*>(mem->calloc(1, 3 * 1024 * 1024));
    ASSERT_TRUE(large);
    large[3 * 1024 * 1024 - 1] = 'x';
    auto* grown = static_cast<char*>(mem->realloc(again, 2 * 1024 * 1024));
    ASSERT_TRUE(grown);
    EXPECT_EQ(std::string(grown, 100), std::string(100, '\0'));
    EXPECT_EQ(std::string(last, 40), std::string(40, 'l'));
    // The product does not fit into size_t. The request must fail instead of returning room for
    // the wrapped size.
    EXPECT_EQ(mem->calloc(SIZE_MAX / 2, 4), nullptr);
}
