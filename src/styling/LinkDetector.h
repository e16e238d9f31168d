#pragma once

#include "text/TextRange.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace bw {

// Finds bare web addresses in running text: "scheme://…" and "www.…" forms.
namespace LinkDetector {

struct Link {
    TextRange range;
    // For a "www." address, the address with "http://" in front.
    QUrl url;

    friend bool operator==(const Link&, const Link&) = default;
};

// The addresses inside the range, in order. An address ends at white space, "<", ">", a double
// quote or a backtick; trailing punctuation and a closing bracket without its opening partner
// are left out, so "(see http://a.org/x)." links "http://a.org/x".
std::vector<Link> links(const QString& text, TextRange range);

} // namespace LinkDetector
} // namespace bw
