// The rich-edit control as its owners use it: the OLE callback's say over pastes, objects
// and storage, the clipboard, read-only state and notifications.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/richedit/CRichEditCtrl.h"
#include "tests/common/RichEditSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/EmfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A callback that records what the control asks and answers as the test says.
class RecordingCallback : public IRichEditOleCallback {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IRichEditOleCallback) {
            *out = static_cast<IRichEditOleCallback*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only recorded and reaching zero frees nothing, because the object is a plain
    // member of the fixture and dies with it.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    // Counts the request and hands back a null storage with storageAnswer. That is E_NOTIMPL
    // unless a test changes it, so by default the control meets an owner that refuses every
    // storage.
    HRESULT GetNewStorage(IStorage** storage) override {
        ++storages;
        *storage = nullptr;
        return storageAnswer;
    }
    HRESULT GetInPlaceContext(void**, void**, void*) override { return E_INVALIDARG; }
    HRESULT ShowContainerUI(BOOL) override { return E_NOTIMPL; }
    HRESULT QueryInsertObject(CLSID*, IStorage*, LONG) override {
        ++insertQueries;
        return insertAnswer;
    }
    HRESULT DeleteObject(IOleObject*) override { return S_OK; }
    // Only a call with `really` set is a paste about to happen, so mere enquiries leave the record
    // alone and still get acceptAnswer. A chosenFormat of 0 leaves the choice of format to the
    // control; another value overrides what the control proposed.
    HRESULT QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD reco, BOOL really, HANDLE) override {
        if (really) {
            ++pastes;
            lastReco = reco;
            FORMATETC f;
            f.cfFormat = CF_UNICODETEXT;
            // Asks whether the data could be had as Unicode text without fetching it.
            offeredText = data->QueryGetData(&f) == S_OK;
            *format = chosenFormat;
        }
        return acceptAnswer;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(CHARRANGE*, DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT GetDragDropEffect(BOOL, DWORD, DWORD*) override { return S_OK; }
    HRESULT GetContextMenu(WORD, IOleObject*, CHARRANGE*, HMENU*) override { return E_NOTIMPL; }

    ULONG refs = 0;
    int storages = 0;
    int insertQueries = 0;
    int pastes = 0;
    // Starts at a value other than RECO_PASTE, so a test can tell a recorded paste from none.
    DWORD lastReco = 99;
    bool offeredText = false;
    HRESULT storageAnswer = E_NOTIMPL;
    HRESULT insertAnswer = S_OK;
    HRESULT acceptAnswer = S_OK;
    CLIPFORMAT chosenFormat = 0;
};

// A packed 2 x 1 24-bit DIB.
std::string SmallDib() {
    // The header starts as 40 zero bytes, so fields not set below, compression among them, stay 0,
    // which means plain uncompressed pixels.
    std::string dib(40, '\0');
    const std::int32_t header[] = {40, 2, 1};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1;  // planes
    dib[14] = 24; // bits
    // A row of two 3-byte pixels takes 6 bytes and is padded to 8, since DIB rows end on a 4-byte
    // boundary. The explicit length is needed because the bytes contain zeros, which would end an
    // ordinary C string.
    dib += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    return dib;
}

// A Windows metafile filling a 100 x 100 window with one colour, record by record.
std::string FilledWmf(COLORREF color) {
    std::vector<std::uint16_t> words = {1, 9, 0x0300, 0, 0, 1, 0, 0, 0}; // header; sizes below
    // Appends one record: its size as a 32-bit count of 16-bit words, low word first, then the
    // function number and the parameters. The three leading words count too, so the Rectangle
    // record with four parameters has size 3 + 4 = 7, the maximum stored in the header below.
    auto record = [&](std::uint16_t function, std::initializer_list<std::uint16_t> params) {
        const std::uint32_t size = 3 + static_cast<std::uint32_t>(params.size());
        words.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params);
    };
    // Metafile records store parameters in the reverse of the API's order, y before x, so the
    // Rectangle below reads bottom, right, top, left.
    record(0x020B, {0, 0});                                        // SetWindowOrg
    record(0x020C, {100, 100});                                    // SetWindowExt
    // The colour is split into low and high words: RGB(255, 255, 0) is 0x0000FFFF and gives 0xFFFF
    // and 0.
    record(0x02FC, {0, static_cast<std::uint16_t>(color & 0xFFFF), // CreateBrushIndirect
                    static_cast<std::uint16_t>(color >> 16), 0});
    // Objects are numbered in the order they are created, so the brush, the only one, is number 0.
    record(0x012D, {0});              // SelectObject
    record(0x041B, {100, 100, 0, 0}); // Rectangle
    record(0x0000, {});               // end
    // The total can only be filled in once every record is there. It counts words, header
    // included, and is split low word first like the record sizes.
    const std::uint32_t total = static_cast<std::uint32_t>(words.size());
    words[3] = static_cast<std::uint16_t>(total & 0xFFFF);
    words[4] = static_cast<std::uint16_t>(total >> 16);
    words[7] = 7; // the largest record
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 2);
}

