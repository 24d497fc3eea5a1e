/*
 * Moves content between a rich edit control and memory, and turns a LOGFONT and a tab step into
 * the control's format records. Streaming goes through callbacks that receive the address of a
 * record on the caller's stack and advance its position until the control is done. Output to a
 * memory file runs the stream twice, first to count the bytes and then to fill a file of that
 * size.
 */
#include "core/CxxRichEdit.h"

#include "core/CxxMemFile.h"

#include <algorithm>
#include <cstring>

namespace {

struct StreamInRecord {
    const BYTE* data;
    UINT size;
    UINT position;
};

struct StreamOutRecord {
    BYTE* buffer;
    UINT capacity;
    UINT position;
};

DWORD StreamInCallback(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    auto* r = reinterpret_cast<StreamInRecord*>(cookie);
    // With 10 bytes and requests of 4, the calls yield 4, 4, 2 and then 0, which tells the control
    // the data has ended. The position never passes size, so the unsigned difference cannot wrap.
    const UINT n = std::min<UINT>(static_cast<UINT>(std::max<LONG>(cb, 0)), r->size - r->position);
    if (n > 0)
        std::memcpy(buffer, r->data + r->position, n);
    r->position += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

// Takes every byte offered, so the control reports the whole stream; the bytes beyond the
// buffer's capacity are dropped.
DWORD StreamOutCallback(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    auto* r = reinterpret_cast<StreamOutRecord*>(cookie);
    const UINT offered = static_cast<UINT>(std::max<LONG>(cb, 0));
    if (!r->buffer) {
        r->position += offered;
    } else {
        // With capacity 10 and position 8, an offer of 4 stores 2 bytes yet is reported as 4
        // taken.
        const UINT n = std::min(offered, r->capacity - r->position);
        if (n > 0)
            std::memcpy(r->buffer + r->position, buffer, n);
        r->position += n;
    }
    *pcb = cb;
    return 0;
}

} // namespace

bool InitRichEdit() {
    return true;
}

DWORD FontEffects(const LOGFONT& font) {
    DWORD effects = 0;
    if (font.lfWeight >= 700)
        effects |= CFE_BOLD;
    if (font.lfItalic)
        effects |= CFE_ITALIC;
    if (font.lfUnderline)
        effects |= CFE_UNDERLINE;
    if (font.lfStrikeOut)
        effects |= CFE_STRIKEOUT;
    return effects;
}

void CopyFaceName(const LOGFONT& font, CHARFORMAT2& format) {
    // A face longer than the record holds is cut, so the terminator always fits.
    std::size_t n = 0;
    while (n < LF_FACESIZE - 1 && font.lfFaceName[n])
        ++n;
    std::copy(font.lfFaceName, font.lfFaceName + n, format.szFaceName);
    format.szFaceName[n] = 0;
}

void MakeCharFormat(CHARFORMAT2& format, const LOGFONT& font, LONG heightTwips) {
    format = CHARFORMAT2();
    format.cbSize = sizeof(CHARFORMAT2);
    // The control applies only the attributes named in the mask, so an effect bit left clear
    // switches bold or italic off instead of keeping the old state.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE |
                    CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR;
    format.dwEffects = FontEffects(font);
    format.yHeight = heightTwips;
    format.yOffset = 0;
    format.crTextColor = RGB(0, 0, 0);
    format.crBackColor = RGB(255, 255, 255);
    format.bCharSet = font.lfCharSet;
    format.bPitchAndFamily = font.lfPitchAndFamily;
    CopyFaceName(font, format);
}

int MakeParaFormat(PARAFORMAT2& format, LONG tabStep) {
    format = PARAFORMAT2();
    format.cbSize = sizeof(PARAFORMAT2);
    format.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                    PFM_NUMBERING | PFM_RTLPARA | PFM_OFFSETINDENT;
    format.wAlignment = PFA_LEFT;
    format.cTabCount = MAX_TAB_STOPS;
    // A step of 720 twips puts the stops at 720, 1440, 2160 and so on.
    for (int i = 0; i < MAX_TAB_STOPS; ++i)
        format.rgxTabs[i] = tabStep * (i + 1);
    return MAX_TAB_STOPS;
}

bool RichEditStreamIn(CRichEditCtrl& control, int format, const void* data, UINT count) {
    if (!control.GetSafeHwnd())
        return false;
    StreamInRecord record{static_cast<const BYTE*>(data), data ? count : 0, 0};
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&record);
    stream.pfnCallback = StreamInCallback;
    control.StreamIn(format, stream);
    return stream.dwError == 0;
}

bool RichEditStreamOut(CRichEditCtrl& control, int format, void* buffer, UINT capacity, UINT& count) {
    count = 0;
    if (!control.GetSafeHwnd())
        return false;
    StreamOutRecord record{static_cast<BYTE*>(buffer), buffer ? capacity : 0, 0};
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&record);
    stream.pfnCallback = StreamOutCallback;
    // This is the total the control reports, which can exceed capacity when the buffer was too
    // small; a true result alone does not mean that all bytes were stored.
    count = static_cast<UINT>(control.StreamOut(format, stream));
    return stream.dwError == 0;
}

bool RichEditStreamOutToMemFile(CRichEditCtrl& control, int format, CxxMemFile& file) {
    UINT count = 0;
    if (!RichEditStreamOut(control, format, nullptr, 0, count))
        return false;
    if (!file.SetSize(count))
        return false;
    UINT written = 0;
    // A second pass of another length no longer matches the measured size, so the file is emptied
    // instead of being left partly filled. An empty stream needs no second pass.
    if (count > 0 &&
        (!RichEditStreamOut(control, format, file.GetData(), count, written) || written != count)) {
        file.Clear();
        return false;
    }
    return true;
}
