// A document's notes: an ordered list of rich-text pages, each the bytes of one stream
// exactly as the rich-text control wrote them, with the page shown in the Notes window
// and a flag telling whether any page holds visible text. Stored inside every document.
// User-interface thread only.
#pragma once

#include "core/CxxMemFile.h"

#include <string>
#include <string_view>
#include <vector>

class CaaRichEditCtrl;
class CxxArchive;
class CxxDynamic;

// One page's stream; never terminated or converted.
class CaaNotesPage : public CxxMemFile {
public:
    CaaNotesPage() = default;
    ~CaaNotesPage() override;
    // Class header, then the memory file's own form.
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
};

// The pages, each owned by the list; an entry may be null (a page never written).
class CaaNotesPageV : public std::vector<CaaNotesPage*> {
public:
    CaaNotesPageV() = default;
    CaaNotesPageV(const CaaNotesPageV&) = delete;
    CaaNotesPageV& operator=(const CaaNotesPageV&) = delete;
    virtual ~CaaNotesPageV();

    // Class header; capacity, entry count and the count n up to the last page that
    // exists; then n object references (null ones included).
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Deletes every page and empties the list.
    void DeleteAll();

protected:
    // The data of a missing page: a valid address with nothing behind it.
    BYTE m_placeholder[1] = {0};
};

class CaaNotes : public CaaNotesPageV {
public:
    CaaNotes() = default;
    ~CaaNotes() override;

    // Class header (version 2: the has-text flag follows the current page), the pages,
    // the current page.
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    int PageCount() const { return static_cast<int>(size()); }
    // Null for an index outside the list or a missing page.
    CaaNotesPage* GetPage(int index) const;
    // The page's bytes, or the placeholder for a page that is not there.
    const BYTE* PageData(int index) const;
    // Each answers the new page's index, or -1 with the notes unchanged.
    int AddPage();
    int InsertPage(int index);
    int InsertPageAfter(int index);
    void DeletePage(int index);
    // Makes pages up to and including the index; true when the page is there.
    bool EnsurePage(int index);

    // Writes plain text (an old document's note) onto the page as rich text, making the
    // page first; false when it cannot be made.
    bool SetPageFromPlainText(int index, std::u16string_view text);

    // The current page into the control in its stream-in format (a missing page empties it).
    bool PageToControl(CaaRichEditCtrl& control);
    // The control into the current page in its stream-out format, making the page first.
    bool ControlToPage(CaaRichEditCtrl& control);
    // Whether some page shows visible text, tried through the scratch control.
    bool HasText(CaaRichEditCtrl& scratch);
    // Recomputes the has-text flag from the edited control and the pages; true when it changed.
    bool UpdateHasText(CaaRichEditCtrl& edited, CaaRichEditCtrl& scratch);

    int m_currentPage = 0;
    bool m_hasText = false;
};

// Plain text as a rich-text stream in Windows-1252: every line a paragraph, and the zero
// byte after it that such pages always carried. Backslashes, braces and characters the
// code page lacks are escaped, so the text reads back as it was written.
std::string PlainTextToRtf(std::u16string_view text);
