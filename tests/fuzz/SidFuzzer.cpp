// The delimited-text reader of data tables (CSV and tab-separated files and pasted text);
// a table it reads is written out again. Seeds: tables the writer wrote (fuzz_seeds).
#include "core/CxxSID.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    const std::u16string text = FuzzText(data, size);
    for (const char16_t* separator : {u",", u"\t", u";"}) {
        CxxSID sid;
        CxxTStringStream in(text);
        if (sid.ReadTable(in, CxxTString(separator))) {
            CxxTStringStream out;
            sid.WriteRows(out, CxxTString(separator), CxxTString(u"\r\n"), true);
        }
    }
    return 0;
}
