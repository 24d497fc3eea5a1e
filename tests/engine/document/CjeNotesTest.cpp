/*
 * Checks how notes are read from their first layout, a single plain text, and from the current
 * one, which stores pages. An old text is turned into the first rich text page, with its special
 * characters escaped. Storing first sends a hint through the document's owner, so that an open
 * window can hand over its text before anything is written. The document has to be registered in
 * each archive before the notes, because they refer to it by its number there.
 */
#include "core/CxxArchive.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeNotes.h"
#include "tests/common/LittleEndian.h"
#include "tests/core/VectorArchive.h"
#include "tests/common/DocDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cje_notes_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the header as raw bytes, so the version can be one that today's code no longer writes.
void Header(Bytes& b, int version, const char* name) {
    Put16(b, static_cast<unsigned>(version));
    Put16(b, static_cast<unsigned>(std::strlen(name)));
    b.insert(b.end(), name, name + std::strlen(name));
}

// A first-layout notes part: its root with the document (entry 1 of the archive), the flag
// and the plain text.
Bytes FirstLayout(const std::u16string& text) {
    // The flag after the document reference comes back as m_locked. Two marker values introduce
    // the text as 16-bit units, and its length has a single byte, so only short texts fit this
    // helper.
    Bytes b;
    Header(b, 1, "CjeNotes");
    Header(b, 1, "CjeDocRoot");
    Put16(b, 1);
    b.push_back(1);
    b.push_back(0xFF);
    Put16(b, 0xFFFE);
    b.push_back(static_cast<std::uint8_t>(text.size()));
    for (char16_t c : text)
        Put16(b, c);
    return b;
}

// Records how much had been written when the notes asked the Notes window for its text.
class WatchingOwner : public CjeDocOwner {
public:
    void UpdateAllViews(const CjeHintNote&) override {}
    void UpdateViews(const CjeHintNote& note) override {
        // The count stays at -1 if the hint never arrives, which keeps that case apart from 0, a
        // hint that came before the first byte.
        if (note.hint == CjeHint::NotesStoring && archive)
            writtenAtHint = static_cast<int>(archive->bytes.size());
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    VectorArchive* archive = nullptr;
    int writtenAtHint = -1;
};

} // namespace

TEST(CjeNotes, AFirstLayoutTextBecomesTheFirstRichTextPage) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeNotes notes;
    notes.SetDoc(&doc);
    VectorArchive in(FirstLayout(u"a\r\nb"));
    // As the first object registered, the document gets number 1, the one FirstLayout refers to.
    ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
    notes.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(notes.m_pages.PageCount(), 1);
    const CaaNotesPage* page = notes.m_pages.GetPage(0);
    ASSERT_NE(page, nullptr);
    // The line break splits the text into two paragraphs, each with its own \pard and \par. The
    // closing zero byte belongs to the page and counts in its size.
    const std::string expected = std::string("{\\rtf1\\ansi\\ansicpg1252\\pard a\\par\\pard b\\par}") + '\0';
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page->GetData()), page->GetSize()), expected);
    EXPECT_TRUE(notes.m_pages.m_hasText);
    EXPECT_TRUE(notes.m_locked);
}

TEST(CjeNotes, AnOldNoteWithBracesIsKeptWhole) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeNotes notes;
    notes.SetDoc(&doc);
    VectorArchive in(FirstLayout(u"x}{\\y"));
    ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
    notes.Serialize(in);
    const CaaNotesPage* page = notes.m_pages.GetPage(0);
    ASSERT_NE(page, nullptr);
    const std::string text(reinterpret_cast<const char*>(page->GetData()), page->GetSize());
    // Braces and backslashes steer rich text. Without the added backslashes the first closing
    // brace would end the document's group, and the rest of the note would be lost.
    EXPECT_NE(text.find("x\\}\\{\\\\y"), std::string::npos) << text;
}

TEST(CjeNotes, AnEmptyFirstLayoutTextLeavesThePagesAlone) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    CjeNotes notes;
    notes.SetDoc(&doc);
    // A page put in beforehand shows that an empty old text neither replaces nor removes it. Only
    // m_hasText is false after the read.
    ASSERT_TRUE(notes.m_pages.SetPageFromPlainText(0, u"kept"));
    const std::size_t before = notes.m_pages.GetPage(0)->GetSize();
    VectorArchive in(FirstLayout(u""));
    ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
    notes.Serialize(in);
    EXPECT_EQ(notes.m_pages.PageCount(), 1);
    EXPECT_EQ(notes.m_pages.GetPage(0)->GetSize(), before);
    EXPECT_FALSE(notes.m_pages.m_hasText);
}

TEST(CjeNotes, StoringAsksForTheWindowsTextFirstAndWritesTheCurrentLayout) {
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    WatchingOwner owner;
    doc.SetOwner(&owner);
    CjeNotes notes;
    notes.SetDoc(&doc);
    notes.m_locked = true;
    ASSERT_TRUE(notes.m_pages.SetPageFromPlainText(0, u"page"));
    VectorArchive out(true);
    // The owner needs the archive before Serialize runs, or it could not record the size when the
    // hint arrives.
    owner.archive = &out;
    ASSERT_TRUE(ArchiveRegisterObject(out, &doc));
    notes.Serialize(out);
    EXPECT_EQ(owner.writtenAtHint, 0);
    ASSERT_GE(out.bytes.size(), 2u);
    // The stream opens with the version, low byte first: 2, where the first layout has 1.
    EXPECT_EQ(out.bytes[0], 2);
    EXPECT_EQ(out.bytes[1], 0);

    CjeNotes back;
    back.SetDoc(&doc);
    VectorArchive in(out.bytes);
    ASSERT_TRUE(ArchiveRegisterObject(in, &doc));
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_TRUE(back.m_locked);
    ASSERT_NE(back.m_pages.GetPage(0), nullptr);
    EXPECT_EQ(back.m_pages.GetPage(0)->GetSize(), notes.m_pages.GetPage(0)->GetSize());
    // The owner was declared after the document and is destroyed before it, so the document has to
    // let go of it here.
    doc.SetOwner(nullptr);
}

} // namespace cje_notes_test
