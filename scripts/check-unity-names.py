#!/usr/bin/env python3
"""Fails when two sources of one target define the same file-local name.

The unity build compiles a target's sources in batches, one translation unit per batch, so
two sources that each define a helper in an anonymous namespace, a `static` function or a
namespace-scope `constexpr` of the same name stop compiling once they meet in one batch. The
batches differ between our builds (a source with options for one compiler only is compiled
alone by that compiler), so a clash may show in one build only; this check therefore looks at
every pair of sources of a target, not at the batches of the build at hand.

    check-unity-names.py BUILD_DIR

reads BUILD_DIR/upex-unity-sources.txt (written by CMake: "<target> <source>" per line).
Functions clash only with the same parameter types (an overload is harmless); aliases and
macros when they are given two meanings; types and variables by name.
"""
import collections
import os
import re
import sys

KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "const",
    "constexpr", "consteval", "constinit", "decltype", "double", "float", "inline", "int",
    "long", "noexcept", "operator", "return", "short", "signed", "sizeof", "static",
    "static_assert", "thread_local", "unsigned", "void", "volatile", "wchar_t", "extern",
    "template", "typename", "using", "namespace", "struct", "class", "union", "enum",
    "typedef", "friend", "virtual", "explicit", "mutable", "register", "if", "for", "while",
    "switch", "do", "override", "final", "requires", "concept",
}
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
# Comments, string and character literals (raw strings included) are blanked before tokenising.
LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
    re.S)


def blank(match):
    text = match.group(0)
    if text.startswith("/"):
        return " " + "\n" * text.count("\n")
    return '""' + "\n" * text.count("\n")


def split_preprocessor(text):
    """The code without its directives, and the macros it defines ({name: body})."""
    code, macros = [], {}
    lines = text.replace("\\\n", " ").split("\n")
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("#"):
            m = re.match(r"#\s*define\s+(\w+)(.*)", stripped)
            if m:
                macros[m.group(1)] = " ".join(m.group(2).split())
            m = re.match(r"#\s*undef\s+(\w+)", stripped)
            if m:
                macros.pop(m.group(1), None)
            code.append("")
        else:
            code.append(line)
    return "\n".join(code), macros