std::string FilledEmf(COLORREF color) {
    EmfBuilder b;
    // The brush gets handle 1 because handle 0 of an enhanced metafile stands for the metafile
    // itself. The numbering therefore differs from FilledWmf, where the first object is 0.
    b.Add(U_EMRCREATEBRUSHINDIRECT_set(
        1, logbrush_set(U_BS_SOLID, colorref3_set(GetRValue(color), GetGValue(color), GetBValue(color)), 0)));
    b.Add(U_EMRSELECTOBJECT_set(1));
    b.Add(U_EMRRECTANGLE_set(U_RECTL{0, 0, 100, 100}));
    const std::vector<std::uint8_t> emf = b.Finish();
    return std::string(emf.begin(), emf.end());
}

// Two controls under one host, told apart by their ids: 1 is the source and 2 the target. Only the
// target has the callback, so the recorded counts concern nothing done to the source.
class RichEditControl : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(source.Create(ES_MULTILINE, RECT{0, 0, 300, 200}, &host, 1));
        ASSERT_TRUE(target.Create(ES_MULTILINE, RECT{0, 0, 300, 200}, &host, 2));
        target.SetOLECallback(&callback);
        // The space right after a control word belongs to the word, so only the second space after
        // \cf0 is text. The source reads "plain red text", with "red" from 6 to 9.
        ASSERT_TRUE(StreamInString(source, SF_RTF,
                                   "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                                   "\\f0 plain \\cf1 red\\cf0  text}"));
    }

    // Members are destroyed in reverse order, so the callback and the host outlive both controls
    // that refer to them.
    RecordingCallback callback;
    ControlHost host;
    CRichEditCtrl source;
    CRichEditCtrl target;
};

