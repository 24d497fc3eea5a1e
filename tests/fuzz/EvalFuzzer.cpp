// The formula parser and evaluator, as a typed or loaded formula reaches them; a parsed
// formula is also shown again and rebuilt from its tokens. The same text is read as a
// placeholder of a model object ("_<position>_"), as formula texts of stored documents are.
// Seeds: formulas (fuzz_seeds).
#include "core/CxxEval.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    const CxxTString text(FuzzText(data, size));
    const int position = CjeReadPlaceholderPosition(text);
    if (position < -1 || position > 100000000)
        std::abort();
    CxxEval eval;
    eval.SetText(text);
    if (!eval.ParseText())
        return 0;
    double value = 0;
    eval.Evaluate(value);
    CxxTString shown;
    eval.JoinTokenTexts(shown);
    if (eval.ParseTokens())
        eval.Evaluate(value);
    return 0;
}