def skip_angles(tokens, i):
    """Index after the template argument list that starts at tokens[i] == '<'."""
    depth = 0
    while i < len(tokens):
        t = tokens[i]
        if t in "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in "({[":
            i = skip_group(tokens, i)
            continue
        elif t in ";{":
            return i
        i += 1
    return i


def skip_group(tokens, i):
    """Index after the bracketed group that starts at tokens[i]."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[tokens[i]]]
    i += 1
    while i < len(tokens) and stack:
        t = tokens[i]
        if t in pairs:
            stack.append(pairs[t])
        elif t == stack[-1]:
            stack.pop()
        i += 1
    return i


def parameter_types(tokens):
    """The parameter list without names and default values: 'int, const Foo &'."""
    params, current, depth = [], [], 0
    for t in tokens:
        if t in "(<[{":
            depth += 1
        elif t in ")>]}":
            depth -= 1
        if t == "," and depth == 0:
            params.append(current)
            current = []
        else:
            current.append(t)
    if current:
        params.append(current)
    types = []
    for p in params:
        if "=" in p:
            p = p[: p.index("=")]
        if len(p) > 1 and re.match(r"[A-Za-z_]\w*$", p[-1]) and p[-1] not in KEYWORDS and p[-2] != "::":
            p = p[:-1]
        types.append(" ".join(p))
    return ", ".join(types)


def declaration(tokens, local):
    """(kind, name, signature) of the file-local name a namespace-scope statement defines."""
    i = 0
    while i < len(tokens) and tokens[i] == "template":
        i = skip_angles(tokens, i + 1)
    head = tokens[i:]
    if not head:
        return None
    if head[0] in ("struct", "class", "union", "enum"):
        rest = head[1:]
        if rest and rest[0] in ("class", "struct"):
            rest = rest[1:]
        while rest and rest[0] in ("alignas", "[["):
            rest = rest[skip_group(rest, 1):] if len(rest) > 1 and rest[1] == "(" else rest[1:]
        if len(rest) >= 2 and re.match(r"[A-Za-z_]\w*$", rest[0]) and rest[1] in ("{", ":", "final"):
            return ("type", rest[0], "") if local else None
        return None
    if head[0] == "using":
        # The same alias declared twice is allowed; only two meanings clash.
        if len(head) >= 3 and head[2] == "=" and local:
            return ("alias", head[1], " ".join(head[3:-1]))
        return None
    if head[0] in ("typedef", "namespace", "static_assert", "extern", "friend") or head[0] == "[[":
        return None
    is_static = "static" in head
    j = 0
    while j < len(head):
        t = head[j]
        if t == "<":
            j = skip_angles(head, j)
            continue
        if t in ("(", "=", "{", "[", ";"):
            break
        j += 1
    if j == 0 or j >= len(head) or not re.match(r"[A-Za-z_]\w*$", head[j - 1]):
        return None
    name = head[j - 1]
    if name in KEYWORDS or (j >= 2 and head[j - 2] in ("::", "operator", "~")):
        return None
    if head[j] == "(":
        end = skip_group(head, j)
        # A function is defined when its body follows; a call to a macro at namespace scope
        # (TEST, Q_...) reads like one and is skipped by its upper-case name.
        if end < len(head) and head[-1] == "{" and (local or is_static) and not name.isupper():
            return ("function", name, parameter_types(head[j + 1 : end - 1]))
        return None  # a declaration, or an object constructed with arguments
    # A variable defined twice in one namespace clashes whatever its linkage (with external
    # linkage the link fails already); an inline one may be defined in every source.
    if "inline" in head:
        return None
    return ("variable", name, "")


def file_local_names(path):
    """{(kind, name, signature)} defined with internal linkage in one source, and its macros."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = LITERAL.sub(blank, text)
    code, macros = split_preprocessor(text)
    tokens = TOKEN.findall(code)
    found = set()
    # The scopes around the current token: ("anon", ""), ("ns", name) or ("extern", ""); a
    # class, function or initialiser body is skipped whole. Names in two sources clash only in
    # the same namespace, so each is kept with the path of the namespaces around it.
    scopes = []
    statement = []

    def keep(decl):
        if decl:
            where = "::".join(n for kind, n in scopes if kind == "ns")
            found.add((decl[0], f"{where}::{decl[1]}" if where else decl[1], decl[2]))

    i = 0
    while i < len(tokens):
        t = tokens[i]
        local = any(kind == "anon" for kind, _ in scopes)
        if t == "{":
            if statement and statement[0] == "namespace":
                # namespace {, namespace a {, namespace a::b {
                names = [n for n in statement[1:] if n != "::" and n != "inline"]
                if names:
                    scopes.extend(("ns", n) for n in names)
                    scopes.append(("group", str(len(names))))
                else:
                    scopes.append(("anon", ""))
                statement = []
                i += 1
                continue
            if statement == ["extern", '""']:
                scopes.append(("extern", ""))
                statement = []
                i += 1
                continue
            decl = declaration(statement + ["{"], local)
            keep(decl)
            # A brace-initialised variable ends at its ';', a class or function at '}'.
            end = skip_group(tokens, i)
            if end < len(tokens) and tokens[end] == ";" or (decl and decl[0] == "variable"):
                while end < len(tokens) and tokens[end] != ";":
                    end += 1
                end += 1
            statement = []
            i = end
            continue
        elif t == "}":
            if scopes:
                kind, count = scopes.pop()
                if kind == "group":
                    del scopes[len(scopes) - int(count):]
            statement = []
        elif t == ";":
            decl = declaration(statement + [";"], local)
            if decl and decl[0] != "function":
                keep(decl)
            statement = []
        else:
            statement.append(t)
        i += 1
    return found, macros


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
        return 2
    listing = os.path.join(sys.argv[1], "upex-unity-sources.txt")
    by_target = collections.defaultdict(list)
    with open(listing, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                target, path = line.rstrip("\n").split(" ", 1)
                by_target[target].append(path)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    cache = {}
    clashes = []
    for target, paths in sorted(by_target.items()):
        owners = collections.defaultdict(set)
        macro_bodies = collections.defaultdict(dict)
        for path in paths:
            if path not in cache:
                cache[path] = file_local_names(path)
            names, macros = cache[path]
            for key in names:
                owners[key].add(path)
            for name, body in macros.items():
                macro_bodies[name][path] = body
        meanings = collections.defaultdict(set)
        for kind, name, signature in owners:
            if kind == "alias":
                meanings[name].add(signature)
        for (kind, name, signature), files in sorted(owners.items()):
            if kind == "alias":
                if len(meanings[name]) > 1:
                    clashes.append((target, f"alias {name} = {signature}", files))
            elif len(files) > 1:
                shown = f"{name}({signature})" if kind == "function" else name
                clashes.append((target, f"{kind} {shown}", files))
        for name, bodies in sorted(macro_bodies.items()):
            if len(bodies) > 1 and len(set(bodies.values())) > 1:
                clashes.append((target, f"macro {name}", set(bodies)))
    if clashes:
        print("check-unity-names: file-local names defined in two sources of one target; they")
        print("break the unity build once the sources share a batch (rename one, or share it from")
        print("one header):")
        for target, what, files in clashes:
            print(f"  {target}: {what} in " + ", ".join(sorted(os.path.relpath(p, root) for p in files)))
        return 1
    print(f"check-unity-names: {len(cache)} sources of {len(by_target)} targets, no clash")
    return 0


if __name__ == "__main__":
    sys.exit(main())
