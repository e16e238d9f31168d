#pragma once

class QKeyEvent;

namespace bw {

// Which key presses type their text and which make shortcuts. Ctrl, Alt and Meta make shortcuts;
// AltGr types, however the platform reports it.
namespace KeyText {

// The press types its text: printable characters (a lone tab is the Tab key's, not text) with no
// shortcut modifier held, or made with AltGr.
bool types(const QKeyEvent& event);

// The press's text comes from AltGr's shift level. X marks that level (GroupSwitch, and Mod5 in the
// native state); where AltGr arrives as Ctrl+Alt or Alt instead, only the character tells it from
// a shortcut: AltGr gives another character than the key's own.
bool isAltGr(const QKeyEvent& event);

} // namespace KeyText
} // namespace bw
