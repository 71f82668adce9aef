#!/usr/bin/python3
"""Draws a telemetry file of the game (skidline --telemetry drive.csv) as one page of plots.

    tools/plot_telemetry.py drive.csv            # writes drive.png beside it
    tools/plot_telemetry.py drive.csv -o page.png --title "Level 3, rally hatch"

The page has, against game time: speed and engine speed; gear; the pedals, hand brake and boost;
steering and drift angle; each wheel's forward and sideways slip; each wheel's load; each
wheel's tyre temperature; and the surface under each wheel as coloured bands.
"""
import argparse
import csv
import os
import sys

try:
    import matplotlib
except ModuleNotFoundError:
    # The set-up installs the system's plotting library; another Python found first on the
    # path (a per-user one) does not see it, so the system's interpreter draws instead.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
        os.execv(system_python, [system_python, os.path.abspath(__file__)] + sys.argv[1:])
    raise SystemExit("matplotlib is missing: run tools/setup.sh")

matplotlib.use("Agg")  # no display needed
import matplotlib.patches  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402

WHEELS = 4


def read(path):
    """The file's columns by name: numbers as floats, surfaces as texts."""
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        rows = list(reader)
        names = reader.fieldnames or []
    if not rows:
        raise SystemExit(f"{path}: no rows (was a player's car driven?)")
    missing = [n for n in ("time", "speed", "rpm", "gear") if n not in names]
    if missing:
        raise SystemExit(f"{path}: not a telemetry file (no column {', '.join(missing)})")
    columns = {}
    for name in names:
        if name.endswith("_surface"):
            columns[name] = [r[name] for r in rows]
            continue
        values = []
        for line, r in enumerate(rows, start=2):
            cell = r[name]
            try:
                values.append(float(cell) if cell != "" else float("nan"))
            except ValueError:
                raise SystemExit(f"{path}: line {line}: {name} is not a number: {cell!r}")
        columns[name] = values
    return columns


def wheels_present(c):
    return [w for w in range(WHEELS) if any(v == v for v in c[f"w{w}_load"])]


def plot(c, out, title):
    t = c["time"]
    present = wheels_present(c)
    colours = ["tab:blue", "tab:orange", "tab:green", "tab:red"]
    fig, axes = plt.subplots(8, 1, figsize=(11, 22), sharex=True)
    fig.suptitle(title, fontsize=14)

    ax = axes[0]
    ax.plot(t, [v * 3.6 for v in c["speed"]], color="tab:blue", label="speed (km/h)")
    ax.set_ylabel("km/h")
    ax2 = ax.twinx()
    ax2.plot(t, c["rpm"], color="tab:orange", label="engine (rpm)", linewidth=0.9)
    ax2.set_ylabel("rpm")
    ax.legend(loc="upper left")
    ax2.legend(loc="upper right")
    ax.set_title("Speed and engine speed")

    ax = axes[1]
    ax.step(t, c["gear"], where="post", color="tab:purple")
    ax.set_ylabel("gear")
    ax.set_title("Gear (-1 reverse, 0 neutral)")

    ax = axes[2]
    ax.plot(t, c["throttle"], label="throttle")
    ax.plot(t, c["brake"], label="brake")
    ax.fill_between(t, 0, c["handBrake"], step="post", alpha=0.25, color="tab:red", label="hand brake")
    ax.fill_between(t, 0, [v * 0.5 for v in c["boost"]], step="post", alpha=0.35, color="tab:green", label="boost")
    ax.set_ylim(-0.05, 1.05)
    ax.legend(loc="upper right", ncol=4)
    ax.set_title("Pedals, hand brake and boost")

    ax = axes[3]
    ax.plot(t, c["steering"], label="steering")
    ax.plot(t, c["driftAngle"], label="drift angle")
    ax.axhline(0, color="grey", linewidth=0.5)
    ax.set_ylabel("degrees")
    ax.legend(loc="upper right")
    ax.set_title("Steering and drift angle (positive to the right)")

    ax = axes[4]
    for w in present:
        ax.plot(t, c[f"w{w}_forwardSlip"], color=colours[w], linewidth=0.9, label=f"wheel {w} forward")
        ax.plot(t, c[f"w{w}_sidewaysSlip"], color=colours[w], linewidth=0.9, linestyle="--",
                label=f"wheel {w} sideways")
    ax.axhline(0, color="grey", linewidth=0.5)
    ax.legend(loc="upper right", ncol=4, fontsize=8)
    ax.set_title("Tyre slip (solid forward, dashed sideways)")

    ax = axes[5]
    for w in present:
        ax.plot(t, c[f"w{w}_load"], color=colours[w], label=f"wheel {w}")
    ax.set_ylabel("N")
    ax.legend(loc="upper right", ncol=4)
    ax.set_title("Wheel load")

    ax = axes[6]
    for w in present:
        ax.plot(t, c[f"w{w}_temperature"], color=colours[w], label=f"wheel {w}")
    ax.set_ylim(-0.05, 1.05)
    ax.legend(loc="upper right", ncol=4)
    ax.set_title("Tyre temperature (0 cold, 1 hot)")

    ax = axes[7]
    surfaces = sorted({s for w in present for s in c[f"w{w}_surface"] if s})
    palette = plt.get_cmap("tab10")
    shade = {s: palette(i % 10) for i, s in enumerate(surfaces)}
    step = (t[-1] - t[0]) / max(1, len(t) - 1) if len(t) > 1 else 0.02
    for row, w in enumerate(present):
        start = 0
        names = c[f"w{w}_surface"]
        for i in range(1, len(t) + 1):
            if i == len(t) or names[i] != names[start]:
                if names[start]:
                    ax.broken_barh([(t[start], t[i - 1] - t[start] + step)], (row - 0.4, 0.8),
                                   color=shade[names[start]])
                start = i
    ax.set_yticks(range(len(present)))
    ax.set_yticklabels([f"wheel {w}" for w in present])
    handles = [matplotlib.patches.Patch(color=shade[s], label=s) for s in surfaces]
    if handles:
        ax.legend(handles=handles, loc="upper right", ncol=min(5, len(handles)))
    ax.set_title("Surface under each wheel (blank: in the air)")
    ax.set_xlabel("game time (s)")

    for ax in axes:
        ax.grid(True, alpha=0.3)
    fig.tight_layout(rect=(0, 0, 1, 0.98))
    fig.savefig(out, dpi=90)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description="Plot a Skidline telemetry file as one page (PNG).")
    parser.add_argument("csv", help="the file written by skidline --telemetry")
    parser.add_argument("-o", "--output", help="the PNG to write (default: the CSV's name with .png)")
    parser.add_argument("--title", help="the page's title (default: the file's name)")
    args = parser.parse_args()
    out = args.output or os.path.splitext(args.csv)[0] + ".png"
    try:
        columns = read(args.csv)
    except OSError as error:
        raise SystemExit(f"{args.csv}: {error.strerror}")
    plot(columns, out, args.title or os.path.basename(args.csv))
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
