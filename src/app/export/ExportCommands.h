#pragma once

#include <functional>

class QMenu;

namespace bw {

class ExportActions;

// The export and copy sections of the menu bar. Their items act on the window that `target`
// answers when they fire; with none they do nothing.
namespace ExportCommands {

using Target = std::function<ExportActions*()>;

// The File menu's export section: "Export as PDF…" alone while that window shows a
// screenplay, otherwise the six other items, checked each time the menu opens.
void addExportSection(QMenu& file, Target target);

// The Edit menu's copy section.
void addCopySection(QMenu& edit, Target target);

// Print.
void addPrintItem(QMenu& file, Target target);

} // namespace ExportCommands
} // namespace bw
