/*
 * Turns exception causes into messages for the user, maps errno values to file causes, and throws
 * the framework's exceptions. They are thrown by value, so a handler catches by reference and has
 * nothing to delete.
 */
#include "platform/base/Exceptions.h"

#include <cerrno>

std::u16string CException::GetErrorMessage() const {
    return u"An unexpected error occurred.";
}

std::u16string CMemoryException::GetErrorMessage() const {
    return u"Out of memory.";
}

std::u16string CFileException::GetErrorMessage() const {
    // Without a file name the wording still reads as a sentence, since the fallback takes the
    // quoted name's place.
    std::u16string name = m_strFileName.empty() ? u"the file" : u"\"" + m_strFileName + u"\"";
    switch (m_cause) {
    case fileNotFound:
        return name + u" was not found.";
    case badPath:
        return u"The path of " + name + u" is not valid.";
    case accessDenied:
        return u"Access to " + name + u" was denied.";
    case sharingViolation:
    case lockViolation:
        return name + u" is in use.";
    case diskFull:
        return u"The disk is full while writing " + name + u".";
    case endOfFile:
        return u"Unexpected end of " + name + u".";
    default:
        return u"An error occurred while accessing " + name + u".";
    }
}

// Several errno values share one cause, so callers that need the exact error must keep err too.
// ENFILE, for example, becomes tooManyOpenFiles, for which GetErrorMessage uses its general text.
int CFileException::CauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case ENOSPC:
        return diskFull;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

std::u16string CArchiveException::GetErrorMessage() const {
    std::u16string name = m_strFileName.empty() ? u"The file" : u"\"" + m_strFileName + u"\"";
    switch (m_cause) {
    case endOfFile:
        // Here the name stands mid-sentence, so the fallback is written in lower case, unlike the
        // capitalised one that opens the other messages.
        return u"Unexpected end of " + (m_strFileName.empty() ? u"the file" : name) + u".";
    case badIndex:
    case badClass:
    case badSchema:
        return name + u" has an unexpected format.";
    default:
        return name + u" could not be read or written.";
    }
}

void AfxThrowMemoryException() {
    throw CMemoryException();
}
void AfxThrowFileException(int cause, long osError, const std::u16string& fileName) {
    throw CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, const std::u16string& fileName) {
    throw CArchiveException(cause, fileName);
}
