/*
 * Keeps notes as a list of pages, each a memory file with the bytes a rich edit control streams in
 * and out. The list owns its pages, and an entry may be null until EnsurePage makes a page for it.
 * PageToControl and ControlToPage both go by m_currentPage, so edited text has to be written back
 * before that index moves. Whether the notes contain text is kept as a flag, stored behind the
 * pages and brought up to date by UpdateHasText.
 */
#include "media/CaaNotes.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxRichEdit.h"
#include "media/CaaRichEditCtrl.h"
#include "platform/system/CodePage.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>

namespace {

// The stored capacity is the writer's spare room, a hint only: it is honoured as far as it
// stays near the entries actually stored, so a damaged count cannot ask for the machine.
constexpr std::int64_t kSpareEntries = 256;

// The least an object reference takes in an archive (a null tag).
constexpr std::uint64_t kMinReferenceBytes = 2;

} // namespace

// --- pages -----------------------------------------------------------------------------------

CaaNotesPage::~CaaNotesPage() = default;

CxxDynamic& CaaNotesPage::Creator() {
    return CxxDynamicCreator<CaaNotesPage>::Instance("CaaNotesPage");
}

void CaaNotesPage::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CxxMemFile::Serialize(ar);
}

// --- the list ----------------------------------------------------------------------------------

CaaNotesPageV::~CaaNotesPageV() {
    DeleteAll();
}

CxxDynamic& CaaNotesPageV::Creator() {
    return CxxDynamicCreator<CaaNotesPageV>::Instance("CaaNotesPageV");
}

void CaaNotesPageV::DeleteAll() {
    // Null entries need no test, since delete ignores them.
    for (CaaNotesPage* page : *this)
        delete page;
    clear();
    shrink_to_fit();
}

void CaaNotesPageV::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // Null entries at the end are not written, only counted. For A, null, B, null, null the
        // size is 5 and stored is 3: the null in the middle costs a reference, the last two cost
        // nothing.
        std::size_t stored = size();
        while (stored > 0 && !(*this)[stored - 1])
            --stored;
        // The limit keeps the cast from producing a negative number, which the reader rejects.
        ar.WriteInt32(static_cast<std::int32_t>(std::min<std::size_t>(capacity(), INT32_MAX)));
        ar.WriteInt32(static_cast<std::int32_t>(size()));
        ar.WriteInt32(static_cast<std::int32_t>(stored));
        for (std::size_t i = 0; i < stored; ++i)
            ArchiveWriteObjectPtr(ar, (*this)[i]);
        return;
    }
    DeleteAll();
    const std::int32_t reserved = ar.ReadInt32();
    const std::int32_t count = ar.ReadInt32();
    const std::int32_t stored = ar.ReadInt32();
    // With stored no larger than count, the loop below stays inside the resized list and count -
    // stored cannot become negative.
    if (reserved < 0 || count < 0 || stored < 0 || stored > count)
        ar.Fail(CxxArchive::kErrorFormat);
    // The pages stored each take a reference; the missing ones after them take nothing.
    ar.CheckCount(static_cast<std::uint64_t>(stored), kMinReferenceBytes);
    ar.CheckCount(static_cast<std::uint64_t>(count - stored), 0);
    if (ar.GetError())
        return;
    try {
        // With count 10, a reserved value of 1000 is cut to 266 and one of 4 is raised to 10. The
        // sum is formed in 64 bits because a count near the 32-bit limit would overflow.
        reserve(static_cast<std::size_t>(std::max<std::int64_t>(
            count, std::min<std::int64_t>(reserved, std::int64_t(count) + kSpareEntries))));
        // Filling with null keeps the list fit for DeleteAll even if reading stops half-way.
        resize(static_cast<std::size_t>(count), nullptr);
    } catch (const std::bad_alloc&) {
        ar.Fail(CxxArchive::kErrorMemory);
    }
    std::set<CaaNotesPage*> seen;
    for (std::int32_t i = 0; i < stored; ++i) {
        CaaNotesPage* page = nullptr;
        ArchiveReadObjectPtr(ar, page);
        if (ar.GetError())
            return;
        if (!page)
            continue;
        // A page belongs to one entry: a second reference to it is damage, not a copy.
        if (!seen.insert(page).second)
            ar.Fail(CxxArchive::kErrorFormat);
        (*this)[static_cast<std::size_t>(i)] = page;
    }
}

