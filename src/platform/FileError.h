#pragma once

#include <QString>

#include <stdexcept>

namespace bw {

// A failure of reading or writing a document, with the code the caller shows it by.
class FileError : public std::runtime_error {
public:
    enum class Code {
        fileReadCorruptFile,
        fileReadNoSuchFile,
        fileReadUnknown,
        fileWriteUnknown,
        fileWriteInvalidFileName,
    };

    FileError(Code code, const QString& message);

    Code code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Code m_code;
};

} // namespace bw
