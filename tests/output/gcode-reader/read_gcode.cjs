// Reads a G-code file as a machine controller would and prints what it does, for the output tests:
//   "move G0|G1 on|off X1 Y1 X2 Y2" for every straight move, in mm, the tool on where the pen is down
//   (Z at or below 0) or the laser is lit (M3 or M4);
//   "modes UNITS DISTANCE" with the modal state at the end, and "unread N" with the lines that held
//   words the parser could not read.
// Usage: node read_gcode.cjs FILE pen|laser
'use strict';

const fs = require('fs');
const Toolpath = require('gcode-toolpath');

const [file, machine] = process.argv.slice(2);
const text = fs.readFileSync(file, 'utf8');
const toolOn = (modal, v1, v2) =>
  machine === 'laser' ? modal.spindle === 'M3' || modal.spindle === 'M4' : v1.z <= 0 && v2.z <= 0;
const out = [];
const toolpath = new Toolpath({
  addLine: (modal, v1, v2) => {
    out.push(['move', modal.motion, toolOn(modal, v1, v2) ? 'on' : 'off', v1.x, v1.y, v2.x, v2.y].join(' '));
  },
  addArcCurve: () => out.push('arc'),
});
toolpath.loadFromStringSync(text);
const modal = toolpath.getModal();
out.push(['modes', modal.units, modal.distance].join(' '));
// A line whose text, its comment taken away, is not a run of letter-number words.
const word = /^([A-Za-z][+-]?[0-9]*\.?[0-9]+\s*)*$/;
const unread = text.split('\n').filter((line) => !word.test(line.replace(/;.*$/, '').replace(/\(.*?\)/g, '').trim()));
out.push('unread ' + unread.length);
process.stdout.write(out.join('\n') + '\n');
