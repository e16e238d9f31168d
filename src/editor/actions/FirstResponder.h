#pragma once

namespace bw {

// Menu actions go where the writer is: to the focused widget, or else to its nearest ancestor
// that implements the action as a slot of that name without arguments.
namespace FirstResponder {

// False when no widget on the way implements it (or nothing has the focus).
bool send(const char* action);

} // namespace FirstResponder
} // namespace bw