// The clipboard is filled once from the source; the target then pastes the same data under
// different answers from the callback, so any change in the result comes from the answer alone.
TEST_F(RichEditControl, TheCallbackDecidesWhatAPasteTakes) {
    source.SetSel(6, 9); // "red"
    source.Copy();

    // The control's own choice: the rich text, colour and all.
    target.Paste();
    EXPECT_EQ(callback.pastes, 1);
    EXPECT_EQ(callback.lastReco, RECO_PASTE);
    EXPECT_TRUE(callback.offeredText);
    EXPECT_EQ(ControlText(target), u"red");
    auto runs = Runs(target);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, RGB(255, 0, 0));

    // A format the owner names is the one pasted: plain text takes the caret's format.
    callback.chosenFormat = CF_UNICODETEXT;
    // Streaming in an empty text clears the target, so the run checked next comes from the second
    // paste alone.
    ASSERT_TRUE(StreamInString(target, SF_TEXT, ""));
    target.Paste();
    runs = Runs(target);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, u"red");
    // 0xFFFFFFFF marks a run without a colour of its own, so the red was not carried over.
    EXPECT_EQ(runs[0].color, 0xFFFFFFFFu);

    // S_FALSE: the owner pasted it itself; a failure: nothing is pasted.
    for (HRESULT answer : {S_FALSE, E_FAIL}) {
        callback.acceptAnswer = answer;
        // With everything selected, a control that removed the selection before hearing the answer
        // would lose "red" here.
        target.SetSel(0, -1);
        target.Paste();
        EXPECT_EQ(ControlText(target), u"red");
    }
    // One for the control's own choice, one for the named format, and one each for S_FALSE and
    // E_FAIL: the owner is asked even when it then refuses.
    EXPECT_EQ(callback.pastes, 4);

    // A read-only control takes no paste and gives up nothing to a cut; copying still works.
    callback.acceptAnswer = S_OK;
    callback.chosenFormat = 0;
    // The callback is back to accepting everything, so only the read-only state can stop the paste
    // below.
    target.SetReadOnly(TRUE);
    target.SetSel(0, -1);
    target.Cut();
    target.Paste();
    EXPECT_EQ(ControlText(target), u"red");
    EXPECT_FALSE(target.CanPaste());
    target.Copy();
    // The caret goes to the start with nothing selected, so the copied "red" lands in front of the
    // existing text instead of replacing it.
    source.SetSel(0, 0);
    source.Paste();
    EXPECT_EQ(ControlText(source), u"redplain red text");
}

TEST_F(RichEditControl, ObjectsGetStorageAndMayBeRefused) {
    // Each picture or object streamed in asks the owner for a storage; a refusal keeps
    // the item all the same.
    const std::string picture = "{\\rtf1 a{\\pict\\dibitmap0\\picw2\\pich1 00}b{\\object\\objemb"
                                "{\\*\\objdata 0102}{\\result{\\pict\\wmetafile8 0100}}}c}";
    ASSERT_TRUE(StreamInString(target, SF_RTF, picture));
    // One for the picture and one for the object. The picture inside the object's \result is only
    // its appearance and does not count as an item.
    EXPECT_EQ(callback.storages, 2);
    IRichEditOle* ole = target.GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->GetObjectCount(), 2);

    // A static picture made from clipboard data is inserted where the selection was.
    auto* data = new MemoryDataObject();
    data->SetData(CF_DIB, SmallDib());
    IOleObject* live = nullptr;
    // Data that holds only a bitmap names no server for a live object. OLE_E_STATIC tells the
    // caller to make a static picture instead, as the next call does.
    EXPECT_EQ(OleCreateFromData(data, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                                reinterpret_cast<void**>(&live)),
              OLE_E_STATIC);
    IOleObject* picture2 = nullptr;
    ASSERT_EQ(OleCreateStaticFromData(data, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                                      reinterpret_cast<void**>(&picture2)),
              S_OK);
    // The data goes before the picture is used, so the picture must hold on to whatever it needs
    // by itself.
    data->Release();
    // The text is "a", item, "b", item, "c", so "b" lies from 2 to 3. Replacing it leaves three
    // items in a row between "a" and "c".
    target.SetSel(2, 3); // "b"
    REOBJECT object;
    object.cp = REO_CP_SELECTION;
    object.poleobj = picture2;
    object.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
    ASSERT_EQ(ole->InsertObject(&object), S_OK);
    EXPECT_EQ(callback.insertQueries, 1);
    EXPECT_EQ(ole->GetObjectCount(), 3);
    EXPECT_EQ(ControlText(target), u"a\uFFFC\uFFFC\uFFFCc");
    REOBJECT got;
    // Objects are numbered in text order, so the new one at position 2 is number 1, between the
    // two streamed in. No interfaces are asked for, so there is nothing to release.
    ASSERT_EQ(ole->GetObject(1, &got, REO_GETOBJ_NO_INTERFACES), S_OK);
    EXPECT_EQ(got.cp, 2);
    EXPECT_EQ(got.dwFlags & (REO_RESIZABLE | REO_BELOWBASELINE), REO_RESIZABLE | REO_BELOWBASELINE);
    // 2 * 2540 / 96 = 52.9, rounded to 53.
    EXPECT_EQ(got.sizel.cx, 53); // two pixels at 96 dots per inch, in 0.01 mm

    // An owner that refuses objects keeps them out.
    callback.insertAnswer = S_FALSE;
    // The same structure is used again with an explicit position, so picture2 may be released only
    // after this second attempt.
    object.cp = 0;
    EXPECT_NE(ole->InsertObject(&object), S_OK);
    EXPECT_EQ(ole->GetObjectCount(), 3);
    picture2->Release();

    // The inserted picture goes out as a bitmap and comes back as one.
    const std::string rtf = StreamOutString(target, SF_RTF);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, hence goals of 30 by 15 for two pixels
    // by one.
    EXPECT_NE(rtf.find("{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal30\\pichgoal15"), std::string::npos);
    ASSERT_TRUE(StreamInString(source, SF_RTF, rtf));
    IRichEditOle* sourceOle = source.GetIRichEditOle();
    EXPECT_EQ(sourceOle->GetObjectCount(), 3);
    sourceOle->Release();
    ole->Release();
}