// --- the notes ---------------------------------------------------------------------------------

CaaNotes::~CaaNotes() = default;

CxxDynamic& CaaNotes::Creator() {
    return CxxDynamicCreator<CaaNotes>::Instance("CaaNotes");
}

void CaaNotes::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CaaNotesPageV::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt32(m_currentPage);
        ar.WriteByte(m_hasText ? 1 : 0);
        return;
    }
    if (ar.GetError())
        return;
    // An index outside the pages read becomes the last page: with 3 pages both 7 and -1 become 2,
    // and with no pages it becomes 0.
    m_currentPage = ar.ReadInt32();
    // Archives before version 2 have no such byte; reading one would take a byte that belongs to
    // the next data.
    m_hasText = version >= 2 ? ar.ReadByte() != 0 : false;
    // The page the window opens at is made on demand: a damaged index must not make it
    // add pages by the billion.
    if (m_currentPage < 0 || m_currentPage >= PageCount())
        m_currentPage = std::max(PageCount() - 1, 0);
}

CaaNotesPage* CaaNotes::GetPage(int index) const {
    if (index < 0 || index >= PageCount())
        return nullptr;
    return (*this)[static_cast<std::size_t>(index)];
}

const BYTE* CaaNotes::PageData(int index) const {
    const CaaNotesPage* page = GetPage(index);
    // The placeholder stands in for a page that is missing or has no data. It says nothing about a
    // length, so the size must come from the page, as in PageToControl, which passes 0 for a
    // missing one.
    return page && page->GetData() ? page->GetData() : m_placeholder;
}

int CaaNotes::AddPage() {
    return InsertPage(PageCount());
}

int CaaNotes::InsertPage(int index) {
    index = std::clamp(index, 0, PageCount());
    try {
        auto page = std::make_unique<CaaNotesPage>();
        // The unique_ptr keeps the page until insert has succeeded, so a list that cannot grow
        // does not leak it. The caller then gets -1.
        insert(begin() + index, page.get());
        page.release();
        return index;
    } catch (...) {
        return -1;
    }
}

int CaaNotes::InsertPageAfter(int index) {
    // Returns the new page's index. With 3 pages, 0 gives 1, both 2 and 7 append at 3, and -4
    // gives 0. Testing the upper end first also keeps index + 1 below from overflowing.
    if (index >= PageCount() - 1)
        return AddPage();
    if (index < 0)
        return InsertPage(0);
    return InsertPage(index + 1);
}

void CaaNotes::DeletePage(int index) {
    if (index < 0 || index >= PageCount())
        return;
    delete (*this)[static_cast<std::size_t>(index)];
    // m_currentPage does not follow the shift of the later pages.
    erase(begin() + index);
}

bool CaaNotes::EnsurePage(int index) {
    if (index < 0)
        return false;
    // Fills the gap up to the index: with 2 pages, index 4 adds three. Pages added before a
    // failure stay in the list.
    while (index >= PageCount()) {
        if (AddPage() < 0)
            return false;
    }
    // A missing page read from a document is made too, so what is written on it is kept.
    CaaNotesPage*& entry = (*this)[static_cast<std::size_t>(index)];
    if (!entry) {
        try {
            entry = new CaaNotesPage();
        } catch (...) {
            return false;
        }
    }
    return true;
}

