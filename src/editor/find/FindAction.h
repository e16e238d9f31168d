#pragma once

namespace bw {

// What the Find menu and the toolbar ask of an editor's find bar; the values are the menu items'
// tags.
enum class FindAction {
    showFindInterface = 1,
    nextMatch = 2,
    previousMatch = 3,
    replaceAll = 4,
    replace = 5,
    replaceAndFind = 6,
    setSearchString = 7,
    replaceAllInSelection = 8,
    selectAll = 9,
    selectAllInSelection = 10,
    hideFindInterface = 11,
    showReplaceInterface = 12,
    hideReplaceInterface = 13,
};

} // namespace bw
