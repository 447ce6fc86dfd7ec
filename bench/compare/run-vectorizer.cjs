// Traces an encoded image file with @neplex/vectorizer (a native binding of another tracer).
// It has no colour count: compare.py hands it the image already reduced to 8 colours, at full precision.
// An optional JSON object replaces any of the settings below (its binary mode is {"colorMode": 1}).
// Usage: node run-vectorizer.cjs WORK_DIR INPUT COLOR_PRECISION OUTPUT.svg [SETTINGS_JSON]
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [workDir, input, precision, output, extra] = process.argv.slice(2);
const requireFromWork = createRequire(path.join(path.resolve(workDir), 'package.json'));
const { vectorizeSync, ColorMode, Hierarchical, PathSimplifyMode } = requireFromWork('@neplex/vectorizer');

const settings = {
  colorMode: ColorMode.Color,
  hierarchical: Hierarchical.Stacked,
  filterSpeckle: 4,
  colorPrecision: Number(precision),
  layerDifference: 16,
  mode: PathSimplifyMode.Spline,
  cornerThreshold: 60,
  lengthThreshold: 4,
  maxIterations: 10,
  spliceThreshold: 45,
  pathPrecision: 2,
};
const svg = vectorizeSync(fs.readFileSync(input), Object.assign(settings, extra ? JSON.parse(extra) : {}));
fs.writeFileSync(output, svg);
