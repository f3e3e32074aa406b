#!/usr/bin/python3
"""Runs the asset generator into a fresh folder and compares every file,
byte for byte, with what the build generated: the output must not depend
on the run (time stamps, unseeded randomness, tool versions that differ
between runs).

Usage: same_twice.py GEN_ASSETS.py PROGRAM_DIR
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def files(root):
    out = set()
    for folder, _, names in os.walk(root):
        out.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    generator, built = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run(['/usr/bin/python3', '-B', generator, fresh], check=True)
        made = files(fresh)
        missing = [f for f in made if not os.path.isfile(os.path.join(built, f))]
        differ = [f for f in sorted(made - set(missing))
                  if not filecmp.cmp(os.path.join(fresh, f), os.path.join(built, f), shallow=False)]
        for f in missing:
            print('not in the build:', f)
        for f in differ:
            print('differs:', f)
        print(f'{len(made)} files compared')
        return 1 if missing or differ else 0


if __name__ == '__main__':
    sys.exit(main())
