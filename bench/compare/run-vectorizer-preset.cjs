// Traces an encoded image file with @neplex/vectorizer at its own settings: its defaults, or its
// black-and-white preset.
// Usage: node run-vectorizer-preset.cjs WORK_DIR INPUT default|bw OUTPUT.svg
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [workDir, input, preset, output] = process.argv.slice(2);
const requireFromWork = createRequire(path.join(path.resolve(workDir), 'package.json'));
const { vectorizeSync, Preset } = requireFromWork('@neplex/vectorizer');

const data = fs.readFileSync(input);
const svg = preset === 'bw' ? vectorizeSync(data, Preset.Bw) : vectorizeSync(data);
fs.writeFileSync(output, svg);
