// Helpers for the tests of the rich-edit control and of what stands on it: streaming to and
// from strings, and the control's text as runs of one format and paragraphs.
#pragma once

#include "platform/richedit/CRichEditCtrl.h"

#include <string>
#include <vector>

// A top-level window to hold the controls under test, recording what they tell it.
class ControlHost : public CWnd {
public:
    ControlHost();
    struct Notice {
        UINT code = 0;
        UINT_PTR id = 0;
        UINT msg = 0; // EN_LINK: the mouse message
        CHARRANGE chrg;
        WORD seltyp = 0;
    };
    std::vector<Notice> notices;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Streams the bytes in (format as for EM_STREAMIN); false when the control reports an error.
bool StreamInString(CRichEditCtrl& ctrl, int format, const std::string& bytes);
std::string StreamOutString(CRichEditCtrl& ctrl, int format);
// All the control's text; paragraph ends are '\r'.
std::u16string ControlText(CRichEditCtrl& ctrl);

// A 1 x 1 red PNG picture.
std::string SmallPng();
// The bytes as the hexadecimal digits of an RTF picture.
std::string Hex(const std::string& bytes);

// A stretch of text in one character format. Paragraph ends are '\r'; an embedded item is
// U+FFFC in a run of its own.
struct TextRun {
    std::u16string text;
    std::u16string face;
    LONG twips = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool link = false;
    int vertical = 0;            // 1 superscript, 2 subscript
    COLORREF color = 0xFFFFFFFF; // automatic
    COLORREF back = 0xFFFFFFFF;  // automatic
    bool SameFormat(const TextRun& o) const;
    bool operator==(const TextRun& o) const { return text == o.text && SameFormat(o); }
};
std::vector<TextRun> Runs(CRichEditCtrl& ctrl);

struct ParagraphInfo {
    std::u16string text;
    WORD alignment = 0;
    LONG startIndent = 0;
    LONG offset = 0;
    LONG rightIndent = 0;
    std::vector<LONG> tabs;
    bool operator==(const ParagraphInfo& o) const {
        return text == o.text && alignment == o.alignment && startIndent == o.startIndent &&
               offset == o.offset && rightIndent == o.rightIndent && tabs == o.tabs;
    }
};
std::vector<ParagraphInfo> Paragraphs(CRichEditCtrl& ctrl);

// The run of exactly that text, else the first that contains it, or null.
const TextRun* FindRun(const std::vector<TextRun>& runs, const std::u16string& text);
std::string Describe(const std::vector<TextRun>& runs);
