#include "platform/SaveFile.h"

#include <QSaveFile>

namespace bw {

bool SaveFile::commit(QSaveFile& file)
{
    // An uncommitted file is discarded when it goes.
    return file.flush() && file.commit();
}

} // namespace bw
