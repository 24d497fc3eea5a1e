/*
 * Drives a live rich edit control and checks its creation defaults, its storages for embedded
 * objects, its answers to paste, copy and drop requests, and its font dialog. The fixture creates
 * the control inside a host window before a test body runs. Content goes in as RTF or plain text
 * through StreamInString and is read back as text, runs or streamed RTF. The paste and drop tests
 * call the OLE callback directly, so neither a clipboard nor a mouse takes part. A hook answers in
 * place of the font dialog.
 */
#include "core/CxxFontSpec.h"
#include "media/CaaRichEditCtrl.h"
#include "platform/controls/CommonDialogs.h"
#include "tests/common/RichEditSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The system gives the same value for the same name, so a test and the control agree on a format
// without sharing a constant. Registered formats lie between 0xC000 and 0xFFFF, so the cast to 16
// bits loses nothing.
CLIPFORMAT Registered(const char16_t* name) {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name));
}

class RichTextControl : public testing::Test {
protected:
    // A failed creation is fatal here, so the test body does not run on a control without a
    // window.
    void SetUp() override { ASSERT_TRUE(ctrl.Create(ES_MULTILINE, RECT{0, 0, 300, 200}, &host, 35236)); }

    // A data object with the formats given, each holding some bytes.
    static MemoryDataObject* Data(std::initializer_list<std::pair<CLIPFORMAT, std::string>> formats) {
        // The object starts with one reference that belongs to the caller, who ends it with
        // Release.
        auto* data = new MemoryDataObject();
        for (const auto& f : formats)
            data->SetData(f.first, f.second);
        return data;
    }

    // The host is the control's parent and is declared first, so it is destroyed after the
    // control.
    ControlHost host;
    CaaRichEditCtrl ctrl;
};

TEST_F(RichTextControl, CreationSetsTheNotesDefaults) {
    CaaRichEditCtrl fresh;
    EXPECT_EQ(fresh.m_streamInFormat, SF_RTF);
    EXPECT_EQ(fresh.m_streamOutFormat, SF_RTF);
    // Without a window there is nothing to take the callback or hand out its interface.
    EXPECT_FALSE(fresh.InstallOleCallback());
    EXPECT_EQ(fresh.GetRichEditOle(), nullptr);

    PARAFORMAT2 pf;
    ctrl.GetParaFormat(pf);
    // Positions are in twips, 1440 to the inch, so the last of the 32 stops lies at 6.4 inches.
    // Even spacing would make that 288 twips a stop, but only the last one is checked.
    ASSERT_EQ(pf.cTabCount, 32);
    EXPECT_EQ(pf.rgxTabs[31], 9216);
    EXPECT_EQ(pf.wAlignment, PFA_LEFT);

    const CxxFontSpec font;
    CHARFORMAT2 cf;
    ctrl.GetDefaultCharFormat(cf);
    EXPECT_EQ(std::u16string(cf.szFaceName), std::u16string(font.m_logFont.lfFaceName));
    // yHeight counts twips, 20 to the point, so m_size counts tenths of a point: a size of 120
    // gives 240 twips, which is 12 points.
    EXPECT_EQ(cf.yHeight, font.m_size * 2);
    // With CFE_AUTOCOLOR set the control would draw in the system's text colour and ignore
    // crTextColor, so the black below has to be an explicit colour.
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(cf.crTextColor, RGB(0, 0, 0));
    EXPECT_EQ(cf.crBackColor, RGB(255, 255, 255));
    EXPECT_EQ(ctrl.GetEventMask() & (ENM_CHANGE | ENM_SELCHANGE), ENM_CHANGE | ENM_SELCHANGE);
    // Tab and Enter belong to the notes, also inside a dialog.
    EXPECT_EQ(ctrl.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTALLKEYS));

    // Typed text takes the default format.
    ctrl.ReplaceSel(u"typed");
    ctrl.SetSel(0, 5);
    ctrl.GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.yHeight, font.m_size * 2);

    ASSERT_TRUE(StreamInString(ctrl, SF_TEXT, "one\r\ntwo\r\nthree"));
    // Alignment belongs to whole paragraphs. Setting it with only a part of "two" selected centres
    // that paragraph, which the caret at position 5 reads back further down.
    ctrl.SetSel(4, 6);
    EXPECT_TRUE(ctrl.SetAlignment(PFA_CENTER));
    ctrl.SetSel(0, -1);
    // Over a selection with differing paragraphs the returned mask leaves out what they do not
    // share. Here the lines are left, centred and left, so the alignment bit must be missing.
    EXPECT_FALSE(ctrl.GetParaFormat(pf) & PFM_ALIGNMENT);
    ctrl.SetSel(5, 5);
    ctrl.GetParaFormat(pf);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
}

