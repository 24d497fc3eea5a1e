// The formula parser and evaluator, as a typed or loaded formula reaches them; a parsed
// formula is also shown again and rebuilt from its tokens. Seeds: formulas (fuzz_seeds).
#include "core/CxxEval.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    CxxEval eval;
    eval.SetText(CxxTString(FuzzText(data, size)));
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
