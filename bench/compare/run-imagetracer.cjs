// Traces raw RGBA pixels with imagetracerjs at a given number of colours; an optional JSON object
// adds or replaces any of its options (a fixed palette, its error thresholds, its rounding).
// Usage: node run-imagetracer.cjs WORK_DIR INPUT.rgba WIDTH HEIGHT COLORS OUTPUT.svg [OPTIONS_JSON]
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [workDir, input, width, height, colors, output, extra] = process.argv.slice(2);
const requireFromWork = createRequire(path.join(path.resolve(workDir), 'package.json'));
const ImageTracer = requireFromWork('imagetracerjs');

const pixels = fs.readFileSync(input);
const imageData = { width: Number(width), height: Number(height), data: new Uint8ClampedArray(pixels) };
const options = Object.assign({ numberofcolors: Number(colors) }, extra ? JSON.parse(extra) : {});
const svg = ImageTracer.imagedataToSVG(imageData, options);
fs.writeFileSync(output, svg);