TEST_F(RichTextControl, StoragesAreNamedInTurnAndGoWithTheControl) {
    ASSERT_TRUE(StreamInString(ctrl, SF_RTF,
                               "{\\rtf1 a{\\pict\\pngblip 00}b{\\pict\\dibitmap0 00}"
                               "{\\object\\objemb{\\*\\objdata 01}{\\result{\\pict\\wmetafile8 01}}}}"));
    // The two pictures and the embedded object take one storage each. The metafile inside \result
    // is only the object's appearance and gets none of its own, hence 3 and not 4.
    ASSERT_EQ(ctrl.GetStorageCount(), 3);
    IStorage* root = ctrl.GetRootStorage();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ElementNames(),
              (std::vector<std::u16string>{u"REOLEStorage0", u"REOLEStorage1", u"REOLEStorage2"}));
    IStorage* next = nullptr;
    // Numbering carries on from the storages made while streaming in: names 0 to 2 are taken, so
    // this one ends in 3. The caller receives a reference and releases it.
    ASSERT_TRUE(ctrl.CreateObjectStorage(&next));
    EXPECT_EQ(root->ElementNames().back(), u"REOLEStorage3");
    next->Release();

    IStorage* kept = nullptr;
    {
        CaaRichEditCtrl gone;
        ASSERT_TRUE(gone.Create(0, RECT{0, 0, 10, 10}, &host, 1));
        ASSERT_TRUE(StreamInString(gone, SF_RTF, "{\\rtf1 {\\pict\\pngblip 00}}"));
        kept = gone.GetRootStorage();
        // The extra reference lets the root storage outlive the control, so that the check after
        // the block can see its elements gone. Without it, kept could point to freed memory by
        // then.
        kept->AddRef();
        EXPECT_EQ(kept->ElementNames().size(), 1u);
    }
    EXPECT_TRUE(kept->ElementNames().empty());
    kept->Release();
}

