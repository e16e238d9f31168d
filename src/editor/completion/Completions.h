#pragma once

#include <QStringList>

namespace bw {

// The words a completion list shows, and the row chosen when it opens (-1: none).
struct Completions {
    QStringList words;
    int selectedIndex = -1;

    friend bool operator==(const Completions&, const Completions&) = default;
};

} // namespace bw
