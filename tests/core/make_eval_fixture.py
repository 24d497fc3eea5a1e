#!/usr/bin/env python3
"""Writes random arithmetic expressions in the formula syntax with their values as
Python's own float arithmetic computes them, for the evaluator's differential test.

The formula syntax differs from Python's: '^' is left-associative (2^3^2 is 64) and a
sign in front of a power negates the whole power (-2^2 is -4), while a sign right after
'^' belongs to the exponent (2^-1 is 0.5). Expressions are generated as trees, printed in
the formula syntax with brackets only where that syntax needs them, and computed from the
tree, so the parser has to get precedence and associativity right to agree.

Run from the repository root:  python3 tests/core/make_eval_fixture.py
Each line of the fixture: the expression, a TAB, and the value as repr() writes it, or
"fail" when Python cannot compute it (division by zero, overflow, a complex power).
"""
import math
import random
import sys

SEED = 20240611
COUNT = 3000
OUT = "tests/core/data/eval_random.txt"

SUM, TERM, UNARY, POWER, PRIMARY = 1, 2, 3, 4, 5


class Fail(Exception):
    pass


def number(rng):
    choice = rng.random()
    if choice < 0.6:
        return str(rng.randint(0, 9))
    if choice < 0.85:
        return "%d.%d" % (rng.randint(0, 9), rng.randint(0, 99))
    return str(rng.randint(10, 99))


def tree(rng, depth):
    if depth <= 0 or rng.random() < 0.25:
        return ("num", number(rng))
    r = rng.random()
    if r < 0.12:
        return ("neg", tree(rng, depth - 1))
    if r < 0.22:
        # Small exponents keep most powers finite.
        return ("^", tree(rng, depth - 1), ("num", str(rng.randint(0, 3))) if rng.random() < 0.6
                else tree(rng, depth - 2))
    op = rng.choice("+-*/")
    return (op, tree(rng, depth - 1), tree(rng, depth - 1))


def level(node):
    kind = node[0]
    if kind == "num":
        return PRIMARY
    if kind == "neg":
        return UNARY
    if kind == "^":
        return POWER
    if kind in "+-":
        return SUM
    return TERM


def text(node, need, exponent=False):
    """The node in formula syntax, bracketed when its level is below `need`."""
    kind = node[0]
    if kind == "num":
        return node[1]
    if kind == "neg" and exponent and level(node[1]) == PRIMARY:
        # After '^' a sign belongs to the primary that follows it.
        return "-" + text(node[1], PRIMARY)
    if kind == "neg":
        s = "-" + text(node[1], POWER)
    elif kind == "^":
        s = text(node[1], POWER) + "^" + text(node[2], PRIMARY, exponent=True)
    elif kind in "+-":
        s = text(node[1], SUM) + " " + kind + " " + text(node[2], TERM)
    else:
        s = text(node[1], TERM) + " " + kind + " " + text(node[2], UNARY)
    if level(node) < need:
        return "(" + s + ")"
    return s


def value(node):
    kind = node[0]
    if kind == "num":
        return float(node[1])
    if kind == "neg":
        return -value(node[1])
    a = value(node[1])
    b = value(node[2])
    try:
        if kind == "+":
            r = a + b
        elif kind == "-":
            r = a - b
        elif kind == "*":
            r = a * b
        elif kind == "/":
            r = a / b
        else:
            r = a ** b
    except (ZeroDivisionError, OverflowError):
        raise Fail()
    if isinstance(r, complex) or math.isinf(r) or math.isnan(r):
        raise Fail()
    return r


def main():
    rng = random.Random(SEED)
    lines = []
    while len(lines) < COUNT:
        node = tree(rng, rng.randint(1, 6))
        try:
            result = repr(value(node))
        except Fail:
            result = "fail"
        lines.append(text(node, SUM) + "\t" + result)
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d expressions to %s" % (len(lines), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