TEST_F(RichTextControl, ObjectsPutBackInPlaceKeepTheirBytes) {
    // The Notes window puts every object back with new flags and a fresh storage when it
    // shows a page; nothing of the objects' streams may change on the way.
    const std::string object = "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 0102cafe}"
                               "{\\result{\\pict\\wmetafile8\\picwgoal300\\pichgoal300 0100}}}";
    // Both groups are spelled just as the control writes them, because the end of the test
    // searches the streamed RTF for them as literal text.
    const std::string picture = "{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + Hex(SmallPng()) + "}";
    ASSERT_TRUE(StreamInString(ctrl, SF_RTF, "{\\rtf1 a" + object + "b" + picture + "c}"));
    IRichEditOle* ole = ctrl.GetRichEditOle();
    ASSERT_NE(ole, nullptr);
    ASSERT_EQ(ole->GetObjectCount(), 2);
    ctrl.SetSel(0, 1);

    // Going from the last object to the first keeps the lower indexes and positions valid while an
    // object is being replaced.
    for (LONG i = ole->GetObjectCount() - 1; i >= 0; --i) {
        REOBJECT item;
        ASSERT_EQ(ole->GetObject(i, &item, REO_GETOBJ_ALL_INTERFACES), S_OK);
        // An object takes up one character. Selecting it makes the insertion at REO_CP_SELECTION
        // replace the old object; with a bare caret the text would gain a second one.
        ctrl.SetSel(item.cp, item.cp + 1);
        item.dwFlags &= ~REO_RESIZABLE;
        // GetObject returned a reference to the old storage. It has to be dropped before
        // CreateObjectStorage overwrites the pointer, or it would leak.
        if (item.pstg)
            item.pstg->Release();
        ASSERT_TRUE(ctrl.CreateObjectStorage(&item.pstg));
        item.cp = REO_CP_SELECTION;
        EXPECT_EQ(ole->InsertObject(&item), S_OK);
        // These references came from GetObject and CreateObjectStorage and belong to the loop; the
        // inserted object lives on through those the control holds.
        item.poleobj->Release();
        item.pstg->Release();
        if (item.polesite)
            item.polesite->Release();
    }
    ctrl.SetSel(0, 1);

    EXPECT_EQ(ControlText(ctrl), u"a\uFFFCb\uFFFCc");
    ASSERT_EQ(ole->GetObjectCount(), 2);
    for (LONG i = 0; i < 2; ++i) {
        REOBJECT item;
        ASSERT_EQ(ole->GetObject(i, &item, REO_GETOBJ_NO_INTERFACES), S_OK);
        EXPECT_FALSE(item.dwFlags & REO_RESIZABLE);
    }
    // Two storages from streaming in and one for each of the two objects put back. Replacing an
    // object does not lower the count.
    EXPECT_EQ(ctrl.GetStorageCount(), 4);
    const std::string out = StreamOutString(ctrl, SF_RTF);
    EXPECT_NE(out.find(object), std::string::npos) << out;
    EXPECT_NE(out.find(picture), std::string::npos) << out;
}

