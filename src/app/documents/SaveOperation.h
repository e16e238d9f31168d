#pragma once

namespace bw {

// The ways a document is written: by the writer (save in place, save as a new file, save a copy
// to another file) or by autosaving (a draft kept elsewhere, the document's own file, or the
// autosave of a Save As).
enum class SaveOperation {
    save,
    saveAs,
    saveTo,
    autosaveElsewhere,
    autosaveInPlace,
    autosaveAs,
};

} // namespace bw
