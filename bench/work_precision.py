#!/usr/bin/env python3
"""Accuracy at equal cost: Nodra at a few RELLTE/ABSLTE settings and ngspice
at a few RELTOL settings on the 9-stage CMOS ring oscillator and the bridge
rectifier of bench/transient_bench. Each simulator's error is taken against
its own run at very tight settings (so model differences between the two do
not count), as the largest deviation of the output voltage on a common time
grid, relative to its swing. Costs are CPU seconds of the whole process.
Few samples are asked for, so that the step control, not the largest step
(stop time / samples), decides the points.

Usage: bench/work_precision.py [BIN_DIR]   (default build/bin)
"""

import os
import resource
import subprocess
import sys
import tempfile

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
WORK = tempfile.mkdtemp(prefix="nodra_wp_")


def ring(stages=9):
    ntl = ["include StdLibrary;", "circuit Ring;",
           "node Gnd = 0, vdd, " + ", ".join(f"n{i}" for i in range(stages)) + ";", "{",
           "  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }"]
    spice = ["* ring", "VD vdd 0 DC 5"]
    for i in range(stages):
        g, d = f"n{(i - 1) % stages}", f"n{i}"
        ntl += [f"  MN{i} = MOSn {{ #G = {g}, #D = {d}, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01 }}",
                f"  MP{i} = MOSp {{ #G = {g}, #D = {d}, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01 }}",
                f"  CL{i} = C {{ #1 = {d}, #2 = Gnd, C = 100f{', V0 = 5' if i == 0 else ''} }}"]
        spice += [f"MN{i} {d} {g} 0 0 nm W=100u L=100u", f"MP{i} {d} {g} vdd vdd pm W=100u L=100u",
                  f"CL{i} {d} 0 100f{' IC=5' if i == 0 else ''}"]
    ntl.append("}")
    spice += [".model nm NMOS(LEVEL=1 VTO=1 KP=20u LAMBDA=0.01)",
              ".model pm PMOS(LEVEL=1 VTO=-1 KP=20u LAMBDA=0.01)"]
    return dict(name="ring oscillator", ntl="\n".join(ntl) + "\n", spice="\n".join(spice) + "\n",
                out="n4", stop=200e-9, samples=200, rest=True, swing=5.0)


def rectifier():
    ntl = """include StdLibrary;
circuit Bridge;
node Gnd = 0, a, b, p;
{
  V1 = Vsin { #1 = a, #2 = b, DC = 0, AC = 10, FREQ = 50 }
  D1 = D { #A = a, #K = p }
  D2 = D { #A = b, #K = p }
  D3 = D { #A = Gnd, #K = a }
  D4 = D { #A = Gnd, #K = b }
  C1 = C { #1 = p, #2 = Gnd, C = 100u }
  R1 = R { #1 = p, #2 = Gnd, R = 1k }
}
"""
    spice = ("* bridge\nV1 a b SIN(0 10 50)\nD1 a p dm\nD2 b p dm\nD3 0 a dm\nD4 0 b dm\nC1 p 0 100u\nR1 p 0 1k\n"
             ".model dm D(IS=1e-12 RS=10 N=1 TT=1e-10 CJO=2e-12 VJ=0.6 M=0.5 EG=1.11 XTI=3 FC=0.5 BV=100 IBV=1e-3)\n")
    return dict(name="bridge rectifier", ntl=ntl, spice=spice, out="p", stop=0.1, samples=100, rest=False, swing=10.0)


def cpu_run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def read_table(path, skip):
    rows = []
    with open(path) as f:
        for line in f.readlines()[skip:]:
            parts = line.replace(",", " ").split()
            try:
                rows.append((float(parts[0]), float(parts[1])))
            except (ValueError, IndexError):
                pass
    return rows


def nodra(c, relate=None, abslte=None):
    ntl = os.path.join(WORK, "deck.ntl")
    with open(ntl, "w") as f:
        f.write(c["ntl"])
    out = os.path.join(WORK, "nodra.txt")
    sets = "".join(f" --set {k}={v}" for k, v in (("RELLTE", relate), ("ABSLTE", abslte)) if v is not None)
    cmd = (f"{BIN}/nodra-cli tran {ntl} 0 {c['stop']} {c['samples']}{' --zero-start' if c['rest'] else ''}"
           f" --quiet -f {c['out']}:V{sets} -o {out}")
    t = cpu_run(cmd)
    return t, read_table(out, 2)


def ngspice(c, reltol):
    cir = os.path.join(WORK, "deck.cir")
    out = os.path.join(WORK, "spice.txt")
    with open(cir, "w") as f:
        f.write(c["spice"] + f".options reltol={reltol}\n.tran {c['stop'] / c['samples']} {c['stop']}"
                f"{' uic' if c['rest'] else ''}\n.control\nrun\nwrdata {out} v({c['out']})\n.endc\n.end\n")
    t = cpu_run(f"ngspice -b {cir}")
    return t, read_table(out, 0)


def at(rows, t):
    lo, hi = 0, len(rows) - 1
    if t <= rows[0][0]:
        return rows[0][1]
    if t >= rows[hi][0]:
        return rows[hi][1]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if rows[mid][0] <= t:
            lo = mid
        else:
            hi = mid
    (t0, v0), (t1, v1) = rows[lo], rows[hi]
    return v0 if t1 == t0 else v0 + (v1 - v0) * (t - t0) / (t1 - t0)


def error(rows, ref, c):
    grid = [c["stop"] * k / 4000 for k in range(4001)]
    return max(abs(at(rows, t) - at(ref, t)) for t in grid) / c["swing"]


def main():
    for c in (ring(), rectifier()):
        print(f"\n{c['name']} (0..{c['stop']:g} s, {c['samples']} samples), error of v({c['out']}) / swing")
        _, nref = nodra(c, 1e-6, 1e-15)
        _, sref = ngspice(c, 1e-6)
        print(f"  references differ by {error(nref, sref, c):.2e} (the models, not the step control)")
        print(f"  {'simulator':9} {'setting':24} {'CPU s':>7} {'points':>7} {'error':>9}")
        for relate, abslte in ((1e-2, None), (3e-3, None), (1e-3, None), (3e-4, None), (1e-4, None),
                               (1e-3, 1e-6), (1e-2, 1e-6)):
            t, rows = nodra(c, relate, abslte)
            label = f"RELLTE={relate:g}" + (f" ABSLTE={abslte:g}" if abslte else "") + \
                    (" (default)" if relate == 1e-3 and abslte is None else "")
            print(f"  {'Nodra':9} {label:24} {t:7.3f} {len(rows):7d} {error(rows, nref, c):9.2e}")
        for reltol in (1e-2, 1e-3, 1e-4):
            t, rows = ngspice(c, reltol)
            label = f"RELTOL={reltol:g}" + (" (default)" if reltol == 1e-3 else "")
            print(f"  {'ngspice':9} {label:24} {t:7.3f} {len(rows):7d} {error(rows, sref, c):9.2e}")


if __name__ == "__main__":
    main()
