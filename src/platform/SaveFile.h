#pragma once

class QSaveFile;

// Qt's QSaveFile::commit() answers true and puts the file in place even when a buffered write
// failed on the way (a full disk, a size limit): the old file was replaced by a short one.
namespace bw::SaveFile {

// Puts the file in place only once every byte written to it has reached the disk's file; otherwise
// the old file stays as it was and the answer is false.
bool commit(QSaveFile& file);

} // namespace bw::SaveFile
