/*
 * Drives the list editing keys through tables of before and after texts, with ‸ for the caret, ⟦⟧
 * around a selection and "none" where the handler proposes no change. expectKeys runs the rows of
 * a table against one ListInputHandler function. The tables fix both what a key does inside a list
 * and when it is left to its ordinary effect.
 */
#include "support/MarkedText.h"

#include "editor/input/ListInput.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::expectKeys;

TEST(ListInput, ReturnContinuesOrEndsItemsAndQuotes)
{
    // 9223372036854775807 is the largest signed 64-bit number, so it cannot be counted up and the
    // next item becomes 2, as it does after a number with too many digits.
    expectKeys(ListInputHandler::newline, {
        {u"- a‸", u"- a\n- ‸"},
        {u"  * a‸", u"  * a\n  * ‸"},
        {u"\t+ a‸", u"\t+ a\n\t+ ‸"},
        {u"3) a‸", u"3) a\n4) ‸"},
        {u"9. a‸", u"9. a\n10. ‸"},
        {u"- [x] done‸", u"- [x] done\n- [ ] ‸"},
        {u"- [🙂] x‸", u"- [🙂] x\n- [ ] ‸"},
        {u"9223372036854775807. a‸", u"9223372036854775807. a\n2. ‸"},
        {u"9223372036854775799. a‸", u"9223372036854775799. a\n9223372036854775800. ‸"},
        {u"99999999999999999999. a‸", u"99999999999999999999. a\n2. ‸"},
        {u"- a\n- ‸", u"- a\n\n‸"},
        {u"- a\n  - ‸", u"- a\n\n‸"},
        {u"- [ ] ‸", u"\n‸"},
        {u"- ite‸m", u"- ite\n- ‸m"},
        {u"-‸ a", u"none"},
        {u" ‸ - a", u"none"},
        {u"- ⟦a⟧", u"none"},
        {u"> quoted‸", u"> quoted\n> ‸"},
        {u">quoted‸", u">quoted\n> ‸"},
        {u"> > deep‸", u"> > deep\n> > ‸"},
        {u"> a\n> ‸", u"> a\n\n‸"},
        {u"> - a‸", u"> - a\n> ‸"},
        {u">‸ a", u"none"},
        {u"plain‸", u"none"},
    });
}

TEST(ListInput, TabNestsUnderTheItemAbove)
{
    // The indent is the width of the parent's marker: two columns under "- ", four under "10. ".
    expectKeys(ListInputHandler::indent,
        {
            {u"- a\n- ‸b", u"- a\n  - ‸b"},
            {u"- a\n  - ‸b", u"none"},
            {u"10. a\n1. b‸", u"10. a\n    1. b‸"},
            // Only a list that starts at 1 may begin under an item's line: a nested item starts at 1.
            {u"1. one\n2. two\n3. ‸sub", u"1. one\n2. two\n   1. ‸sub"},
            {u"2) two\n14) ‸sub", u"2) two\n   1) ‸sub"},
            {u"- a\n7. b‸", u"- a\n  1. b‸"},
            {u"- [ ] a\n- ‸b", u"- [ ] a\n  - ‸b"},
            {u"- ‸a", u"none"},
            {u"text\n- ‸a", u"none"},
            {u"- a\n\n- ‸b", u"none"},
        });
}

TEST(ListInput, DeleteBackwardOutdents)
{
    // An item moves back to its parent's column, as from four spaces to two; at the margin it
    // loses its marker instead.
    expectKeys(ListInputHandler::outdent, {
        {u"- a\n  - ‸b", u"- a\n- ‸b"},
        {u"- ‸b", u"‸b"},
        {u"- [ ] ‸b", u"‸[ ] b"},
        {u"- a\n  - b\n    - ‸c", u"- a\n  - b\n  - ‸c"},
        {u"- a\n  - b\n    - c\n      - ‸d", u"- a\n  - b\n    - c\n    - ‸d"},
        {u"- a\n\n  - ‸b", u"- a\n\n- ‸b"},
        {u"  ‸- b", u"‸- b"},
        {u"- b‸c", u"none"},
        {u"plain‸", u"none"},
    });
}

TEST(ListInput, SpaceCompletesATaskBox)
{
    // Spacing and the tick are normalised too: [X] becomes [x], and the three spaces after "+"
    // shrink to one.
    expectKeys(ListInputHandler::space, {
        {u"-[]‸", u"- [ ] ‸"},
        {u"  * [X]‸", u"  * [x] ‸"},
        {u"+   [ ]‸", u"+ [ ] ‸"},
        {u"- [y]‸", u"none"},
        {u"1. []‸", u"none"},
        {u"- []x‸", u"none"},
    });
}
