// The framework's exceptions. They are thrown by value and caught by reference; code
// that must never let one escape (dialog runs, driver calls) catches CException.
#pragma once

#include <exception>
#include <string>

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "framework exception"; }
    // The message shown to the user for this failure.
    virtual std::u16string GetErrorMessage() const;
};

class CMemoryException : public CException {
public:
    const char* what() const noexcept override { return "out of memory"; }
    std::u16string GetErrorMessage() const override;
};

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    CFileException(int cause = none, long osError = -1, std::u16string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    const char* what() const noexcept override { return "file exception"; }
    std::u16string GetErrorMessage() const override;
    // Maps an errno value to the nearest cause.
    static int CauseFromErrno(int err);

    int m_cause;
    long m_lOsError;
    std::u16string m_strFileName;
};

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        bufferFull
    };
    CArchiveException(int cause = none, std::u16string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName)) {}
    const char* what() const noexcept override { return "archive exception"; }
    std::u16string GetErrorMessage() const override;

    int m_cause;
    std::u16string m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, long osError = -1, const std::u16string& fileName = {});
[[noreturn]] void AfxThrowArchiveException(int cause, const std::u16string& fileName = {});
