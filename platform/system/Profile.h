// The per-user profile: the settings that a Windows program keeps under its registry key,
// kept here in one INI file, $XDG_CONFIG_HOME/Tallowmere/uPEXa.ini (~/.config when the
// variable is not set).
//
// Semantics are the registry's, as the framework's profile calls see it:
//  - one [section] per registry key; value names and section names are found without
//    regard to case (the spelling first written is kept);
//  - values are typed: integers (DWORD), texts and binary blocks. A text comes back
//    exactly as written (any UTF-16, spaces, line breaks); an integer read of a value that
//    holds a text gives the default, except that a text that is a whole decimal number
//    (as someone might type into the file by hand) is read as that number;
//  - every write reaches the file at once, through a new file renamed over the old one, so
//    an interrupted write never loses the settings; lines the program does not write
//    (comments, values of other versions) are kept as they are;
//  - a change made to the file by another process is seen at the next call.
//
// File form:
//     [Settings]
//     Name="text, with \\ \" \n \r \t \0 and \uXXXX escapes"
//     Count=dword:0000000a
//     Block=hex:01,02,ff
// A value written without quotes or a type prefix is read as the text it shows.
//
// All calls are thread-safe. A profile whose file exists but cannot be read refuses
// writes, so that it cannot replace settings it never saw.
#pragma once

#include "platform/base/WinDef.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CProfile {
public:
    // The file in the user's configuration folder.
    static std::string DefaultPath();

    explicit CProfile(std::string nativePath = DefaultPath());
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Points the profile at another file (tests use a temporary folder).
    void SetPath(std::string nativePath);
    std::string GetPath() const;

    // GetProfileInt: the integer, or the default when the value is missing or no integer.
    UINT GetInt(std::u16string_view section, std::u16string_view entry, int defaultValue);
    // WriteProfileInt.
    bool WriteInt(std::u16string_view section, std::u16string_view entry, int value);

    // GetProfileString: the text, or the default when the value is missing or no text.
    std::u16string GetString(std::u16string_view section, std::u16string_view entry,
                             std::u16string_view defaultValue = {});
    // WriteProfileString: a null entry deletes the section, a null value the entry.
    bool WriteString(const char16_t* section, const char16_t* entry, const char16_t* value);
    bool WriteString(std::u16string_view section, std::u16string_view entry, std::u16string_view value);

    // GetProfileBinary: true with the bytes when the value exists and is binary.
    bool GetBinary(std::u16string_view section, std::u16string_view entry, std::vector<BYTE>& data);
    // WriteProfileBinary.
    bool WriteBinary(std::u16string_view section, std::u16string_view entry, const void* data, UINT bytes);

    bool HasEntry(std::u16string_view section, std::u16string_view entry);
    bool DeleteEntry(std::u16string_view section, std::u16string_view entry);
    bool DeleteSection(std::u16string_view section);
    // Names of the values of a section, in file order.
    std::vector<std::u16string> GetEntryNames(std::u16string_view section);

private:
    struct Data;
    bool Refresh();
    bool Save();
    bool SetValue(std::u16string_view section, std::u16string_view entry, std::string encoded);

    mutable std::mutex m_lock;
    std::string m_path;
    std::unique_ptr<Data> m_data;
};

// The profile of the running program (created at first use at the default path).
CProfile& AfxGetProfile();