TEST_F(RichTextControl, APasteTakesTheFirstFormatItKnows) {
    IRichEditOleCallback* callback = ctrl.GetOleCallback();
    const CLIPFORMAT rtf = Registered(u"Rich Text Format");
    const CLIPFORMAT objects = Registered(u"RichEdit Text and Objects");
    // The value in requested goes in through the format pointer, where 0 leaves the choice to the
    // callback, and chosen is what must be there afterwards. S_OK lets the control do the paste
    // itself, while S_FALSE says that the callback has already dealt with the data.
    struct Case {
        const char* name;
        std::vector<CLIPFORMAT> offered;
        CLIPFORMAT requested;
        HRESULT answer;
        CLIPFORMAT chosen;
    };
    // The callback's own ranking decides, not the order of the offer: with CF_TEXT offered before
    // rich text, rich text still wins. A chosen value of 0 beside S_OK leaves the format to the
    // control.
    const Case cases[] = {
        {"rich text with objects is the control's own", {objects, rtf, CF_TEXT}, 0, S_OK, 0},
        {"rich text", {CF_TEXT, rtf}, 0, S_OK, rtf},
        {"text", {CF_UNICODETEXT, CF_TEXT}, 0, S_OK, CF_TEXT},
        {"a bitmap alone", {CF_BITMAP, CF_DIB}, 0, S_OK, CF_DIB},
        {"a metafile alone", {CF_METAFILEPICT, CF_ENHMETAFILE}, 0, S_OK, CF_ENHMETAFILE},
        {"a requested rich text format", {rtf}, rtf, S_OK, rtf},
        {"a requested text", {CF_TEXT}, CF_TEXT, S_OK, CF_TEXT},
        {"nothing it knows and no picture", {Registered(u"text/uri-list")}, 0, S_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new MemoryDataObject();
        for (CLIPFORMAT f : c.offered)
            data->SetData(f, "x");
        CLIPFORMAT format = c.requested;
        EXPECT_EQ(callback->QueryAcceptData(data, &format, RECO_PASTE, TRUE, nullptr), c.answer);
        EXPECT_EQ(format, c.chosen);
        // A question only is always answered yes.
        format = 0;
        EXPECT_EQ(callback->QueryAcceptData(data, &format, RECO_PASTE, FALSE, nullptr), S_OK);
        data->Release();
    }
    // Answering S_OK inserts nothing by itself. The row with the unknown format has still used up
    // two storages in its tries, which belong to the count of 6 further down.
    EXPECT_EQ(ctrl.GetTextLength(), 0);

    // Data in no listed format becomes a static picture, pasted and selected by the owner.
    ASSERT_TRUE(StreamInString(ctrl, SF_TEXT, "ab"));
    ctrl.SetSel(1, 1);
    MemoryDataObject* png = Data({{Registered(u"PNG"), SmallPng()}});
    CLIPFORMAT format = 0;
    EXPECT_EQ(callback->QueryAcceptData(png, &format, RECO_PASTE, TRUE, nullptr), S_FALSE);
    CHARRANGE sel;
    ctrl.GetSel(sel);
    // The picture went in at the caret between "a" and "b" and takes one character, so the
    // selection around it runs from 1 to 2.
    EXPECT_EQ(sel.cpMin, 1);
    EXPECT_EQ(sel.cpMax, 2);
    EXPECT_EQ(ctrl.GetSelectionType(), SEL_OBJECT);
    // The second paste goes in at the start and pushes the first picture from position 1 to 2,
    // which is where object 1 is looked for below. It names its format outright and must end the
    // same way.
    ctrl.SetSel(0, 0);
    format = Registered(u"PNG");
    EXPECT_EQ(callback->QueryAcceptData(png, &format, RECO_PASTE, TRUE, nullptr), S_FALSE);
    png->Release();
    IRichEditOle* ole = ctrl.GetRichEditOle();
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->GetObjectCount(), 2);
    REOBJECT object;
    ASSERT_EQ(ole->GetObject(1, &object, REO_GETOBJ_NO_INTERFACES), S_OK);
    EXPECT_EQ(object.cp, 2);
    EXPECT_EQ(object.dwFlags & (REO_RESIZABLE | REO_BELOWBASELINE), REO_RESIZABLE | REO_BELOWBASELINE);
    // A storage for each try, live and static, of the three pastes as objects.
    EXPECT_EQ(ctrl.GetStorageCount(), 6);

    // What the control copies is its own data.
    CHARRANGE all{0, -1};
    IDataObject* copied = nullptr;
    // A range of 0 to -1 means the whole content. The returned data object carries a reference for
    // the caller to release.
    ASSERT_EQ(callback->GetClipboardData(&all, RECO_COPY, &copied), S_OK);
    FORMATETC f;
    f.cfFormat = rtf;
    EXPECT_EQ(copied->QueryGetData(&f), S_OK);
    copied->Release();
}

