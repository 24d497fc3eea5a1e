// The RTF reader of the rich-edit control, as pasted or loaded text reaches it; what it read
// is written out again. Seeds: RTF the control's own writer wrote (fuzz_seeds).
#include "tests/common/RichEditSupport.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    // One control for the whole run: making a window per input would be most of the time.
    static ControlHost* host = new ControlHost;
    static CRichEditCtrl* ctrl = [] {
        auto* c = new CRichEditCtrl;
        c->Create(ES_MULTILINE, RECT{0, 0, 400, 300}, host, 1);
        return c;
    }();
    StreamInString(*ctrl, SF_RTF, std::string(reinterpret_cast<const char*>(data), size));
    StreamOutString(*ctrl, SF_RTF);
    return 0;
}
