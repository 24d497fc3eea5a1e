// Where the program and its data are, where the user's documents go, and how names are
// found on a file system that, unlike the original's, tells letter cases apart.
//
// Paths handed around by the program are UTF-16; stored paths keep their backslashes and
// become native ('/', UTF-8) only at the file-system boundary (ToNativePath, CFile.h).
#pragma once

#include <string>
#include <string_view>

// The running program's file, its folder and the program data folder
// (<folder of the executable>/../share/uPEXa/), each absolute and normalised; the folders
// end with '/'.
std::u16string GetProgramFilePath();
std::u16string GetProgramFolder();
std::u16string GetProgramDataFolder();

// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents),
// without a trailing separator; false when the user has no home folder.
bool GetDocumentsFolder(std::u16string& folder);

// The name a file manager shows for a path: its last component, with its extension.
std::u16string GetDisplayNameOfPath(std::u16string_view path);

// Resolves '.' and '..' and repeated separators without looking at the disk. Both '/' and
// '\\' separate components; they are joined with `separator`. A leading '/' stays; '..'
// at the start of a relative path stays (it cannot be resolved lexically).
std::u16string NormalizePathLexically(std::u16string_view path, char16_t separator);

// The native path that names an existing file or folder when the given one differs from
// it only in letter case, component by component; the parts that exist in no case are
// kept as given. Paths that exist as given are returned unchanged.
std::string ResolveNativePathCase(const std::string& nativePath);
