/*
 * Answers from ICU's Unicode properties for a single code point, so a surrogate pair must be
 * joined before calling either function.
 */
#include "text/RegexClasses.h"

#include <unicode/uchar.h>

namespace bw::RegexClasses {

bool isSpace(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c));
}

bool isWordCharacter(char32_t c)
{
    const UChar32 point = UChar32(c);
    return u_hasBinaryProperty(point, UCHAR_ALPHABETIC)
        || (U_GET_GC_MASK(point) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 || c == 0x200C || c == 0x200D;
}

} // namespace bw::RegexClasses
