#!/usr/bin/python3
"""Nodal analysis of the passive tone stack and its extended networks (numpy).

One request per line, one answer line "key value value ..." each:

  KEY NETWORK NV v*NV NF f*NF
      20*log10 |H(j 2 pi f)| at the frequencies f. NETWORK and its values:
        volume  Rs Rt1 C1 R1 Rt2 C2 Rb C3 Rm Rv1 Rv2 Cb RL   (U * V(X))
        shunt   Rs Rt1 C1 R1 Rt2 C2 Rb C3 Rm Rser Csh Rsh RL (V(X))
        midcap  Rs Rt1 C1 R1 Rt2 C2 Rb C3 Rm Cm RL           (V(O))

The source drives node A through Rs; the stack: C1 A-T, Rt1 T-O, Rt2 O-B,
R1 A-S, C2 S-B, Rb B-M, C3 S-M, Rm M-ground.
"""
import sys

import numpy as np


def solve(elements, nodes, s, rs):
    index = {n: i for i, n in enumerate(nodes)}
    y = np.zeros((len(nodes), len(nodes)), dtype=complex)
    i = np.zeros(len(nodes), dtype=complex)

    def admit(a, b, g):
        for n in (a, b):
            if n != 'gnd':
                y[index[n], index[n]] += g
        if a != 'gnd' and b != 'gnd':
            y[index[a], index[b]] -= g
            y[index[b], index[a]] -= g

    admit('A', 'gnd', 1.0 / rs)
    i[index['A']] += 1.0 / rs  # 1 V behind Rs
    for kind, a, b, v in elements:
        if kind == 'R':
            admit(a, b, 1.0 / v)
        elif v > 0.0:
            admit(a, b, s * v)
    x = np.linalg.solve(y, i)
    return {n: x[index[n]] for n in nodes}


def stack(v):
    rs, rt1, c1, r1, rt2, c2, rb, c3, rm = v[:9]
    return rs, [('C', 'A', 'T', c1), ('R', 'T', 'O', rt1), ('R', 'O', 'B', rt2), ('R', 'A', 'S', r1),
                ('C', 'S', 'B', c2), ('R', 'B', 'M', rb), ('C', 'S', 'M', c3), ('R', 'M', 'gnd', rm)]


def response(network, v, f):
    rs, elements = stack(v)
    nodes = ['A', 'T', 'O', 'B', 'S', 'M']
    out = []
    for freq in f:
        s = 2j * np.pi * freq
        if network == 'volume':
            rv1, rv2, cb, rl = v[9:13]
            e = elements + [('R', 'O', 'X', rv1), ('C', 'O', 'X', cb), ('R', 'X', 'gnd', rv2),
                            ('R', 'X', 'gnd', rl)]
            u = (rv1 + rv2) / (rv2 * rl / (rv2 + rl))
            h = u * solve(e, nodes + ['X'], s, rs)['X']
        elif network == 'shunt':
            rser, csh, rsh, rl = v[9:13]
            e = elements + [('R', 'O', 'X', rser), ('R', 'X', 'gnd', rl), ('C', 'X', 'Y', csh),
                            ('R', 'Y', 'gnd', rsh)]
            h = solve(e, nodes + ['X', 'Y'], s, rs)['X']
        elif network == 'midcap':
            cm, rl = v[9:11]
            e = elements + [('C', 'M', 'gnd', cm), ('R', 'O', 'gnd', rl)]
            h = solve(e, nodes, s, rs)['O']
        else:
            raise SystemExit('unknown network ' + network)
        out.append(20 * np.log10(abs(h)))
    return out


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            key, network = w[0], w[1]
            nv = int(w[2])
            v = [float(x) for x in w[3:3 + nv]]
            nf = int(w[3 + nv])
            freqs = [float(x) for x in w[4 + nv:4 + nv + nf]]
            print(key, ' '.join(repr(float(x)) for x in response(network, v, freqs)))


main()
