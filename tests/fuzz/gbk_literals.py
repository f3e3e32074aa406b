#!/usr/bin/python3
"""Copies C++ sources into a mirror tree with every non-ASCII narrow literal
written as GBK byte escapes, for compilers without -fexec-charset.

    gbk_literals.py ROOT MIRROR FILE...

The program's texts are GBK bytes: GCC writes them so from UTF-8 sources
with -fexec-charset=GB18030. clang writes narrow literals as UTF-8 only, so
the copies it compiles spell the same bytes as octal escapes (three digits,
which no following character can extend). Comments, prefixed literals
(u8, u, U, L), raw strings and the arguments of QStringLiteral (which
pastes the u prefix on) are left as they are. Only files that change
are rewritten, so make-like rebuilds stay cheap.
"""
import os
import sys


def escape_literal(body):
    out = []
    for ch in body:
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            out.extend("\\%03o" % b for b in ch.encode("gb18030"))
    return "".join(out)


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            # The literal's prefix: identifier characters just before it.
            prefix = ""
            p = i - 1
            while p >= 0 and (text[p].isalnum() or text[p] == "_"):
                prefix = text[p] + prefix
                p -= 1
            raw = c == '"' and prefix.endswith("R")
            if raw:
                close_delim = text.find("(", i)
                delim = text[i + 1:close_delim]
                end = text.find(")" + delim + '"', close_delim)
                j = n if end < 0 else end + len(delim) + 2
                out.append(text[i:j])
                i = j
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            body = text[i + 1:j]
            narrow = prefix in ("", "R") or not prefix[-1:] in ("8", "u", "U", "L")
            if "".join(out).rstrip().endswith("QStringLiteral("):
                narrow = False
            if narrow and any(ord(ch) >= 0x80 for ch in body):
                body = escape_literal(body)
            out.append(c + body + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main():
    root, mirror, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    changed = []
    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        new = convert(text)
        dest = os.path.join(mirror, rel)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        try:
            with open(dest, encoding="utf-8") as f:
                if f.read() == new:
                    continue
        except OSError:
            pass
        with open(dest, "w", encoding="utf-8") as f:
            f.write(new)
        if new != text:
            changed.append(rel)
    for rel in changed:
        print(rel)


if __name__ == "__main__":
    main()
