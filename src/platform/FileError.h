#pragma once

#include <QString>

#include <stdexcept>

namespace bw {

// A failure of reading or writing a document, with the code the caller shows it by. A failure of
// the system also keeps its error number and the item it concerned, which may be a staging item
// the writer never sees: alerts name the writer's document and give the cause.
class FileError : public std::runtime_error {
public:
    enum class Code {
        fileReadCorruptFile,
        fileReadNoSuchFile,
        fileReadUnknown,
        fileWriteUnknown,
        fileWriteInvalidFileName,
    };

    FileError(Code code, const QString& message, int systemError = 0, const QString& item = QString());

    Code code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // The errno of the call that failed; 0 when the failure was not the system's.
    int systemError() const { return m_systemError; }
    QString item() const { return m_item; }
    // Why, in plain words (a full disk, a read-only folder, a denied permission, a name too long,
    // nothing there, a loop of links); empty when the system gave no reason.
    QString cause() const;

private:
    Code m_code;
    int m_systemError = 0;
    QString m_item;
};

} // namespace bw
