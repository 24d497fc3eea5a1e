#include "media/CaaNotes.h"
#include "media/CaaRichEditCtrl.h"
#include "platform/base/Exceptions.h"
#include "platform/system/Utf.h"
#include "tests/common/RichEditSupport.h"
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void PutInt32(Bytes& bytes, std::size_t at, std::int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

void Fill(CaaNotesPage& page, const std::string& bytes) {
    page.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

std::string PageBytes(const CaaNotesPage* page) {
    return page ? std::string(reinterpret_cast<const char*>(page->GetData()), page->GetSize())
                : std::string();
}

TEST(NotesArchive, MissingPagesAfterTheLastAreNotStored) {
    CaaNotes notes;
    ASSERT_TRUE(notes.EnsurePage(0));
    Fill(*notes.GetPage(0), "{\\rtf1 first}");
    notes.push_back(nullptr);
    notes.push_back(nullptr);
    notes.m_currentPage = 0;
    notes.m_hasText = true;

    const Bytes bytes = StoreObject(notes);
    const std::size_t list = AfterClassName(bytes, "CaaNotesPageV");
    ASSERT_NE(list, std::string::npos);
    EXPECT_EQ(Get32At(bytes, list + 4), 3); // entries
    EXPECT_EQ(Get32At(bytes, list + 8), 1); // stored references
    EXPECT_EQ(bytes.back(), 1);             // has text

    CaaNotes loaded;
    LoadObject(bytes, loaded);
    ASSERT_EQ(loaded.PageCount(), 3);
    EXPECT_EQ(PageBytes(loaded.GetPage(0)), "{\\rtf1 first}");
    EXPECT_EQ(loaded.GetPage(1), nullptr);
    EXPECT_EQ(loaded.GetPage(2), nullptr);
    EXPECT_TRUE(loaded.m_hasText);
    EXPECT_EQ(StoreObject(loaded), bytes);

    // A missing page in the middle is a null reference.
    CaaNotes gap;
    gap.push_back(nullptr);
    gap.EnsurePage(1);
    Fill(*gap.GetPage(1), "x");
    CaaNotes gapLoaded;
    LoadObject(StoreObject(gap), gapLoaded);
    ASSERT_EQ(gapLoaded.PageCount(), 2);
    EXPECT_EQ(gapLoaded.GetPage(0), nullptr);
    EXPECT_EQ(PageBytes(gapLoaded.GetPage(1)), "x");

    // Empty notes: 0, 0, 0 and nothing after them but the current page and the flag.
    CaaNotes empty;
    const Bytes none = StoreObject(empty);
    const std::size_t at = AfterClassName(none, "CaaNotesPageV");
    EXPECT_EQ(Get32At(none, at + 4), 0);
    EXPECT_EQ(Get32At(none, at + 8), 0);
    EXPECT_EQ(none.size(), at + 12 + 4 + 1);
}

TEST(NotesArchive, OlderAndDamagedRecords) {
    CaaNotes notes;
    ASSERT_TRUE(notes.EnsurePage(1));
    Fill(*notes.GetPage(0), "a");
    Fill(*notes.GetPage(1), "b");
    notes.m_currentPage = 1;
    notes.m_hasText = true;
    const Bytes bytes = StoreObject(notes);
    const std::size_t list = AfterClassName(bytes, "CaaNotesPageV");
    const std::size_t head = AfterClassName(bytes, "CaaNotes");
    ASSERT_NE(head, std::string::npos);

    // Version 1 has no flag after the current page.
    Bytes v1(bytes.begin(), bytes.end() - 1);
    v1[head - 8 - 4] = 1; // the schema before the name's length
    CaaNotes old;
    old.m_hasText = true;
    LoadObject(v1, old);
    EXPECT_EQ(old.PageCount(), 2);
    EXPECT_EQ(old.m_currentPage, 1);
    EXPECT_FALSE(old.m_hasText);

    // Counts that do not add up fail the load; a damaged capacity is only a hint.
    struct Case {
        const char* name;
        std::size_t offset;
        std::int32_t value;
        bool loads;
    };
    const Case cases[] = {
        {"more stored than entries", 8, 3, false},
        {"negative entries", 4, -1, false},
        {"negative stored", 8, -1, false},
        {"negative capacity", 0, -5, false},
        {"entries beyond any file", 4, 0x7FFFFFFF, false},
        {"huge capacity", 0, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = bytes;
        PutInt32(damaged, list + c.offset, c.value);
        CaaNotes target;
        if (c.loads) {
            LoadObject(damaged, target);
            EXPECT_EQ(target.PageCount(), 2);
        } else {
            EXPECT_THROW(LoadObject(damaged, target), CException);
        }
    }

    // The current page is kept within the pages, so the window never makes pages for it.
    Bytes wild = bytes;
    PutInt32(wild, wild.size() - 5, 2'000'000'000);
    CaaNotes target;
    LoadObject(wild, target);
    EXPECT_EQ(target.m_currentPage, 1);

    // A page referred to twice would be owned twice.
    CaaNotes twice;
    twice.EnsurePage(0);
    twice.push_back(twice[0]);
    Bytes shared = StoreObject(twice);
    twice[1] = nullptr;
    EXPECT_THROW(LoadObject(shared, target), CException);
}

TEST(NotesPages, PagesAreMadeInsertedAndDeletedInPlace) {
    CaaNotes notes;
    EXPECT_FALSE(notes.EnsurePage(-1));
    EXPECT_EQ(notes.PageCount(), 0);
    EXPECT_TRUE(notes.EnsurePage(3));
    EXPECT_EQ(notes.PageCount(), 4);
    for (int i = 0; i < 4; ++i)
        Fill(*notes.GetPage(i), std::string(1, static_cast<char>('a' + i)));

    EXPECT_EQ(notes.InsertPageAfter(3), 4); // after the last: appended
    EXPECT_EQ(notes.InsertPage(0), 0);      // at the front: everything moves up
    EXPECT_EQ(PageBytes(notes.GetPage(1)), "a");
    EXPECT_EQ(notes.InsertPageAfter(-7), 0);
    EXPECT_EQ(notes.InsertPage(99), 7);
    EXPECT_EQ(notes.InsertPageAfter(2), 3);
    EXPECT_EQ(PageBytes(notes.GetPage(2)), "a");
    EXPECT_EQ(PageBytes(notes.GetPage(4)), "b");
    notes.DeletePage(2);
    notes.DeletePage(42);
    EXPECT_EQ(notes.PageCount(), 8);
    EXPECT_EQ(PageBytes(notes.GetPage(3)), "b");

    EXPECT_EQ(notes.GetPage(-1), nullptr);
    EXPECT_EQ(notes.GetPage(8), nullptr);
    ASSERT_NE(notes.PageData(8), nullptr);
    EXPECT_EQ(notes.PageData(8), notes.PageData(-3));
    EXPECT_EQ(*notes.PageData(3), 'b');

    // A page missing from a loaded document is made when it is needed, so what is
    // written on it is kept.
    notes[5] = (delete notes[5], nullptr);
    EXPECT_TRUE(notes.EnsurePage(5));
    EXPECT_NE(notes.GetPage(5), nullptr);
}

class NotesInControls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(edited.Create(ES_MULTILINE, RECT{0, 0, 300, 200}, &host, 35236));
        ASSERT_TRUE(scratch.Create(ES_MULTILINE, RECT{0, 0, 300, 200}, &host, 35255));
        scratch.m_streamOutFormat = SF_TEXT;
    }

    CaaNotes notes;
    ControlHost host;
    CaaRichEditCtrl edited;
    CaaRichEditCtrl scratch;
};

TEST_F(NotesInControls, PagesMoveBetweenTheNotesAndTheControl) {
    ASSERT_TRUE(StreamInString(edited, SF_RTF, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 page \\b one\\b0\\par}"));
    notes.m_currentPage = 2;
    ASSERT_TRUE(notes.ControlToPage(edited));
    EXPECT_EQ(notes.PageCount(), 3);
    EXPECT_EQ(notes.GetPage(0)->GetSize(), 0u);
    EXPECT_EQ(PageBytes(notes.GetPage(2)), StreamOutString(edited, SF_RTF));

    ASSERT_TRUE(StreamInString(scratch, SF_TEXT, "something"));
    notes.m_currentPage = 2;
    ASSERT_TRUE(notes.PageToControl(scratch));
    EXPECT_EQ(ControlText(scratch), u"page one");
    EXPECT_TRUE(FindRun(Runs(scratch), u"one")->bold);

    // A page beyond the list empties the control.
    notes.m_currentPage = 7;
    EXPECT_TRUE(notes.PageToControl(scratch));
    EXPECT_EQ(scratch.GetTextLength(), 0);

    // Locked notes are shown in a read-only editor: pages still move both ways.
    CaaRichEditCtrl locked;
    ASSERT_TRUE(locked.Create(ES_MULTILINE | ES_READONLY, RECT{0, 0, 300, 200}, &host, 35237));
    notes.m_currentPage = 2;
    ASSERT_TRUE(notes.PageToControl(locked));
    EXPECT_EQ(ControlText(locked), u"page one");
    notes.m_currentPage = 0;
    ASSERT_TRUE(notes.ControlToPage(locked));
    EXPECT_EQ(PageBytes(notes.GetPage(0)), PageBytes(notes.GetPage(2)));
}

TEST_F(NotesInControls, AnOldPlainTextNoteBecomesARichTextPage) {
    // The stored form: a Windows-1252 header, a paragraph a line, and a zero byte after it.
    EXPECT_EQ(PlainTextToRtf(u"a\r\nb"),
              std::string("{\\rtf1\\ansi\\ansicpg1252\\pard a\\par\\pard b\\par}") + '\0');

    struct Case {
        const char* name;
        std::u16string note;
        std::u16string shown;
    };
    const Case cases[] = {
        {"every kind of line end", u"1\n2\r3\n\r4\r\n", u"1\r2\r3\r\r4\r"},
        {"Windows-1252 letters", u"caf\u00E9 \u20AC5", u"caf\u00E9 \u20AC5"},
        {"letters the code page lacks", u"\u03A9, \u65E5, \U0001F600", u"\u03A9, \u65E5, \U0001F600"},
        {"what rich text would take for its own", u"C:\\temp\\new {x} \\par", u"C:\\temp\\new {x} \\par"},
        {"nothing", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaaNotes notes;
        notes.m_hasText = true;
        ASSERT_TRUE(notes.SetPageFromPlainText(0, c.note));
        ASSERT_EQ(notes.PageCount(), 1);
        EXPECT_TRUE(notes.m_hasText); // the owner's to set
        ASSERT_TRUE(notes.PageToControl(edited));
        EXPECT_EQ(Utf16ToUtf8(ControlText(edited)), Utf16ToUtf8(c.shown));
    }

    // Written over a page that held more, nothing of the old stream is left.
    CaaNotes notes;
    ASSERT_TRUE(notes.EnsurePage(1));
    Fill(*notes.GetPage(1), std::string(500, 'x'));
    ASSERT_TRUE(notes.SetPageFromPlainText(1, u"b"));
    EXPECT_EQ(PageBytes(notes.GetPage(1)), PlainTextToRtf(u"b"));
    EXPECT_FALSE(notes.SetPageFromPlainText(-1, u"b"));
}

TEST_F(NotesInControls, ObjectsFromOtherDocumentsStayInertAndExact) {
    // An object as another program embeds it: whatever its class, it is shown as its
    // presentation picture and goes back into the page exactly as it came.
    const std::string object = "{\\object\\objemb\\objw1200\\objh600{\\*\\objclass Package}"
                               "{\\*\\objdata 0105000002000000080000005061636b61676500deadbeef}"
                               "{\\result{\\pict\\wmetafile8\\picw2117\\pich1058\\picwgoal1200\\pichgoal600 "
                               "010009000003\r\n0c0000000000030000000000030000000000}}}";
    ASSERT_TRUE(notes.EnsurePage(0));
    Fill(*notes.GetPage(0), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before " + object + " after.\\par}");
    ASSERT_TRUE(notes.PageToControl(edited));
    EXPECT_EQ(ControlText(edited), u"Before \uFFFC after.");

    IRichEditOle* ole = edited.GetRichEditOle();
    ASSERT_NE(ole, nullptr);
    REOBJECT item;
    ASSERT_EQ(ole->GetObject(0, &item, REO_GETOBJ_POLEOBJ), S_OK);
    ASSERT_NE(item.poleobj, nullptr);
    EXPECT_EQ(item.poleobj->GetUserType(), u"Package");
    item.poleobj->Release();
    // Nothing is opened in place, and no live object can be made from its data.
    EXPECT_EQ(edited.GetOleCallback()->GetInPlaceContext(nullptr, nullptr, nullptr), E_INVALIDARG);

    // Edited around and stored twice, the object's group is still the same bytes.
    edited.SetSel(0, 0);
    edited.ReplaceSel(u"Written ");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(notes.ControlToPage(edited));
        const std::string stored = PageBytes(notes.GetPage(0));
        EXPECT_NE(stored.find(object), std::string::npos) << stored;
        ASSERT_TRUE(notes.PageToControl(edited));
        EXPECT_EQ(ControlText(edited), u"Written Before \uFFFC after.");
    }
}

TEST_F(NotesInControls, TheHasTextFlagFollowsThePagesAndTheEditor) {
    // Pages with only formatting or nothing at all hold no text.
    ASSERT_TRUE(notes.EnsurePage(2));
    Fill(*notes.GetPage(1), "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\b\\fs40\\par}");
    EXPECT_FALSE(notes.HasText(scratch));
    EXPECT_FALSE(notes.UpdateHasText(edited, scratch));
    EXPECT_FALSE(notes.m_hasText);

    // Text being edited counts before it is stored.
    ASSERT_TRUE(StreamInString(edited, SF_TEXT, "typed"));
    EXPECT_TRUE(notes.UpdateHasText(edited, scratch));
    EXPECT_TRUE(notes.m_hasText);
    EXPECT_FALSE(notes.UpdateHasText(edited, scratch));

    // Stored on another page it still counts after the editor is cleared.
    notes.m_currentPage = 2;
    ASSERT_TRUE(notes.ControlToPage(edited));
    ASSERT_TRUE(StreamInString(edited, SF_TEXT, ""));
    EXPECT_FALSE(notes.UpdateHasText(edited, scratch));
    EXPECT_TRUE(notes.m_hasText);
    notes.DeletePage(2);
    EXPECT_TRUE(notes.UpdateHasText(edited, scratch));
    EXPECT_FALSE(notes.m_hasText);

    // Without a scratch window the answer is yes, and a control whose window is gone
    // stores nothing over the page.
    CaaRichEditCtrl none;
    EXPECT_TRUE(notes.HasText(none));
    notes.m_currentPage = 1;
    const std::string before = PageBytes(notes.GetPage(1));
    EXPECT_FALSE(notes.ControlToPage(none));
    EXPECT_EQ(PageBytes(notes.GetPage(1)), before);
}

} // namespace
