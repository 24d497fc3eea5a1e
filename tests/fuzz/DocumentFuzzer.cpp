// Whole documents through the program's own open and save: the input is a .jsm file, opened
// as the program opens a file the user chose (CVexloraDoc::OnOpenDocument, with every class
// and document part the program registers), and a document that opened is saved back. A
// damaged file must be refused with a message and leave nothing behind; one that opened must
// store again.
#include "app/CVexloraDoc.h"
#include "platform/system/Utf.h"
#include "tests/fuzz/DocumentFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DocumentFuzzStartOnce();
    const std::string input = DocumentFuzzFolder() + "/input.jsm";
    const std::string output = DocumentFuzzFolder() + "/saved.jsm";
    if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        std::fclose(file);
        if (!written)
            return 0;
    } else {
        return 0;
    }
    CVexloraDoc doc;
    doc.m_bAutoDelete = FALSE;
    if (doc.OnOpenDocument(Utf8ToUtf16(input).c_str()))
        doc.OnSaveDocument(Utf8ToUtf16(output).c_str());
    doc.DeleteContents();
    return 0;
}
