#!/usr/bin/python3
# Reads a DXF file with ezdxf, audits it and prints its polylines as a plotter program sees them:
#   audit <errors> <fixes>
#   polyline <closed 0|1> <start width> <end width> <vertices>
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit %d %d" % (len(auditor.errors), len(auditor.fixes)))
for entity in doc.modelspace():
    if entity.dxftype() != "POLYLINE":
        print("entity %s" % entity.dxftype())
        continue
    print("polyline %d %.1f %.1f %d" % (1 if entity.is_closed else 0, entity.dxf.default_start_width,
                                        entity.dxf.default_end_width, len(entity.vertices)))