TEST_F(RichTextControl, ADropCopiesWithControlAndMovesWithout) {
    IRichEditOleCallback* callback = ctrl.GetOleCallback();
    struct Case {
        BOOL drag;
        DWORD keys;
        DWORD allowed;
        DWORD result;
    };
    const Case cases[] = {
        {FALSE, MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {FALSE, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {FALSE, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},          // move not allowed: left alone
        {FALSE, MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE}, // copy not allowed
        {TRUE, MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE},
    };
    for (const Case& c : cases) {
        // The effect is passed both ways: the allowed effects go in and the chosen one comes out.
        // With copy and move allowed, Control narrows it to copy and no key to move. A choice
        // outside the allowed set leaves the value as it was, and so does a call with drag set.
        DWORD effect = c.allowed;
        EXPECT_EQ(callback->GetDragDropEffect(c.drag, c.keys, &effect), S_OK);
        EXPECT_EQ(effect, c.result) << c.drag << " " << c.keys << " " << c.allowed;
    }
}

TEST_F(RichTextControl, TheFontDialogStartsFromTheSelectionAndChangesIt) {
    CHARFORMAT2 cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), cf.szFaceName);
    cf.yHeight = 240;
    cf.dwEffects = CFE_BOLD | CFE_UNDERLINE;
    LOGFONT lf;
    // 240 twips are 12 points, and at 96 pixels per inch that makes 240 * 96 / 1440 = 16 pixels.
    // The minus sign asks for character height instead of cell height. At 120 pixels per inch the
    // same size gives 20.
    CharFormatToLogFont(cf, 96, lf);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
    CharFormatToLogFont(cf, 120, lf);
    EXPECT_EQ(lf.lfHeight, -20);
    cf.dwMask = CFM_FACE; // what the format does not name stays unset
    CharFormatToLogFont(cf, 96, lf);
    EXPECT_EQ(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWeight, 0);
    EXPECT_FALSE(lf.lfUnderline);

    ASSERT_TRUE(
        StreamInString(ctrl, SF_RTF, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b bold\\b0  plain}"));
    // \fs24 counts half points, so the selected word is 12 points high. The space after \b0 only
    // ends the control word; the second one is text, which is why the other run is " plain".
    ctrl.SetSel(0, 4);
    int asked = 0;
    // Puts the hook in place before the test back however the test ends.
    struct HookGuard {
        FontDialogHook previous;
        ~HookGuard() { SetFontDialogHook(std::move(previous)); }
    };
    // The hook refers to the local counter, so it must not stay installed after the test. The
    // guard is declared after the counter and therefore goes first, taking the hook with it.
    HookGuard guard{SetFontDialogHook([&](CHOOSEFONTW& choice) -> INT_PTR {
        ++asked;
        LOGFONTW& font = *choice.lpLogFont;
        EXPECT_EQ(font.lfHeight, -16); // 12 points on the 96 pixels per inch of the test screen
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        EXPECT_EQ(choice.Flags & (CF_SCREENFONTS | CF_EFFECTS | CF_TTONLY),
                  CF_SCREENFONTS | CF_EFFECTS | CF_TTONLY);
        EXPECT_EQ(choice.rgbColors, RGB(0, 0, 0));
        const std::u16string serif = u"Times New Roman";
        // The copy below writes no terminator, so the field is cleared first and the name ends at
        // the zeros left behind it.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
        std::copy(serif.begin(), serif.end(), font.lfFaceName);
        font.lfWeight = FW_NORMAL;
        font.lfItalic = 1;
        // Tenths of a point: 180 is 18 points, or the 360 twips expected below. lfHeight keeps its
        // old -16, so the new size can only have come from this field.
        choice.iPointSize = 180;
        choice.rgbColors = RGB(0, 0, 255);
        return IDOK;
    })};
    ctrl.ChooseSelectionFont(nullptr);
    EXPECT_EQ(asked, 1);
    const std::vector<TextRun> runs = Runs(ctrl);
    const TextRun* changed = FindRun(runs, u"bold");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->face, u"Times New Roman");
    EXPECT_EQ(changed->twips, 360);
    EXPECT_FALSE(changed->bold);
    EXPECT_TRUE(changed->italic);
    EXPECT_EQ(changed->color, RGB(0, 0, 255));
    EXPECT_EQ(FindRun(runs, u" plain")->face, u"Arial");

    // Cancelled, nothing changes.
    SetFontDialogHook([&](CHOOSEFONTW& choice) -> INT_PTR {
        // The size is altered before cancelling, so that a control ignoring the return value would
        // show 40-point text in the comparison below.
        choice.iPointSize = 400;
        return IDCANCEL;
    });
    ctrl.SetSel(0, -1);
    ctrl.ChooseSelectionFont(nullptr);
    EXPECT_EQ(Runs(ctrl), runs);
}

} // namespace
