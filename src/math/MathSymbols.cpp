/*
 * Answers questions about LaTeX math names and characters: what character a name stands for, how
 * it is classed for spacing, and what code point a letter takes in a given math alphabet. Constant
 * tables hold the data. Symbol names are looked up through a hash built on first use, while the
 * shorter operator and accent tables are scanned in order. Names arrive without their backslash,
 * except in delimiter(), which takes the whole token and strips it before asking command(). An
 * unknown name comes back as an empty optional, whereas character() and styled() always give an
 * answer. Apart from the lazily built hashes, which are not changed afterwards, no state is kept
 * between calls.
 */
#include "MathSymbols.h"

#include <QHash>

namespace bw::math::MathSymbols {

namespace {

using C = AtomClass;

// One named symbol. The name is the command without its backslash and is read as Latin-1, so it
// has to stay within that range.
struct Entry {
    const char* name;
    // A full code point rather than a UTF-16 unit, because rows such as varDelta (0x1D6E5) lie
    // above 0xFFFF.
    char32_t character;
    AtomClass atomClass;
};

// Two lookups are built from these rows: symbols() by name and classesByCharacter() by code point.
// Several names may share a character with different classes, as dag (ord) and dagger (bin) do for
// U+2020. Row order therefore matters: for a character that is typed directly, the first row with
// a class other than ord decides.
constexpr Entry symbolTable[] = {
    // Greek
    {"alpha", 0x3B1, C::ord},
    {"beta", 0x3B2, C::ord},
    {"gamma", 0x3B3, C::ord},
    {"delta", 0x3B4, C::ord},
    {"epsilon", 0x3F5, C::ord},
    {"varepsilon", 0x3B5, C::ord},
    {"zeta", 0x3B6, C::ord},
    {"eta", 0x3B7, C::ord},
    {"theta", 0x3B8, C::ord},
    {"vartheta", 0x3D1, C::ord},
    {"iota", 0x3B9, C::ord},
    {"kappa", 0x3BA, C::ord},
    {"varkappa", 0x3F0, C::ord},
    {"lambda", 0x3BB, C::ord},
    {"mu", 0x3BC, C::ord},
    {"nu", 0x3BD, C::ord},
    {"xi", 0x3BE, C::ord},
    {"omicron", 0x3BF, C::ord},
    {"pi", 0x3C0, C::ord},
    {"varpi", 0x3D6, C::ord},
    {"rho", 0x3C1, C::ord},
    {"varrho", 0x3F1, C::ord},
    {"sigma", 0x3C3, C::ord},
    {"varsigma", 0x3C2, C::ord},
    {"tau", 0x3C4, C::ord},
    {"upsilon", 0x3C5, C::ord},
    {"phi", 0x3D5, C::ord},
    {"varphi", 0x3C6, C::ord},
    {"chi", 0x3C7, C::ord},
    {"psi", 0x3C8, C::ord},
    {"omega", 0x3C9, C::ord},
    {"digamma", 0x3DD, C::ord},
    {"Gamma", 0x393, C::ord},
    {"Delta", 0x394, C::ord},
    {"Theta", 0x398, C::ord},
    {"Lambda", 0x39B, C::ord},
    {"Xi", 0x39E, C::ord},
    {"Pi", 0x3A0, C::ord},
    {"Sigma", 0x3A3, C::ord},
    {"Upsilon", 0x3A5, C::ord},
    {"Phi", 0x3A6, C::ord},
    {"Psi", 0x3A8, C::ord},
    {"Omega", 0x3A9, C::ord},
    // letter-like and miscellaneous
    {"infty", 0x221E, C::ord},
    {"partial", 0x2202, C::ord},
    {"nabla", 0x2207, C::ord},
    {"forall", 0x2200, C::ord},
    {"exists", 0x2203, C::ord},
    {"nexists", 0x2204, C::ord},
    {"emptyset", 0x2205, C::ord},
    {"varnothing", 0x2300, C::ord},
    {"neg", 0xAC, C::ord},
    {"lnot", 0xAC, C::ord},
    {"hbar", 0x210F, C::ord},
    {"hslash", 0x210F, C::ord},
    {"ell", 0x2113, C::ord},
    {"wp", 0x2118, C::ord},
    {"Re", 0x211C, C::ord},
    {"Im", 0x2111, C::ord},
    {"aleph", 0x2135, C::ord},
    {"beth", 0x2136, C::ord},
    {"gimel", 0x2137, C::ord},
    {"daleth", 0x2138, C::ord},
    {"prime", 0x2032, C::ord},
    {"angle", 0x2220, C::ord},
    {"measuredangle", 0x2221, C::ord},
    {"triangle", 0x25B3, C::ord},
    {"spadesuit", 0x2660, C::ord},
    {"heartsuit", 0x2661, C::ord},
    {"diamondsuit", 0x2662, C::ord},
    {"clubsuit", 0x2663, C::ord},
    {"flat", 0x266D, C::ord},
    {"natural", 0x266E, C::ord},
    {"sharp", 0x266F, C::ord},
    {"top", 0x22A4, C::ord},
    {"bot", 0x22A5, C::ord},
    {"imath", 0x1D6A4, C::ord},
    {"jmath", 0x1D6A5, C::ord},
    {"ldots", 0x2026, C::inner},
    {"dots", 0x2026, C::inner},
    {"cdots", 0x22EF, C::inner},
    {"dotsb", 0x22EF, C::inner},
    {"dotsc", 0x2026, C::inner},
    {"vdots", 0x22EE, C::ord},
    {"ddots", 0x22F1, C::inner},
    {"surd", 0x221A, C::ord},
    {"Box", 0x25A1, C::ord},
    {"square", 0x25A1, C::ord},
    {"blacksquare", 0x25A0, C::ord},
    {"lozenge", 0x25CA, C::ord},
    {"degree", 0xB0, C::ord},
    {"S", 0xA7, C::ord},
    {"P", 0xB6, C::ord},
    {"dag", 0x2020, C::ord},
    {"ddag", 0x2021, C::ord},
    {"pounds", 0xA3, C::ord},
    {"mho", 0x2127, C::ord},
    {"complement", 0x2201, C::ord},
    {"backslash", 0x5C, C::ord},
    {"vert", 0x7C, C::ord},
    {"|", 0x2016, C::ord},
    {"Vert", 0x2016, C::ord},
    {"%", 0x25, C::ord},
    {"#", 0x23, C::ord},
    {"$", 0x24, C::ord},
    {"&", 0x26, C::ord},
    {"_", 0x5F, C::ord},
    {"checkmark", 0x2713, C::ord},
    {"star", 0x22C6, C::bin},
    {"colon", 0x3A, C::punct},
    {"varDelta", 0x1D6E5, C::ord},
    {"varGamma", 0x1D6E4, C::ord},
    {"varTheta", 0x1D6E9, C::ord},
    {"varLambda", 0x1D6EC, C::ord},
    {"varPi", 0x1D6F1, C::ord},
    {"varSigma", 0x1D6F4, C::ord},
    {"varPhi", 0x1D6F7, C::ord},
    {"varPsi", 0x1D6F9, C::ord},
    {"varOmega", 0x1D6FA, C::ord},
    {"Alpha", 0x391, C::ord},
    {"Beta", 0x392, C::ord},
    {"Epsilon", 0x395, C::ord},
    {"Zeta", 0x396, C::ord},
    {"Eta", 0x397, C::ord},
    {"Iota", 0x399, C::ord},
    {"Kappa", 0x39A, C::ord},
    {"Mu", 0x39C, C::ord},
    {"Nu", 0x39D, C::ord},
    {"Omicron", 0x39F, C::ord},
    {"Rho", 0x3A1, C::ord},
    {"Tau", 0x3A4, C::ord},
    {"Chi", 0x3A7, C::ord},
    {"eth", 0xF0, C::ord},
    {"Finv", 0x2132, C::ord},
    {"Game", 0x2141, C::ord},
    {"bigstar", 0x2605, C::ord},
    {"blacktriangle", 0x25B4, C::ord},
    {"blacktriangledown", 0x25BE, C::ord},
    {"blacklozenge", 0x29EB, C::ord},
    {"diagup", 0x2571, C::ord},
    {"diagdown", 0x2572, C::ord},
    {"maltese", 0x2720, C::ord},
    {"yen", 0xA5, C::ord},
    {"circledR", 0xAE, C::ord},
    {"circledS", 0x24C8, C::ord},
    {"copyright", 0xA9, C::ord},
    {"dotsi", 0x22EF, C::inner},
    {"dotsm", 0x22EF, C::inner},
    {"dotso", 0x2026, C::inner},
    {"ldotp", 0x2E, C::punct},
    {"cdotp", 0x22C5, C::punct},
    {"lt", '<', C::rel},
    {"gt", '>', C::rel},
    {"lneqq", 0x2268, C::rel},
    {"gneqq", 0x2269, C::rel},
    {"nprec", 0x2280, C::rel},
    {"nsucc", 0x2281, C::rel},
    {"dashrightarrow", 0x21E2, C::rel},
    {"dashleftarrow", 0x21E0, C::rel},
    {"longleftrightarrows", 0x21C6, C::rel},
    {"leqq", 0x2266, C::rel},
    {"geqq", 0x2267, C::rel},
    {"lessdot", 0x22D6, C::rel},
    {"gtrdot", 0x22D7, C::rel},
    {"subseteqq", 0x2AC5, C::rel},
    {"supseteqq", 0x2AC6, C::rel},
    {"Subset", 0x22D0, C::rel},
    {"Supset", 0x22D1, C::rel},
    {"Cap", 0x22D2, C::bin},
    {"Cup", 0x22D3, C::bin},
    {"curlyvee", 0x22CE, C::bin},
    {"curlywedge", 0x22CF, C::bin},
    {"barwedge", 0x22BC, C::bin},
    {"veebar", 0x22BB, C::bin},
    {"divideontimes", 0x22C7, C::bin},
    {"leftthreetimes", 0x22CB, C::bin},
    {"rightthreetimes", 0x22CC, C::bin},
    // delimiters
    {"lang", 0x27E8, C::open},
    {"rang", 0x27E9, C::close},
    {"ulcorner", 0x231C, C::open},
    {"urcorner", 0x231D, C::close},
    {"llcorner", 0x231E, C::open},
    {"lrcorner", 0x231F, C::close},
    {"lBrace", 0x2983, C::open},
    {"rBrace", 0x2984, C::close},
    {"{", 0x7B, C::open},
    {"}", 0x7D, C::close},
    {"lbrace", 0x7B, C::open},
    {"rbrace", 0x7D, C::close},
    {"lbrack", 0x5B, C::open},
    {"rbrack", 0x5D, C::close},
    {"langle", 0x27E8, C::open},
    {"rangle", 0x27E9, C::close},
    {"lfloor", 0x230A, C::open},
    {"rfloor", 0x230B, C::close},
    {"lceil", 0x2308, C::open},
    {"rceil", 0x2309, C::close},
    {"lvert", 0x7C, C::open},
    {"rvert", 0x7C, C::close},
    {"lVert", 0x2016, C::open},
    {"rVert", 0x2016, C::close},
    {"lgroup", 0x27EE, C::open},
    {"rgroup", 0x27EF, C::close},
    {"lmoustache", 0x23B0, C::open},
    {"rmoustache", 0x23B1, C::close},
    {"llbracket", 0x27E6, C::open},
    {"rrbracket", 0x27E7, C::close},
    // binary operators
    {"pm", 0xB1, C::bin},
    {"mp", 0x2213, C::bin},
    {"times", 0xD7, C::bin},
    {"div", 0xF7, C::bin},
    {"cdot", 0x22C5, C::bin},
    {"ast", 0x2217, C::bin},
    {"circ", 0x2218, C::bin},
    {"bullet", 0x2219, C::bin},
    {"cap", 0x2229, C::bin},
    {"cup", 0x222A, C::bin},
    {"uplus", 0x228E, C::bin},
    {"sqcap", 0x2293, C::bin},
    {"sqcup", 0x2294, C::bin},
    {"vee", 0x2228, C::bin},
    {"lor", 0x2228, C::bin},
    {"wedge", 0x2227, C::bin},
    {"land", 0x2227, C::bin},
    {"setminus", 0x2216, C::bin},
    {"smallsetminus", 0x2216, C::bin},
    {"wr", 0x2240, C::bin},
    {"oplus", 0x2295, C::bin},
    {"ominus", 0x2296, C::bin},
    {"otimes", 0x2297, C::bin},
    {"oslash", 0x2298, C::bin},
    {"odot", 0x2299, C::bin},
    {"bigcirc", 0x25EF, C::bin},
    {"dagger", 0x2020, C::bin},
    {"ddagger", 0x2021, C::bin},
    {"amalg", 0x2A3F, C::bin},
    {"triangleleft", 0x25C1, C::bin},
    {"triangleright", 0x25B7, C::bin},
    {"bigtriangleup", 0x25B3, C::bin},
    {"bigtriangledown", 0x25BD, C::bin},
    {"lhd", 0x22B2, C::bin},
    {"rhd", 0x22B3, C::bin},
    {"unlhd", 0x22B4, C::bin},
    {"unrhd", 0x22B5, C::bin},
    {"ltimes", 0x22C9, C::bin},
    {"rtimes", 0x22CA, C::bin},
    {"diamond", 0x22C4, C::bin},
    {"boxplus", 0x229E, C::bin},
    {"boxminus", 0x229F, C::bin},
    {"boxtimes", 0x22A0, C::bin},
    {"boxdot", 0x22A1, C::bin},
    {"circledast", 0x229B, C::bin},
    {"circledcirc", 0x229A, C::bin},
    {"dotplus", 0x2214, C::bin},
    {"intercal", 0x22BA, C::bin},
    {"centerdot", 0x22C5, C::bin},
    // relations
    {"le", 0x2264, C::rel},
    {"leq", 0x2264, C::rel},
    {"ge", 0x2265, C::rel},
    {"geq", 0x2265, C::rel},
    {"ne", 0x2260, C::rel},
    {"neq", 0x2260, C::rel},
    {"equiv", 0x2261, C::rel},
    {"sim", 0x223C, C::rel},
    {"simeq", 0x2243, C::rel},
    {"approx", 0x2248, C::rel},
    {"cong", 0x2245, C::rel},
    {"propto", 0x221D, C::rel},
    {"subset", 0x2282, C::rel},
    {"supset", 0x2283, C::rel},
    {"subseteq", 0x2286, C::rel},
    {"supseteq", 0x2287, C::rel},
    {"subsetneq", 0x228A, C::rel},
    {"supsetneq", 0x228B, C::rel},
    {"nsubseteq", 0x2288, C::rel},
    {"nsupseteq", 0x2289, C::rel},
    {"sqsubset", 0x228F, C::rel},
    {"sqsupset", 0x2290, C::rel},
    {"sqsubseteq", 0x2291, C::rel},
    {"sqsupseteq", 0x2292, C::rel},
    {"in", 0x2208, C::rel},
    {"ni", 0x220B, C::rel},
    {"owns", 0x220B, C::rel},
    {"notin", 0x2209, C::rel},
    {"vdash", 0x22A2, C::rel},
    {"dashv", 0x22A3, C::rel},
    {"models", 0x22A8, C::rel},
    {"vDash", 0x22A8, C::rel},
    {"perp", 0x27C2, C::rel},
    {"mid", 0x2223, C::rel},
    {"nmid", 0x2224, C::rel},
    {"parallel", 0x2225, C::rel},
    {"nparallel", 0x2226, C::rel},
    {"prec", 0x227A, C::rel},
    {"succ", 0x227B, C::rel},
    {"preceq", 0x2AAF, C::rel},
    {"succeq", 0x2AB0, C::rel},
    {"ll", 0x226A, C::rel},
    {"gg", 0x226B, C::rel},
    {"lll", 0x22D8, C::rel},
    {"ggg", 0x22D9, C::rel},
    {"bowtie", 0x22C8, C::rel},
    {"Join", 0x22C8, C::rel},
    {"smile", 0x2323, C::rel},
    {"frown", 0x2322, C::rel},
    {"doteq", 0x2250, C::rel},
    {"asymp", 0x224D, C::rel},
    {"leqslant", 0x2A7D, C::rel},
    {"geqslant", 0x2A7E, C::rel},
    {"lesssim", 0x2272, C::rel},
    {"gtrsim", 0x2273, C::rel},
    {"lessgtr", 0x2276, C::rel},
    {"gtrless", 0x2277, C::rel},
    {"nleq", 0x2270, C::rel},
    {"ngeq", 0x2271, C::rel},
    {"nless", 0x226E, C::rel},
    {"ngtr", 0x226F, C::rel},
    {"nsim", 0x2241, C::rel},
    {"ncong", 0x2247, C::rel},
    {"approxeq", 0x224A, C::rel},
    {"backsim", 0x223D, C::rel},
    {"coloneqq", 0x2254, C::rel},
    {"eqqcolon", 0x2255, C::rel},
    {"triangleq", 0x225C, C::rel},
    {"therefore", 0x2234, C::rel},
    {"because", 0x2235, C::rel},
    {"vartriangleleft", 0x22B2, C::rel},
    {"vartriangleright", 0x22B3, C::rel},
    {"trianglelefteq", 0x22B4, C::rel},
    {"trianglerighteq", 0x22B5, C::rel},
    {"between", 0x226C, C::rel},
    {"pitchfork", 0x22D4, C::rel},
    {"Vdash", 0x22A9, C::rel},
    {"nvdash", 0x22AC, C::rel},
    {"varpropto", 0x221D, C::rel},
    {"eqsim", 0x2242, C::rel},
    {"fallingdotseq", 0x2252, C::rel},
    {"risingdotseq", 0x2253, C::rel},
    {"circeq", 0x2257, C::rel},
    {"bumpeq", 0x224F, C::rel},
    {"Bumpeq", 0x224E, C::rel},
    {"lneq", 0x2A87, C::rel},
    {"gneq", 0x2A88, C::rel},
    // arrows
    {"leftarrow", 0x2190, C::rel},
    {"gets", 0x2190, C::rel},
    {"rightarrow", 0x2192, C::rel},
    {"to", 0x2192, C::rel},
    {"uparrow", 0x2191, C::rel},
    {"downarrow", 0x2193, C::rel},
    {"leftrightarrow", 0x2194, C::rel},
    {"updownarrow", 0x2195, C::rel},
    {"Leftarrow", 0x21D0, C::rel},
    {"Rightarrow", 0x21D2, C::rel},
    {"Uparrow", 0x21D1, C::rel},
    {"Downarrow", 0x21D3, C::rel},
    {"Leftrightarrow", 0x21D4, C::rel},
    {"Updownarrow", 0x21D5, C::rel},
    {"mapsto", 0x21A6, C::rel},
    {"longleftarrow", 0x27F5, C::rel},
    {"longrightarrow", 0x27F6, C::rel},
    {"longleftrightarrow", 0x27F7, C::rel},
    {"Longleftarrow", 0x27F8, C::rel},
    {"Longrightarrow", 0x27F9, C::rel},
    {"Longleftrightarrow", 0x27FA, C::rel},
    {"longmapsto", 0x27FC, C::rel},
    {"hookleftarrow", 0x21A9, C::rel},
    {"hookrightarrow", 0x21AA, C::rel},
    {"leftharpoonup", 0x21BC, C::rel},
    {"rightharpoonup", 0x21C0, C::rel},
    {"leftharpoondown", 0x21BD, C::rel},
    {"rightharpoondown", 0x21C1, C::rel},
    {"rightleftharpoons", 0x21CC, C::rel},
    {"leftrightharpoons", 0x21CB, C::rel},
    {"nearrow", 0x2197, C::rel},
    {"searrow", 0x2198, C::rel},
    {"swarrow", 0x2199, C::rel},
    {"nwarrow", 0x2196, C::rel},
    {"twoheadrightarrow", 0x21A0, C::rel},
    {"twoheadleftarrow", 0x219E, C::rel},
    {"leadsto", 0x21DD, C::rel},
    {"rightsquigarrow", 0x21DD, C::rel},
    {"leftleftarrows", 0x21C7, C::rel},
    {"rightrightarrows", 0x21C9, C::rel},
    {"leftrightarrows", 0x21C6, C::rel},
    {"rightleftarrows", 0x21C4, C::rel},
    {"Lleftarrow", 0x21DA, C::rel},
    {"Rrightarrow", 0x21DB, C::rel},
    {"curvearrowleft", 0x21B6, C::rel},
    {"curvearrowright", 0x21B7, C::rel},
    {"circlearrowleft", 0x21BA, C::rel},
    {"circlearrowright", 0x21BB, C::rel},
    {"Lsh", 0x21B0, C::rel},
    {"Rsh", 0x21B1, C::rel},
    {"upuparrows", 0x21C8, C::rel},
    {"downdownarrows", 0x21CA, C::rel},
    {"multimap", 0x22B8, C::rel},
    {"nleftarrow", 0x219A, C::rel},
    {"nrightarrow", 0x219B, C::rel},
    {"nLeftarrow", 0x21CD, C::rel},
    {"nRightarrow", 0x21CF, C::rel},
    {"nleftrightarrow", 0x21AE, C::rel},
    {"nLeftrightarrow", 0x21CE, C::rel},
};

// A large operator drawn as a single character, as opposed to the operators below that are spelled
// out in letters.
struct OperatorEntry {
    const char* name;
    char32_t character;
    // True puts the limits above and below the operator in display style; false leaves them beside
    // it as ordinary scripts.
    bool limitsInDisplay;
};

// The same character may appear with different limit behaviour: int and intop are both U+222B, but
// intop alone asks for limits in display style. The flag must therefore be looked up by name,
// since the character does not determine it.
constexpr OperatorEntry operatorTable[] = {
    {"sum", 0x2211, true},
    {"prod", 0x220F, true},
    {"coprod", 0x2210, true},
    {"int", 0x222B, false},
    {"iint", 0x222C, false},
    {"iiint", 0x222D, false},
    {"oint", 0x222E, false},
    {"oiint", 0x222F, false},
    {"oiiint", 0x2230, false},
    {"intop", 0x222B, true},
    {"smallint", 0x222B, false},
    {"bigcup", 0x22C3, true},
    {"bigcap", 0x22C2, true},
    {"bigvee", 0x22C1, true},
    {"bigwedge", 0x22C0, true},
    {"bigoplus", 0x2A01, true},
    {"bigotimes", 0x2A02, true},
    {"bigodot", 0x2A00, true},
    {"biguplus", 0x2A04, true},
    {"bigsqcup", 0x2A06, true},
    {"iiiint", 0x2A0C, false},
};

// Operators set as words, for which namedOperator() returns true. Moving a name between this list
// and the next changes where its limits go, not whether it is recognised.
constexpr const char* limitOperators[] = {"lim", "liminf", "limsup", "max", "min", "sup", "inf", "det", "gcd", "Pr",
    "injlim", "projlim", "argmax", "argmin", "varlimsup", "varliminf"};
// Operators set as words, for which namedOperator() returns false. Regional spellings such as tg
// and ctg are separate names and are not turned into tan or cot.
constexpr const char* plainOperators[] = {"sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan",
    "arccot", "sinh", "cosh", "tanh", "coth", "sech", "csch", "log", "ln", "lg", "exp", "arg", "dim", "ker", "hom",
    "deg", "tg", "ctg", "th", "sh", "ch", "cotg", "arctg", "arcctg", "cth"};

// An accent placed over its argument. The stretchy flag separates a mark of fixed size from one
// that may widen to cover what is below it.
struct AccentEntry {
    const char* name;
    char32_t character;
    bool stretchy;
};

// Pairs such as hat and widehat share a character and differ in the flag alone, so both parts of
// the row are needed to draw the accent. Most rows use combining marks, but the over-arrows use
// the ordinary arrow characters, for example U+2192 for overrightarrow.
constexpr AccentEntry accentTable[] = {
    {"hat", 0x302, false},
    {"widehat", 0x302, true},
    {"check", 0x30C, false},
    {"widecheck", 0x30C, true},
    {"tilde", 0x303, false},
    {"widetilde", 0x303, true},
    {"acute", 0x301, false},
    {"grave", 0x300, false},
    {"dot", 0x307, false},
    {"ddot", 0x308, false},
    {"dddot", 0x20DB, false},
    {"breve", 0x306, false},
    {"bar", 0x304, false},
    {"vec", 0x20D7, false},
    {"mathring", 0x30A, false},
    {"overleftarrow", 0x2190, true},
    {"overrightarrow", 0x2192, true},
    {"overleftrightarrow", 0x2194, true},
    {"overgroup", 0x23E0, true},
    {"overlinesegment", 0x20E9, true},
    {"Overrightarrow", 0x21D2, true},
};

// Builds a hash from a table's names to whatever the given function makes of each row. Taking the
// array by reference lets the compiler deduce its length N, which would be lost if it decayed to a
// pointer.
template <typename T, size_t N, typename Value>
QHash<QString, Value> indexed(const T (&table)[N], Value (*value)(const T&))
{
    QHash<QString, Value> hash;
    // The row count is known, so reserving it up front avoids rehashing while the table is filled.
    hash.reserve(N);
    // Inserting an existing key replaces its value, so if a name were listed twice the later row
    // would win. The linear scans in bigOperator() and accent() work the other way round and
    // return the first match.
    for (const T& entry : table)
        hash.insert(QString::fromLatin1(entry.name), value(entry));
    return hash;
}

// The hash behind command(), built from symbolTable on the first call. C++ guarantees that a local
// static is initialised once even when several threads arrive together, and callers get a const
// reference to it.
const QHash<QString, Symbol>& symbols()
{
    // The unary plus turns the lambda into a plain function pointer. Without it the template could
    // not deduce Value, because deduction does not consider the lambda's implicit conversion.
    static const auto hash = indexed<Entry>(
        symbolTable, +[](const Entry& e) {
            return Symbol{e.character, e.atomClass};
        });
    return hash;
}

// The reverse lookup used by character(): which class a non-ASCII character gets when it is typed
// directly instead of by command name.
const QHash<char32_t, AtomClass>& classesByCharacter()
{
    static const auto hash = [] {
        // Characters listed solely as ord are left out, because character() falls back to ord
        // anyway. Skipping ord rows also lets a later, more specific row count: U+2020 becomes bin
        // through dagger although dag comes first. Between two specific rows the earlier stays, so
        // U+22B2 is bin from lhd, not rel from vartriangleleft.
        QHash<char32_t, AtomClass> result;
        for (const Entry& entry : symbolTable)
            if (entry.atomClass != C::ord && !result.contains(entry.character))
                result.insert(entry.character, entry.atomClass);
        // Operators go in last and without the contains() check, so op would replace any class
        // taken from symbolTable. This is what makes a typed ∑ an operator, like the command sum.
        for (const OperatorEntry& entry : operatorTable)
            result.insert(entry.character, C::op);
        return result;
    }();
    return hash;
}

// Exact, case-sensitive search, so Pr matches and pr does not. The deduced parameter type keeps
// the array's length, which the range-for needs, and lets lists of different lengths share this
// function.
bool contains(const auto& names, QStringView name)
{
    for (const char* candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

// Moves a character into a styled alphabet by keeping its distance from the first letter of its
// range. The last five arguments are the code points where the styled ranges start; zero means the
// alphabet has no such range, and those characters are returned unchanged. The result may be an
// unassigned code point, so callers pass it through holeFilled().
char32_t mapped(char32_t character, char32_t latinCapital, char32_t latinSmall, char32_t greekCapital,
    char32_t greekSmall, char32_t digit)
{
    // For double-struck R the base is 0x1D538 and the distance from A is 17, giving 0x1D549. That
    // is one of the gaps holeFilled() then turns into U+211D.
    if (character >= 'A' && character <= 'Z' && latinCapital)
        return latinCapital + (character - 'A');
    if (character >= 'a' && character <= 'z' && latinSmall)
        return latinSmall + (character - 'a');
    if (character >= '0' && character <= '9' && digit)
        return digit + (character - '0');
    // U+03A2 is unassigned in Unicode, so it is left alone. The distance still counts its place,
    // because the styled alphabets have a slot there too: bold Σ (U+03A3) is 0x1D6A8 + 18 =
    // 0x1D6BA.
    if (character >= 0x391 && character <= 0x3A9 && character != 0x3A2 && greekCapital)
        return greekCapital + (character - 0x391);
    // This range includes final sigma at U+03C2, so omega has distance 24. The styled alphabets
    // have the same order, and ∂ takes distance 25.
    if (character >= 0x3B1 && character <= 0x3C9 && greekSmall)
        return greekSmall + (character - 0x3B1);
    // These variant letters are scattered in the Greek block, so no single subtraction reaches
    // them. The check on the base matters: with a zero base the sums below would give control
    // characters instead of leaving the letter alone. For example, ϕ in italic is 0x1D6FC + 29 =
    // 0x1D719.
    if (greekSmall) {
        // ϵ ϑ ϰ ϕ ϱ ϖ follow ∂ after omega in each Greek alphabet.
        switch (character) {
        case 0x3F5:
            return greekSmall + 26;
        case 0x3D1:
            return greekSmall + 27;
        case 0x3F0:
            return greekSmall + 28;
        case 0x3D5:
            return greekSmall + 29;
        case 0x3F1:
            return greekSmall + 30;
        case 0x3D6:
            return greekSmall + 31;
        default:
            break;
        }
    }
    // Reached by characters outside the handled ranges, such as +, and by those whose alphabet is
    // missing, such as a digit in italic.
    return character;
}

// Letters that Unicode encoded before the mathematical alphanumerics block.
char32_t holeFilled(char32_t styled)
{
    // The keys are the code points that the arithmetic in mapped() arrives at, and the values are
    // where the letters really are. Italic h, for instance, is computed as 0x1D44E + 7 = 0x1D455,
    // which is unassigned, and is replaced by U+210E. A new alphabet with gaps needs its entries
    // here.
    static const QHash<char32_t, char32_t> holes = {
        {0x1D455, 0x210E}, // italic h
        {0x1D49D, 0x212C}, {0x1D4A0, 0x2130}, {0x1D4A1, 0x2131}, {0x1D4A3, 0x210B}, {0x1D4A4, 0x2110},
        {0x1D4A7, 0x2112}, {0x1D4A8, 0x2133}, {0x1D4AD, 0x211B}, {0x1D4BA, 0x212F}, {0x1D4BC, 0x210A},
        {0x1D4C4, 0x2134}, // script
        {0x1D506, 0x212D}, {0x1D50B, 0x210C}, {0x1D50C, 0x2111}, {0x1D515, 0x211C}, {0x1D51D, 0x2128}, // fraktur
        {0x1D53A, 0x2102}, {0x1D53F, 0x210D}, {0x1D545, 0x2115}, {0x1D547, 0x2119}, {0x1D548, 0x211A},
        {0x1D549, 0x211D}, {0x1D551, 0x2124}, // double-struck
    };
    // The second argument is the default, so a code point that is not a gap is returned as it
    // came.
    return holes.value(styled, styled);
}

} // namespace

// Finds symbols alone; large operators, word operators and accents have their own lookups. Case
// matters, since rightarrow and Rightarrow are different arrows.
std::optional<Symbol> command(QStringView name)
{
    const auto& table = symbols();
    // The hash is keyed by QString, so the view has to be copied into one for the lookup.
    if (auto it = table.constFind(name.toString()); it != table.constEnd())
        return *it;
    return std::nullopt;
}

// Classes a character typed directly in the source, and swaps a few keyboard characters for their
// mathematical forms. It cannot fail: anything unrecognised is an ordinary atom.
Symbol character(char32_t typed)
{
    switch (typed) {
    case '+':
        return {typed, C::bin};
    // The keyboard hyphen becomes the true minus sign U+2212, which matches the width and height
    // of the plus sign in math fonts.
    case '-':
        return {0x2212, C::bin};
    case '*':
        return {0x2217, C::bin};
    case '=':
    case '<':
    case '>':
    // A typed colon is a relation, as in a ratio, while the command colon gives the same character
    // as punctuation.
    case ':':
        return {typed, C::rel};
    case ',':
    case ';':
        return {typed, C::punct};
    case '!':
    case '?':
    case ')':
    case ']':
        return {typed, C::close};
    case '(':
    case '[':
        return {typed, C::open};
    default:
        break;
    }
    // ASCII stops here so that table rows meant for commands do not affect typed characters.
    // Otherwise a typed | would become an opening delimiter through lvert, and a full stop would
    // become punctuation through ldotp.
    if (typed < 0x80)
        return {typed, C::ord};
    return {typed, classesByCharacter().value(typed, C::ord)};
}

// Gives the character together with its limit behaviour, or nothing if the name is not a large
// operator.
std::optional<BigOperator> bigOperator(QStringView name)
{
    for (const OperatorEntry& entry : operatorTable)
        if (name == QLatin1String(entry.name))
            return BigOperator{entry.character, entry.limitsInDisplay};
    return std::nullopt;
}

// There are three outcomes: true for a word operator with limits, false for one without, and empty
// for an unknown name. Callers must test for a value before reading it, because a found operator
// such as sin holds false.
std::optional<bool> namedOperator(QStringView name)
{
    if (contains(limitOperators, name))
        return true;
    if (contains(plainOperators, name))
        return false;
    return std::nullopt;
}

// Returns the mark and whether it stretches; an empty result means the name is not an accent.
std::optional<Accent> accent(QStringView name)
{
    for (const AccentEntry& entry : accentTable)
        if (name == QLatin1String(entry.name))
            return Accent{entry.character, entry.stretchy};
    return std::nullopt;
}

// Translates the token after a sizing command such as \left into the character to draw. An empty
// token, or one that cannot serve as a delimiter, gives an empty result.
std::optional<char32_t> delimiter(QStringView token)
{
    // A dot stands for an invisible delimiter. It is reported as a present value of zero, so
    // callers have to tell it apart from the empty result that means failure.
    if (token == u".")
        return char32_t(0);
    if (token.size() == 1) {
        const char16_t c = token.front().unicode();
        // Here < and > are angle brackets, U+27E8 and U+27E9, although character() treats the same
        // keys as relations. The other characters in the list stand for themselves.
        if (QStringView(u"()[]|/<>").contains(c))
            return c == '<' ? char32_t(0x27E8) : c == '>' ? char32_t(0x27E9) : char32_t(c);
        return std::nullopt;
    }
    if (!token.startsWith(u'\\'))
        return std::nullopt;
    const QStringView name = token.mid(1);
    // The table classes backslash as ord, so the class test further down would reject it.
    if (name == u"backslash")
        return char32_t(0x5C);
    // Vertical arrows can be delimiters but are classed as relations, so they are accepted by
    // name. The result of command() is dereferenced unchecked, which relies on all six names being
    // in symbolTable; removing one of those rows would break this.
    for (const char* arrow : {"uparrow", "downarrow", "updownarrow", "Uparrow", "Downarrow", "Updownarrow"})
        if (name == QLatin1String(arrow))
            return command(name)->character;
    // Opening and closing symbols qualify by class, so \{ and \langle pass. The plain bars are ord
    // because they can stand on either side, and are let in by name. A relation such as \leq is
    // found but refused.
    if (const auto symbol = command(name); symbol
        && (symbol->atomClass == C::open || symbol->atomClass == C::close || name == u"|" || name == u"vert"
            || name == u"Vert"))
        return symbol->character;
    return std::nullopt;
}

// Gives the code point that draws a character in the requested variant. Characters the variant
// does not cover keep their own code point, so mixed text can be passed through one character at a
// time.
char32_t styled(char32_t character, MathVariant variant)
{
    char32_t result = character;
    switch (variant) {
    case MathVariant::upright:
        break;
    // The usual look of math letters: Latin and small Greek are slanted, while digits and capital
    // Greek stay upright. So x becomes 0x1D44E + 23 = 0x1D465, but Γ is unchanged.
    case MathVariant::normal:
        if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
            || (character >= 0x3B1 && character <= 0x3C9) || character == 0x3F5 || character == 0x3D1
            || character == 0x3F0 || character == 0x3D5 || character == 0x3F1 || character == 0x3D6)
            result = mapped(character, 0x1D434, 0x1D44E, 0, 0x1D6FC, 0);
        break;
    // Unlike normal, this slants capital Greek too: Γ is 0x1D6E2 + 2 = 0x1D6E4, the same code
    // point as the command varGamma.
    case MathVariant::italic:
        result = mapped(character, 0x1D434, 0x1D44E, 0x1D6E2, 0x1D6FC, 0);
        break;
    case MathVariant::bold:
        result = mapped(character, 0x1D400, 0x1D41A, 0x1D6A8, 0x1D6C2, 0x1D7CE);
        break;
    // Unicode has no bold italic digits, so the upright bold ones starting at 0x1D7CE are used.
    case MathVariant::boldItalic:
        result = mapped(character, 0x1D468, 0x1D482, 0x1D71C, 0x1D736, 0x1D7CE);
        break;
    // Unicode has no sans-serif Greek in regular weight, hence the two zeros; Greek letters keep
    // their plain form.
    case MathVariant::sansSerif:
        result = mapped(character, 0x1D5A0, 0x1D5BA, 0, 0, 0x1D7E2);
        break;
    case MathVariant::monospace:
        result = mapped(character, 0x1D670, 0x1D68A, 0, 0, 0x1D7F6);
        break;
    case MathVariant::doubleStruck:
        result = mapped(character, 0x1D538, 0x1D552, 0, 0, 0x1D7D8);
        break;
    // Script and fraktur have Latin letters but no digits or Greek, so those pass through
    // unstyled.
    case MathVariant::script:
        result = mapped(character, 0x1D49C, 0x1D4B6, 0, 0, 0);
        break;
    case MathVariant::fraktur:
        result = mapped(character, 0x1D504, 0x1D51E, 0, 0, 0);
        break;
    }
    // Applied after all variants, upright included, so a gap code point passed in directly is
    // replaced as well.
    return holeFilled(result);
}

} // namespace bw::math::MathSymbols
