"""Writing the level scenes a generator lays out, or checking that the checked-in ones match."""
import os
import sys


def write_or_check(scenes, root, script):
    """scenes: the scene files' texts by path. With --check on the command line nothing is
    written and the files that differ are named; otherwise every file is written. Returns the
    exit status: 1 when a checked file is out of date."""
    check = "--check" in sys.argv[1:]
    stale = []
    for path, text in scenes.items():
        if check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(os.path.basename(path))
        else:
            with open(path, "w") as f:
                f.write(text)
            print("wrote", os.path.relpath(path, root))
    if stale:
        print(f"out of date (run python3 {script}):", ", ".join(stale))
        return 1
    return 0