TEST_F(RichEditControl, PicturesOfEveryKindAreDrawn) {
    std::string dib(40, '\0');
    const std::int32_t header[] = {40, 2, 2};
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1;
    dib[14] = 24;
    // Two rows of two pixels, each 6 bytes padded to 8, make 16 bytes.
    dib += std::string("\x00\xFF\x00\x00\xFF\x00\x00\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 16);
    // A photograph from an independent encoder.
    const std::vector<unsigned char> jpeg =
        ReadBytes(std::string(UPEX_TEST_SOURCE_DIR) + "/data/rtf/green.jpg");
    ASSERT_FALSE(jpeg.empty());
    // A goal of 300 twips is 20 pixels at 96 dots per inch, the size of the bitmap drawn into
    // below. The metafile's 2646 by 2646 is in 0.01 mm, which is 100 pixels and matches its 100 x
    // 100 window.
    const std::string rtf =
        "{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal300 " + Hex(SmallPng()) +
        "}{\\pict\\dibitmap0\\picwgoal300\\pichgoal300 " + Hex(dib) +
        "}{\\pict\\emfblip\\picwgoal300\\pichgoal300 " + Hex(FilledEmf(RGB(0, 0, 255))) +
        "}{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\wmetafile8\\picw2646\\pich2646"
        "\\picwgoal300\\pichgoal300 " +
        Hex(FilledWmf(RGB(255, 255, 0))) + "}}}{\\pict\\pngblip\\picwgoal300\\pichgoal300 0102}" +
        "{\\pict\\jpegblip\\picwgoal300\\pichgoal300 " + Hex(std::string(jpeg.begin(), jpeg.end())) + "}}";
    ASSERT_TRUE(StreamInString(target, SF_RTF, rtf));
    IRichEditOle* ole = target.GetIRichEditOle();
    // The loop below indexes six objects, so a different count must stop the test here.
    ASSERT_EQ(ole->GetObjectCount(), 6);
    // The fifth cannot be decoded and shows a placeholder; the photograph's green may be
    // shifted a little by its compression.
    const COLORREF expected[] = {RGB(255, 0, 0),   RGB(0, 255, 0),     RGB(0, 0, 255),
                                 RGB(255, 255, 0), RGB(240, 240, 240), RGB(0, 255, 0)};
    CDC screen;
    ASSERT_TRUE(screen.CreateIC(u"DISPLAY"));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        REOBJECT object;
        ASSERT_EQ(ole->GetObject(i, &object, REO_GETOBJ_POLEOBJ), S_OK);
        IViewObject* view = nullptr;
        // The view is a reference of its own, so the object's can be released at once and the
        // view's after drawing.
        ASSERT_EQ(object.poleobj->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        object.poleobj->Release();
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        CBitmap bitmap;
        // A new memory DC holds a one-pixel monochrome bitmap, so a colour bitmap compatible with
        // the screen has to be selected before drawing.
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 20, 20));
        dc.SelectObject(&bitmap);
        const RECT box{0, 0, 20, 20};
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, dc.GetSafeHdc(), &box), S_OK);
        view->Release();
        const COLORREF seen = dc.GetPixel(10, 4);
        // Red, green and blue sit at shifts 0, 8 and 16 and are compared one by one; each may be
        // off by up to 6, so 249 still passes for 255.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((seen >> shift) & 0xFF, (expected[i] >> shift) & 0xFF, 6) << std::hex << seen;
    }
    ole->Release();
}

