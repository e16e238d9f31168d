#include "FileError.h"

namespace bw {

FileError::FileError(Code code, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

} // namespace bw
