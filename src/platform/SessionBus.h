#pragma once

namespace bw {

// The user's D-Bus session bus, as the application's first steps settle it.
namespace SessionBus {

// Whether a bus is named in the environment or listens in the user's runtime folder.
bool isKnown();

// Where no bus is known, tells the D-Bus library so instead of letting it start one. Starting one
// forks the whole process, Qt's accessibility bridge asks for the bus only after a long document
// has been read, and every page the process held then faults at its next write: the first key
// typed into a 4 MB document paid for each page of its text. A bus started that way serves no
// portal. First thing in main, while no other thread reads the environment.
void leaveUnstartedWhereNone();

} // namespace SessionBus
} // namespace bw
