// Renders the first page of a MusicXML file to SVG with verovio, the page
// as tall as its music, for the README's pictures.
// Usage: node scripts/verovio-svg.js SCORE.musicxml OUT.svg
'use strict';
const fs = require('fs');
const path = require('path');

const [score, out] = process.argv.slice(2);
const verovio = require(path.join(__dirname, '../node_modules/verovio'));

verovio.module.onRuntimeInitialized = () => {
  const toolkit = new verovio.toolkit();
  toolkit.setOptions({ pageWidth: 2100, adjustPageHeight: true, scale: 45, footer: 'none' });
  toolkit.loadData(fs.readFileSync(score).toString());
  fs.writeFileSync(out, toolkit.renderToSVG(1));
};
