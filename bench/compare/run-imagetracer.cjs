// Traces raw RGBA pixels with imagetracerjs at a given number of colours.
// Usage: node run-imagetracer.cjs WORK_DIR INPUT.rgba WIDTH HEIGHT COLORS OUTPUT.svg
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [workDir, input, width, height, colors, output] = process.argv.slice(2);
const requireFromWork = createRequire(path.join(path.resolve(workDir), 'package.json'));
const ImageTracer = requireFromWork('imagetracerjs');

const pixels = fs.readFileSync(input);
const imageData = { width: Number(width), height: Number(height), data: new Uint8ClampedArray(pixels) };
const svg = ImageTracer.imagedataToSVG(imageData, { numberofcolors: Number(colors) });
fs.writeFileSync(output, svg);
