#pragma once

class QMenuBar;
class QString;

namespace bw {

// Gives every menu of a menu bar and every item of those menus an access key: Alt with the
// letter opens a menu, the letter alone chooses an item in an open menu. No two visible items of a
// menu share a key; an item prefers a letter that starts one of its words, and gives up its key
// only when every letter of its title is taken. Keys follow the titles, not earlier marks: menus
// that fill, show or retitle their items as they open get their keys afresh each time.
namespace MenuMnemonics {

void mark(QMenuBar& bar);

// The title as the writer reads it: the letter's mark gone, a doubled ampersand made single.
QString visibleText(const QString& title);

} // namespace MenuMnemonics
} // namespace bw
