#pragma once

#include <functional>

class QMenu;

namespace bw {

class ExportActions;

// The export and copy sections of the menu bar. Their items act on the focused document window;
// with none focused they do nothing.
namespace ExportCommands {

using Focused = std::function<ExportActions*()>;

// The File menu's export section: "Export as PDF…" alone while the focused window shows a
// screenplay, otherwise the six other items, checked each time the menu opens.
void addExportSection(QMenu& file, Focused focused);

// The Edit menu's copy section.
void addCopySection(QMenu& edit, Focused focused);

// Print.
void addPrintItem(QMenu& file, Focused focused);

} // namespace ExportCommands
} // namespace bw