TEST_F(RichEditControl, NotificationsReachTheParentAsTheEventMaskLets) {
    // A reference to the host's own list, so clearing it here makes the host start afresh.
    std::vector<ControlHost::Notice>& seen = host.notices;
    seen.clear();
    target.ReplaceSel(u"quiet");
    // The event mask starts at 0, so an edit reports nothing until a mask is set.
    EXPECT_TRUE(seen.empty());

    // Setting a mask returns the previous one, here the initial 0.
    EXPECT_EQ(target.SetEventMask(ENM_CHANGE | ENM_SELCHANGE), 0u);
    EXPECT_EQ(target.GetEventMask(), ENM_CHANGE | ENM_SELCHANGE);
    target.ReplaceSel(u" words");
    // Searches the whole list, because one replacement may report a selection change besides the
    // text change, in either order.
    auto changed = [&] {
        return std::any_of(seen.begin(), seen.end(),
                           [](const ControlHost::Notice& n) { return n.code == EN_CHANGE; });
    };
    EXPECT_TRUE(changed());
    EXPECT_EQ(seen.back().id, 2u);
    seen.clear();
    // The text is now "quiet words", so this selects "quiet". More than one character is selected,
    // which adds SEL_MULTICHAR to SEL_TEXT.
    target.SetSel(0, 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, EN_SELCHANGE);
    EXPECT_EQ(seen[0].chrg.cpMax, 5);
    EXPECT_EQ(seen[0].seltyp, SEL_TEXT | SEL_MULTICHAR);

    // Streaming a page in is not an edit.
    seen.clear();
    // The earlier replacements could have been undone and had marked the text as modified; loading
    // a stream must clear both.
    ASSERT_TRUE(StreamInString(target, SF_TEXT, "loaded"));
    EXPECT_FALSE(changed());
    EXPECT_FALSE(target.GetModify());
    EXPECT_FALSE(target.CanUndo());
}

TEST_F(RichEditControl, TheFormatRectangleReadsBackAsItWasSet) {
    // Owners inset the text by reading the rectangle, moving its corner and setting it.
    RECT r;
    target.GetRect(&r);
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    // Each edge moves by a different amount, so swapped or shifted edges would show.
    const RECT inset{r.left + 2, r.top + 3, r.right - 4, r.bottom - 5};
    target.SetRect(inset);
    RECT got;
    target.GetRect(&got);
    EXPECT_EQ(got.left, inset.left);
    EXPECT_EQ(got.top, inset.top);
    EXPECT_EQ(got.right, inset.right);
    EXPECT_EQ(got.bottom, inset.bottom);
    // Setting back exactly what was read must change nothing, or the text would creep a little
    // each time an owner repeats the cycle.
    target.SetRect(got);
    target.GetRect(&r);
    EXPECT_EQ(r.left, got.left);
    EXPECT_EQ(r.bottom, got.bottom);
}

