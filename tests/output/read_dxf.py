#!/usr/bin/python3
# Reads a DXF file with ezdxf, audits it and prints what a drawing program sees:
#   audit <errors> <fixes>
#   polyline <closed 0|1> <colour>
#   vertex <x> <y> <bulge>        (six decimals)
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit %d %d" % (len(auditor.errors), len(auditor.fixes)))
for entity in doc.modelspace():
    if entity.dxftype() != "POLYLINE":
        print("entity %s" % entity.dxftype())
        continue
    print("polyline %d %d" % (1 if entity.is_closed else 0, entity.dxf.color))
    for vertex in entity.vertices:
        x, y = vertex.dxf.location[0], vertex.dxf.location[1]
        print("vertex %f %f %f" % (x, y, vertex.dxf.bulge))