bool CaaNotes::SetPageFromPlainText(int index, std::u16string_view text) {
    if (!EnsurePage(index))
        return false;
    // Converted before the page is cleared, so an exception during the conversion leaves the old
    // text in place.
    const std::string rtf = PlainTextToRtf(text);
    CaaNotesPage* page = GetPage(index);
    page->Clear();
    return page->Write(rtf.data(), static_cast<UINT>(rtf.size())) == rtf.size();
}

bool CaaNotes::PageToControl(CaaRichEditCtrl& control) {
    const CaaNotesPage* page = GetPage(m_currentPage);
    return RichEditStreamIn(control, control.m_streamInFormat, PageData(m_currentPage),
                            page ? page->GetSize() : 0);
}

bool CaaNotes::ControlToPage(CaaRichEditCtrl& control) {
    // Must come before GetPage is dereferenced, since the current entry may be null or not exist
    // yet.
    if (!EnsurePage(m_currentPage))
        return false;
    return RichEditStreamOutToMemFile(control, control.m_streamOutFormat, *GetPage(m_currentPage));
}

bool CaaNotes::HasText(CaaRichEditCtrl& scratch) {
    // Without a window the pages cannot be examined, and the answer is then yes, so that
    // UpdateHasText does not clear the flag unchecked.
    if (!scratch.GetSafeHwnd())
        return true;
    for (int i = 0; i < PageCount(); ++i) {
        const CaaNotesPage* page = GetPage(i);
        if (!page || page->GetSize() == 0)
            continue;
        // The size alone does not decide, because an RTF page has bytes even when it shows no
        // text. The page goes through the scratch control, whose content is replaced, and what
        // comes out is measured; this needs a plain text output format there, as RTF output is not
        // empty even without text.
        RichEditStreamIn(scratch, scratch.m_streamInFormat, page->GetData(), page->GetSize());
        CxxMemFile text;
        RichEditStreamOutToMemFile(scratch, scratch.m_streamOutFormat, text);
        if (text.GetSize() > 0)
            return true;
    }
    return false;
}

namespace {

bool ControlShowsText(CaaRichEditCtrl& control) {
    // No window means no text here, the opposite of HasText, so that the stored pages decide in
    // UpdateHasText.
    if (!control.GetSafeHwnd())
        return false;
    CxxMemFile text;
    return RichEditStreamOutToMemFile(control, SF_TEXT, text) && text.GetSize() > 0;
}

} // namespace

// Returns whether the flag changed, not the flag itself. The edited control is asked first: its
// text may not be in a page yet, and a yes saves streaming the pages through the scratch control.
bool CaaNotes::UpdateHasText(CaaRichEditCtrl& edited, CaaRichEditCtrl& scratch) {
    if (m_hasText) {
        if (ControlShowsText(edited) || HasText(scratch))
            return false;
        m_hasText = false;
        return true;
    }
    if (ControlShowsText(edited) || HasText(scratch)) {
        m_hasText = true;
        return true;
    }
    return false;
}

std::string PlainTextToRtf(std::u16string_view text) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\pard ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A CR LF pair makes one paragraph break, as does either character alone, while LF
        // followed by CR makes two.
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            rtf += "\\par\\pard ";
            continue;
        }
        // Taken as they stand these would be read as control words and groups, and the
        // text around them lost.
        if (c == u'\\' || c == u'{' || c == u'}') {
            rtf += '\\';
            rtf += static_cast<char>(c);
            continue;
        }
        std::string byte;
        bool lossy = false;
        EncodeCodePage(CP_WINDOWS_1252, std::u16string_view(&c, 1), byte, &lossy);
        // A character outside the code page is written as a signed 16-bit number followed by a
        // question mark for readers without Unicode: U+03A9 becomes 937, U+FF21 (65313) becomes
        // -223. Bytes that fit can stand as they are because the header names code page 1252.
        if (lossy)
            rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + '?';
        else
            rtf += byte;
    }
    rtf += "\\par}";
    // The null counts in the string's size, so SetPageFromPlainText stores it in the page as the
    // last byte.
    rtf.push_back('\0');
    return rtf;
}