TEST_F(RichEditControl, InterfacesHandedOutHoldReferencesOfTheirOwn) {
    // Each interface asked for is a reference of its own, so releasing it leaves the
    // others usable, and all of them outlive the window.
    IRichEditOle* ole = target.GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    IUnknown* again = nullptr;
    ASSERT_EQ(ole->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    // Release returns the references still left, which lets the test count them without touching
    // the internals.
    EXPECT_EQ(again->Release(), 2u); // the window's and ours
    IOleClientSite* site = nullptr;
    ASSERT_EQ(ole->GetClientSite(&site), S_OK);
    ASSERT_EQ(site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again->Release(), 2u);

    ASSERT_TRUE(StreamInString(target, SF_RTF, "{\\rtf1 a{\\pict\\pngblip 00}}"));
    EXPECT_EQ(ole->GetObjectCount(), 1);
    target.DestroyWindow();
    EXPECT_EQ(ole->GetObjectCount(), 0);
    // The call must fail without touching `site`, since the next line releases the reference
    // obtained earlier through the same pointer.
    EXPECT_NE(ole->GetClientSite(&site), S_OK);
    // The window dropped its references when it was destroyed, so ours is the last one on each
    // interface and releasing it returns 0.
    EXPECT_EQ(site->Release(), 0u);
    EXPECT_EQ(ole->Release(), 0u);
}

TEST(RichEditWithoutWindow, MessagesDoNothing) {
    ControlHost host;
    CRichEditCtrl ctrl;
    EXPECT_FALSE(ctrl.GetSafeHwnd());
    EXPECT_EQ(ctrl.GetTextLength(), 0);
    EXPECT_EQ(ctrl.GetIRichEditOle(), nullptr);
    // The result is ignored on purpose: what matters is that no text is kept when there is no
    // window.
    StreamInString(ctrl, SF_TEXT, "lost");
    EXPECT_EQ(ctrl.GetTextLength(), 0);
    ASSERT_TRUE(ctrl.Create(0, RECT{0, 0, 10, 10}, &host, 1));
    EXPECT_TRUE(ctrl.GetSafeHwnd());
    // A control that already has a window refuses a second one; once that window is destroyed the
    // handle is empty again.
    EXPECT_FALSE(ctrl.Create(0, RECT{0, 0, 10, 10}, &host, 1));
    EXPECT_TRUE(ctrl.DestroyWindow());
    EXPECT_FALSE(ctrl.GetSafeHwnd());
}

TEST(Storage, ElementsAreNamedAndDestroyed) {
    ILockBytes* bytes = nullptr;
    // The null handle lets the call allocate its own memory, and TRUE has it freed with the last
    // reference.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(
        StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &root),
        S_OK);
    bytes->Release(); // the storage keeps its own reference
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage0", STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &child),
              S_OK);
    IStorage* again = nullptr;
    // The name is taken, so the call fails and `again` holds nothing to release.
    EXPECT_EQ(root->CreateStorage(u"REOLEStorage0", STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &again),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(root->ElementNames(), std::vector<std::u16string>{u"REOLEStorage0"});
    EXPECT_EQ(root->DestroyElement(u"REOLEStorage0"), S_OK);
    EXPECT_EQ(root->DestroyElement(u"REOLEStorage0"), STG_E_FILENOTFOUND);
    EXPECT_TRUE(root->ElementNames().empty());
    child->Release(); // still valid after its element went
    root->Release();

    // Format names ignore case, so both spellings give one number. Registered formats start at
    // 0xC000, clear of the predefined ones such as CF_DIB.
    EXPECT_EQ(RegisterClipboardFormatW(u"Rich Text Format"), RegisterClipboardFormatW(u"rich text format"));
    EXPECT_GE(RegisterClipboardFormatW(u"Rich Text Format"), 0xC000u);
    EXPECT_EQ(GetClipboardFormatName(RegisterClipboardFormatW(u"Rich Text Format")), u"Rich Text Format");
}

} // namespace
