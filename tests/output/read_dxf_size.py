#!/usr/bin/python3
# Reads a DXF file with ezdxf and prints its units and sizes as a drawing program sees them:
#   audit <errors> <fixes>
#   units <$INSUNITS or -> <$MEASUREMENT or ->
#   extents <$EXTMIN x> <y> <$EXTMAX x> <y>
#   drawn <min x> <min y> <max x> <max y>     (the box of every vertex)
#   width <start width> <end width>           (one line per polyline)
# Numbers with six decimals.
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit %d %d" % (len(auditor.errors), len(auditor.fixes)))
header = doc.header
print("units %s %s" % (header.get("$INSUNITS", "-"), header.get("$MEASUREMENT", "-")))
low, high = header["$EXTMIN"], header["$EXTMAX"]
print("extents %f %f %f %f" % (low[0], low[1], high[0], high[1]))
xs, ys, widths = [], [], []
for entity in doc.modelspace():
    if entity.dxftype() != "POLYLINE":
        continue
    widths.append((entity.dxf.get("default_start_width", 0.0), entity.dxf.get("default_end_width", 0.0)))
    for vertex in entity.vertices:
        xs.append(vertex.dxf.location[0])
        ys.append(vertex.dxf.location[1])
if xs:
    print("drawn %f %f %f %f" % (min(xs), min(ys), max(xs), max(ys)))
for start, end in widths:
    print("width %f %f" % (start, end))
