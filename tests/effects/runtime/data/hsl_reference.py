"""HSL of colours by Python's colorsys, the standard model: one request per
line, "r g b" (0 ... 255); answers "hsl<i> h s l" and "rgb<i> r g b" (0 ... 1),
the second converted back from the first."""
import colorsys
import sys

for i, line in enumerate(open(sys.argv[1])):
    r, g, b = (int(v) / 255 for v in line.split())
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    print("hsl%d %r %r %r" % (i, h, s, l))
    print("rgb%d %r %r %r" % ((i,) + colorsys.hls_to_rgb(h, l, s)))
