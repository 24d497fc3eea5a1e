// A font as a point size and a logical font, carried as one line of text in archives, in
// the profile and in the string table (where the program's default font is itself such a
// line). Windows, views, captions and printouts make their fonts from it, scaled for a
// device context and a zoom factor. User-interface thread only.
#pragma once

#include "core/CxxTString.h"
#include "platform/base/WinGdi.h"

class CxxArchive;
class CxxDynamic;
class CFont;
class CDC;

class CxxFontSpec {
public:
    // Starts from the process-wide default (made on first use).
    CxxFontSpec();
    CxxFontSpec(const CxxFontSpec&) = default;
    CxxFontSpec& operator=(const CxxFontSpec&) = default;
    virtual ~CxxFontSpec();

    // Class header, then the text form as one string.
    virtual void Serialize(CxxArchive& ar);
    virtual void WriteProfile(const CxxTString& section, const CxxTString& key) const;
    // A missing or malformed value leaves the font as it is.
    virtual void ReadProfile(const CxxTString& section, const CxxTString& key);
    // The process-wide default font and size.
    virtual void Reset();

    static CxxDynamic& Creator();

    // The fifteen values: size, the logical font's numbers and the face name.
    void ToText(CxxTString& out) const;
    // Answers how many values were read; the font changes only when all fourteen
    // numbers were (the face name is the rest of the line, cut to 31 characters).
    int FromText(const CxxTString& text);
    // "Face Bold Italic 8 pt", from the string table's words.
    void GetDisplayText(CxxTString& out) const;
    // Makes `font` for the DC at size x zoom, falling back to the system's GUI font and then
    // to an 8-point MS Sans Serif at the unscaled size; false only when all of them fail.
    bool CreateScaledFont(CFont& font, CDC* dc, double zoom) const;

    // Start-up: the string table's default font text becomes the process-wide default.
    static void InitDefault();

    LOGFONTW m_logFont;
    int m_size = 80;        // tenths of a point
    int m_defaultSize = 80; // tenths of a point; set with the size by Reset only
};

// "Tahoma" when a family of that name is available, else "Arial"; decided once.
const CxxTString& GetDefaultFaceName();
// The string table's default font text with every "Tahoma" replaced by the default face.
const CxxTString& GetDefaultFontText();
